#include "host/interpreter/redirection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace host {

namespace {

// What a new file would get from open(): read and write for all, less the
// umask.
mode_t default_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::string temporary_beside(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return dir + "/." + base + ".XXXXXX";
}

}  // namespace

bool Redirection::open(const std::string& host_path, bool append) {
    path_ = host_path;
    struct stat existing {};
    bool exists = lstat(host_path.c_str(), &existing) == 0;

    // Devices, pipes, links and appends are written in place.
    if (append || (exists && !S_ISREG(existing.st_mode))) {
        int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
        fd_ = ::open(host_path.c_str(), flags, 0666);
        return fd_ >= 0;
    }

    temporary_ = temporary_beside(host_path);
    fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        temporary_.clear();
        return false;
    }
    // mkostemp makes it private; the index keeps the mode it had.
    fchmod(fd_, exists ? (existing.st_mode & 07777) : default_mode());
    return true;
}

bool Redirection::keep() {
    ::close(fd_);
    fd_ = -1;
    if (temporary_.empty()) return true;
    if (rename(temporary_.c_str(), path_.c_str()) == 0) return true;
    int error = errno;
    unlink(temporary_.c_str());
    errno = error;
    return false;
}

void Redirection::discard() {
    ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
}

}  // namespace host
