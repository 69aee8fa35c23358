#include "host/listing/subdirectories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "common/tree_drawing.h"
#include "host/capitals.h"

namespace host {

namespace {

// Big enough that most directories come in one call.
constexpr std::size_t entries_buffer_size = 32 * 1024;

// The entry's type says so without a stat, except on file systems that
// leave it unknown. A link is never a directory here: the walk stays on
// the tree itself.
bool is_directory(int dir_fd, const dirent64& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat st;
    return fstatat(dir_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

bool is_listed(int dir_fd, const dirent64& entry) {
    const char* name = entry.d_name;
    // Hidden directories, and "." and "..".
    if (name[0] == '.') return false;
    return common::can_draw_name(name, std::char_traits<char>::length(name)) && is_directory(dir_fd, entry);
}

void read_entries(int fd, const PrunedMounts::Place* mounts, std::vector<Subdirectory>& out) {
    alignas(dirent64) static thread_local char buffer[entries_buffer_size];
    for (;;) {
        ssize_t got = getdents64(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const auto& entry = *reinterpret_cast<const dirent64*>(buffer + at);
            at += entry.d_reclen;
            if (!is_listed(fd, entry)) continue;
            const PrunedMounts::Place* place = PrunedMounts::step(mounts, entry.d_name);
            if (place != nullptr && place->pruned) continue;
            out.push_back({entry.d_name, place});
        }
    }
}

}  // namespace

void read_subdirectories(int dir_fd, const PrunedMounts::Place* mounts, std::vector<Subdirectory>& out) {
    read_entries(dir_fd, mounts, out);
    std::sort(out.begin(), out.end(), [](const Subdirectory& a, const Subdirectory& b) {
        int in_capitals = compare_in_capitals(a.name, b.name);
        return in_capitals != 0 ? in_capitals < 0 : a.name < b.name;
    });
}

}  // namespace host
