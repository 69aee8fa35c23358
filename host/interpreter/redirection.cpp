#include "host/interpreter/redirection.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "host/interpreter/host_paths.h"
#include "host/signals.h"

namespace host {

namespace {

// What a new file would get from open(): read and write for all, less the
// umask.
mode_t default_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool read_link(const std::string& path, std::string& target) {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The file that `path` finally names, every link followed; the last link
// may dangle, and then it is the file that link names.
bool final_target(std::string path, std::string& target) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        std::string to;
        if (!read_link(path, to)) return false;
        path = to.front() == '/' ? to : directory_of(path) + "/" + to;
    }
    errno = ELOOP;
    return false;
}

// ".treeinfo.wox.XXXXXX" beside the file.
std::string temporary_pattern(const std::string& target) {
    return directory_of(target) + "/." + name_of(target) + ".XXXXXX";
}

// The pattern with its X's made random, as mkostemp would.
std::string temporary_name(const std::string& target) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = temporary_pattern(target);
    unsigned char random[6] = {};
    if (getrandom(random, sizeof random, 0) != sizeof random)
        for (unsigned char& r : random) r = static_cast<unsigned char>(std::rand());
    for (std::size_t i = 0; i < sizeof random; ++i)
        name[name.size() - sizeof random + i] = letters[random[i] % (sizeof letters - 1)];
    return name;
}

// Gives the unnamed file `fd` the name `name`.
bool link_unnamed(int fd, const std::string& name) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

bool Redirection::open(const std::string& host_path, bool append) {
    if (!final_target(host_path, target_)) return false;
    struct stat existing {};
    bool exists = lstat(target_.c_str(), &existing) == 0;
    // Devices, pipes and appends are written in place.
    if (append || (exists && !S_ISREG(existing.st_mode))) return open_in_place(append);
    if (!open_beside()) return false;
    // The index keeps the mode it had, whatever the umask says.
    fchmod(fd_, exists ? (existing.st_mode & 07777) : default_mode());
    return true;
}

bool Redirection::open_in_place(bool append) {
    in_place_ = true;
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : O_TRUNC);
    // Non-blocking, so a FIFO that nobody reads fails at once; the writes
    // then wait for a slow reader as usual.
    fd_ = ::open(target_.c_str(), flags | O_NONBLOCK, 0666);
    if (fd_ < 0) return false;
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return true;
}

bool Redirection::open_beside() {
    // An unnamed file is given its name through /proc; without it, or where
    // the file system has no unnamed files (older kernels say EISDIR), a
    // named temporary, removed on every end that wox sees.
    if (access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(directory_of(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd_ >= 0) return true;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    }
    named_ = temporary_pattern(target_);
    fd_ = mkostemp(named_.data(), O_CLOEXEC);
    if (fd_ < 0) named_.clear();
    return fd_ >= 0;
}

bool Redirection::link_in() {
    SignalsHeld held;
    if (named_.empty()) {
        for (int tries = 0; named_.empty(); ++tries) {
            std::string name = temporary_name(target_);
            if (link_unnamed(fd_, name))
                named_ = name;
            else if (errno != EEXIST || tries == 100)
                return false;
        }
    }
    if (rename(named_.c_str(), target_.c_str()) == 0) return true;
    int error = errno;
    unlink(named_.c_str());
    errno = error;
    return false;
}

bool Redirection::keep() {
    bool kept = in_place_ || link_in();
    int error = errno;
    ::close(fd_);
    fd_ = -1;
    named_.clear();
    errno = error;
    return kept;
}

void Redirection::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!named_.empty()) unlink(named_.c_str());
    named_.clear();
}

}  // namespace host
