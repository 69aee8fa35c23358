#include "host/interpreter/temporaries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "host/directory_entries.h"
#include "host/held_descriptor.h"

namespace host {

namespace {

// The letters of a temporary's random part, as mkstemp has them.
constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t random_letters = 6;

// "." and the file's name and ".", before the random letters.
// Appended to, not prefixed: GCC 12 takes a literal put before a temporary
// string for an overlapping copy (a false -Wrestrict).
std::string prefix_of(const std::string& target) {
    std::string prefix = ".";
    return (prefix += target) += '.';
}

bool of_the_pattern(std::string_view entry, const std::string& prefix) {
    if (entry.size() != prefix.size() + random_letters || !entry.starts_with(prefix)) return false;
    return entry.substr(prefix.size()).find_first_not_of(letters) == std::string_view::npos;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `entry` when it is a leftover: a regular file of ours that no
// process holds. The lock is taken before the name is checked again, so a
// run that makes its temporary meanwhile finds it gone and makes another.
void remove_if_left(int dir_fd, const char* entry) {
    int fd = openat(dir_fd, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held, named;
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dir_fd, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(held, named))
        unlinkat(dir_fd, entry, 0);
    close(fd);
}

}  // namespace

void hold_temporary(int fd) {
    // Where the file system keeps no locks, nothing tells a leftover from a
    // temporary in use: none is removed then (see remove_if_left).
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

int make_named_temporary(int dir_fd, const std::string& target, std::string& name) {
    for (int tries = 0;; ++tries) {
        name = temporary_name(target);
        int fd = openat(dir_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno != EEXIST || tries == 100) return -1;
            continue;
        }
        hold_temporary(fd);
        struct stat st;
        if (fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        close(fd);  // taken for a leftover before it was held
    }
}

std::string temporary_name(const std::string& target) {
    std::string name = prefix_of(target);
    unsigned char random[random_letters] = {};
    if (getrandom(random, sizeof random, 0) != sizeof random)
        for (unsigned char& r : random) r = static_cast<unsigned char>(std::rand());
    for (unsigned char r : random) name += letters[r % letters.size()];
    return name;
}

void remove_left_temporaries(int dir_fd, const std::string& target) {
    HeldDescriptor dir(openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok()) return;
    std::string prefix = prefix_of(target);
    for_each_entry(dir.get(), [&](const dirent64& entry) {
        if (of_the_pattern(entry.d_name, prefix)) remove_if_left(dir.get(), entry.d_name);
    });
}

}  // namespace host
