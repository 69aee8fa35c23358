/*
 * Walks a path one component at a time, holding a descriptor on the directory reached so far, so
 * that a link's owner is checked before its text is followed. That text is split and put ahead of
 * the components still to come, so links within links meet the same check. The walk ends by
 * handing the last directory, the final name and the resolved path to FinalName.
 */
#include "host/interpreter/own_links.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "host/held_descriptor.h"
#include "host/host_paths.h"
#include "host/system_io.h"

namespace host {

namespace {

constexpr int most_links = 40;  // as the kernel's own lookup allows

bool trusted(const struct stat& link) { return link.st_uid == geteuid() || link.st_uid == 0; }

// The text of the link `link` (held by O_PATH), the very one that was
// looked at.
bool read_link(int link, std::string& to) {
    std::vector<char> buffer(256);
    for (;;) {
        // The empty name reads the link held by the descriptor, whatever its name leads to by now.
        ssize_t n = readlinkat(link, "", buffer.data(), buffer.size());
        if (n < 0) return false;
        // A long text is cut without an error, so a full buffer proves nothing: 256 bytes in 256
        // means another try with 512.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            to.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::string> parts_of(std::string_view path) {
    std::vector<std::string> parts;
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t to = path.find('/', from);
        if (to == std::string_view::npos) to = path.size();
        if (to > from) parts.emplace_back(path.substr(from, to - from));
        from = to + 1;
    }
    return parts;
}

int open_directory(int at, const char* name) { return openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC); }

}  // namespace

void FinalName::hold(int dir_fd, std::string name, std::string path) {
    dir_.reset(dir_fd);
    name_ = std::move(name);
    path_ = std::move(path);
}

bool follow_own_links(const std::string& path, FinalName& found) {
    bool absolute = path.starts_with('/');
    // This is the text form of the directory held in dir; the two must move together.
    std::string resolved = absolute ? "/" : working_directory();
    HeldDescriptor dir(open_directory(AT_FDCWD, absolute ? "/" : "."));
    if (dir.get() < 0) return false;
    std::vector<std::string> parts = parts_of(path);
    std::deque<std::string> rest(parts.begin(), parts.end());

    for (int links = 0; !rest.empty();) {
        std::string part = std::move(rest.front());
        rest.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            dir.reset(open_directory(dir.get(), ".."));
            if (dir.get() < 0) return false;
            resolved = directory_of(resolved);
            continue;
        }
        // O_PATH with O_NOFOLLOW opens a link itself instead of failing on it.
        HeldDescriptor at(openat(dir.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st;
        bool last = rest.empty();
        if (at.get() < 0 || fstat(at.get(), &st) != 0) {
            // Only the last name may be missing, as for a file not yet made.
            if (errno != ENOENT || !last) return false;
        } else if (S_ISLNK(st.st_mode)) {
            if (!trusted(st)) {
                errno = EACCES;
                return false;
            }
            // Counted over the whole walk, so links that lead in a circle end here.
            if (++links > most_links) {
                errno = ELOOP;
                return false;
            }
            std::string to;
            if (!read_link(at.get(), to)) return false;
            if (to.starts_with('/')) {
                dir.reset(open_directory(AT_FDCWD, "/"));
                if (dir.get() < 0) return false;
                resolved.assign(1, '/');  // (= "/" draws GCC 12's false -Wrestrict)
            }
            std::vector<std::string> more = parts_of(to);
            // With "x" still to come, a link to "a/b" makes the rest "a", "b", "x". A relative
            // text goes on from the link's own directory.
            rest.insert(rest.begin(), more.begin(), more.end());
            continue;
        } else if (!last) {
            if (!S_ISDIR(st.st_mode)) {
                errno = ENOTDIR;
                return false;
            }
            dir.reset(at.release());
            resolved = joined(resolved, part);
            continue;
        }
        // The last part: whatever it is, or nothing yet.
        found.hold(dir.release(), part, joined(resolved, part));
        return true;
    }
    // Reached when no final name is left, as for "/" or "a/..".
    errno = EISDIR;  // a path that ends in a directory names no file in it
    return false;
}

}  // namespace host
