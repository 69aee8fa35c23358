// Removes a directory tree with three descriptors open at most, however
// deep it is: std::filesystem::remove_all holds one a level, and fails on a
// tree deeper than the descriptor limit (1024 by default).
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fake {

namespace remove_tree_detail {

struct Entry {
    std::string name;
    bool directory;
};

[[noreturn]] inline void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// The entries of the directory open as `fd`.
inline std::vector<Entry> entries_of(int fd, const std::string& what) {
    DIR* dir = fdopendir(dup(fd));
    if (!dir) fail("open " + what);
    std::vector<Entry> entries;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool directory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status;
            if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                fail("stat in " + what);
            directory = S_ISDIR(status.st_mode);
        }
        entries.push_back({name, directory});
    }
    closedir(dir);
    return entries;
}

// Moves directory `name` in `from` up to `top`, under a name that is not
// one of `taken`, the top's own (a rename would replace an empty one).
inline std::string move_up(int from, const std::string& name, int top, const std::set<std::string>& taken,
                           int& moved) {
    std::string up;
    do up = ".removed-" + std::to_string(moved++);
    while (taken.count(up));
    if (renameat(from, name.c_str(), top, up.c_str()) != 0) fail("move up " + name);
    return up;
}

}  // namespace remove_tree_detail

// Each directory's subdirectories are first moved up to the top, so that
// only the top and the one directory being emptied are ever open.
inline void remove_tree(const std::string& path) {
    using namespace remove_tree_detail;
    int top = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) fail("open " + path);
    std::vector<std::string> pending;
    for (const Entry& entry : entries_of(top, path))
        if (entry.directory)
            pending.push_back(entry.name);
        else if (unlinkat(top, entry.name.c_str(), 0) != 0)
            fail("remove " + entry.name);
    const std::set<std::string> taken(pending.begin(), pending.end());
    int moved = 0;
    while (!pending.empty()) {
        std::string name = pending.back();
        pending.pop_back();
        int fd = openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) fail("open " + name);
        for (const Entry& entry : entries_of(fd, name))
            if (entry.directory)
                pending.push_back(move_up(fd, entry.name, top, taken, moved));
            else if (unlinkat(fd, entry.name.c_str(), 0) != 0)
                fail("remove " + entry.name);
        close(fd);
        if (unlinkat(top, name.c_str(), AT_REMOVEDIR) != 0) fail("remove " + name);
    }
    close(top);
    if (rmdir(path.c_str()) != 0) fail("remove " + path);
}

}  // namespace fake
