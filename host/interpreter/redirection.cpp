#include "host/interpreter/redirection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/interpreter/own_links.h"
#include "host/interpreter/temporaries.h"
#include "host/signals.h"

namespace host {

namespace {

constexpr mode_t private_mode = 0600;

// Gives the unnamed file `fd` the name `name` in the directory `dir_fd`.
bool link_unnamed(int fd, int dir_fd, const std::string& name) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), dir_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// So that a crash after the rename finds the new name too. The rename has
// been made either way: a directory that cannot be flushed loses nothing
// that a failure could still keep.
void flush_directory(int dir_fd) {
    int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

// Whether the new file `fd` has the owner of the `old` one: ours, or made
// theirs by root, whose rebuild of a user's index leaves it the user's.
bool keeps_owner(int fd, const struct stat& old) {
    if (old.st_uid == geteuid()) return true;
    return geteuid() == 0 && fchown(fd, old.st_uid, old.st_gid) == 0;
}

bool fail_with(int error) {
    errno = error;
    return false;
}

}  // namespace

bool Redirection::open(const std::string& host_path, bool append) {
    if (!follow_own_links(host_path, target_)) return false;
    struct stat existing {};
    bool exists = fstatat(dir(), name(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    // Someone else's FIFO would read what is written, a device do what a
    // write to it does.
    if (exists && !S_ISREG(existing.st_mode)) return fail_with(EINVAL);
    if (append) return open_to_append();
    remove_left_temporaries(dir(), target_.name());
    if (!open_beside()) return false;
    // Private, unless its user made the index otherwise.
    fchmod(fd_, exists && keeps_owner(fd_, existing) ? existing.st_mode & 07777 : private_mode);
    return true;
}

bool Redirection::open_to_append() {
    in_place_ = true;
    // Whatever took the name since it was looked at is refused all the
    // same; a FIFO is not waited for.
    fd_ =
        openat(dir(), name(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
               private_mode);
    if (fd_ < 0) return false;
    struct stat st;
    if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) return true;
    ::close(fd_);
    fd_ = -1;
    return fail_with(EINVAL);
}

bool Redirection::open_beside() {
    // An unnamed file is given its name through /proc; without it, or where
    // the file system has no unnamed files (older kernels say EISDIR), a
    // named temporary, removed on every end that wox sees.
    if (access("/proc/self/fd", X_OK) == 0) {
        fd_ = openat(dir(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, private_mode);
        if (fd_ >= 0) {
            hold_temporary(fd_);  // it has a name for a moment before the rename
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    }
    fd_ = make_named_temporary(dir(), target_.name(), named_);
    if (fd_ < 0) named_.clear();
    return fd_ >= 0;
}

bool Redirection::link_in() {
    // On the disk before it takes the old one's name: a crash then leaves
    // the old index or the new one, never an empty one.
    if (fsync(fd_) != 0) return false;
    SignalsHeld held;
    if (named_.empty()) {
        for (int tries = 0; named_.empty(); ++tries) {
            std::string name = temporary_name(target_.name());
            if (link_unnamed(fd_, dir(), name))
                named_ = name;
            else if (errno != EEXIST || tries == 100)
                return false;
        }
    }
    if (renameat(dir(), named_.c_str(), dir(), name()) != 0) return false;
    named_.clear();
    flush_directory(dir());
    return true;
}

bool Redirection::keep() {
    bool kept = in_place_ || link_in();
    int error = errno;
    if (!kept) {
        discard();
    } else {
        ::close(fd_);
        fd_ = -1;
    }
    errno = error;
    return kept;
}

void Redirection::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!named_.empty()) unlinkat(dir(), named_.c_str(), 0);
    named_.clear();
}

}  // namespace host
