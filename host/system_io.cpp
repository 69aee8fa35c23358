/*
 * Wraps POSIX calls so that callers need not handle short writes, interrupted calls or files of
 * the wrong kind. Failure is told by the return value. The one state kept between calls is the
 * path last entered: enter_directory() stores it, and working_directory() checks it against the
 * current directory before giving it out.
 */
#include "host/system_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host/host_paths.h"

namespace host {

void keep_standard_files_open() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // Going upward matters: with 0 and 2 closed, 0 is filled first, so the open meant for 2
        // cannot land on 0.
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number is this one.
        if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) return;
    }
}

namespace {

std::string& entered_path() {
    static std::string path;
    return path;
}

}  // namespace

// Device and inode together identify a directory however its path is spelled; a path that stat()
// fails on matches nothing, not even itself.
bool same_directory(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool enter_directory(const std::string& path) {
    if (chdir(path.c_str()) != 0) return false;
    // A path with "." or ".." in it is no name to show.
    entered_path() = is_plain_absolute(path) ? path : "";
    return true;
}

std::string working_directory() {
    const std::string& entered = entered_path();
    if (!entered.empty() && same_directory(entered, ".")) return entered;
    std::vector<char> buffer(4096);
    // ERANGE means the buffer is too small, so it grows to 8192, 16384 and so on; another error
    // gives "".
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return "";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

int wait_for_child(int pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

bool child_succeeded(int pid) {
    int status = wait_for_child(pid);
    // -1 is no wait status, so it is ruled out before the macros take it apart.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int open_regular_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st;
    if (fd < 0) {
        // A socket, or a device without its driver, cannot even be opened;
        // it is no regular file either.
        if ((errno == ENXIO || errno == ENODEV) && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            errno = EINVAL;
        return -1;
    }
    // Tested on the descriptor, not the path, so the file checked is the file returned.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    ::close(fd);
    errno = EINVAL;
    return -1;
}

std::optional<std::string> read_and_close(int fd) {
    std::string text;
    char block[16 * 1024];
    ssize_t got;
    while ((got = ::read(fd, block, sizeof block)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(block, static_cast<std::size_t>(got));
    }
    // close() may change errno, so the read's error is saved across it.
    int error = errno;
    ::close(fd);
    if (got < 0) {
        errno = error;
        return std::nullopt;
    }
    return text;
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // If 4 of 10 bytes were taken, the next round writes the other 6.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace host
