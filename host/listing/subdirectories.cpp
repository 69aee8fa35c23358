#include "host/listing/subdirectories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

#include "common/tree_drawing.h"
#include "host/capitals.h"
#include "host/directory_entries.h"

namespace host {

namespace {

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

bool read_entries(int fd, const PrunedMounts::Place* mounts, std::vector<Subdirectory>& out,
                  DirectoryRecorder* recorder) {
    return for_each_entry(fd, [&](const dirent64& entry) {
        if (recorder != nullptr) recorder->take(entry);
        if (!is_listed(fd, entry)) return;
        const PrunedMounts::Place* place = PrunedMounts::step(mounts, entry.d_name);
        if (place != nullptr && place->pruned) return;
        out.push_back({entry.d_name, place});
    });
}

}  // namespace

bool read_subdirectories(int dir_fd, const PrunedMounts::Place* mounts, std::vector<Subdirectory>& out,
                         DirectoryRecorder* recorder) {
    bool whole = read_entries(dir_fd, mounts, out, recorder);
    std::sort(out.begin(), out.end(), [](const Subdirectory& a, const Subdirectory& b) {
        int in_capitals = compare_in_capitals(a.name, b.name);
        return in_capitals != 0 ? in_capitals < 0 : a.name < b.name;
    });
    return whole;
}

}  // namespace host
