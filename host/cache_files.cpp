/*
 * Locates the cache folder from the environment and opens it first, then reaches the files in it
 * through that descriptor, so the checks and the access concern the same folder. Reading goes
 * through open_cache_file; writing makes missing folders, fills a temporary and renames it over
 * the old file. The stamp functions need no folder: they take an open descriptor and set its
 * change time against the coarse clock.
 */
#include "host/cache_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "host/held_descriptor.h"
#include "host/host_paths.h"
#include "host/system_io.h"

namespace host {

namespace {

constexpr const char* program_folder = "wox";

// Only the write bits count: 0644 gives false, 0664 true.
bool writable_by_others(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

bool users_own(const struct stat& st) { return st.st_uid == geteuid() && !writable_by_others(st); }

// The program's folder, opened, when it is the user's own, or -1; the
// file's own checks then go by this descriptor, so nothing can be swapped
// in between.
int open_own_folder(const std::string& path) {
    // O_NOFOLLOW refuses a symbolic link only as the last part of the path; links further up are
    // followed.
    HeldDescriptor folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!folder.ok() || fstat(folder.get(), &st) != 0 || !users_own(st)) return -1;
    return folder.release();
}

// Every missing folder down to `path`, each 0700, as the cache's own
// folders are made.
void make_folders(const std::string& path) {
    if (path == "/" || path.empty()) return;
    // A folder already there (EEXIST) ends the climb as success does; only a missing parent goes
    // on. With .cache missing, wox fails first, .cache is made, then wox is tried again below.
    if (mkdir(path.c_str(), 0700) == 0 || errno != ENOENT) return;
    make_folders(directory_of(path));
    mkdir(path.c_str(), 0700);
}

}  // namespace

std::optional<std::string> cache_folder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // An unset, empty or relative value falls through to HOME.
    if (xdg && xdg[0] == '/') return without_extra_slashes(joined(xdg, program_folder));
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return without_extra_slashes(joined(joined(home, ".cache"), program_folder));
    return std::nullopt;
}

int open_cache_file(const std::string& name) {
    std::optional<std::string> folder_path = cache_folder();
    if (!folder_path) return -1;
    HeldDescriptor folder(open_own_folder(*folder_path));
    if (!folder.ok()) return -1;
    // O_NONBLOCK keeps a FIFO of this name from holding up the open until a writer comes; S_ISREG
    // then refuses it.
    HeldDescriptor file(openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!file.ok() || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || !users_own(st)) return -1;
    return file.release();
}

std::optional<std::string> read_cache_file(const std::string& name, std::size_t most) {
    HeldDescriptor file(open_cache_file(name));
    struct stat st;
    if (!file.ok() || fstat(file.get(), &st) != 0 || static_cast<std::size_t>(st.st_size) > most)
        return std::nullopt;
    std::optional<std::string> content = read_and_close(file.release());
    // The file may have grown since fstat measured it.
    if (content && content->size() > most) return std::nullopt;
    return content;
}

bool write_cache_file(const std::string& name, std::string_view content) {
    std::optional<std::string> folder_path = cache_folder();
    if (!folder_path) return false;
    make_folders(*folder_path);
    HeldDescriptor folder(open_own_folder(*folder_path));
    if (!folder.ok()) return false;

    // A name of this process's own; one a killed run of the same number
    // left behind is taken over.
    std::string temporary = "." + name + "." + std::to_string(getpid()) + ".tmp";
    // O_EXCL below fails on an existing name, so a leftover must go first.
    unlinkat(folder.get(), temporary.c_str(), 0);
    HeldDescriptor file(
        openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.ok()) return false;
    // The data is synced before the rename, lest a crash leave the final name on an incomplete
    // file.
    bool written = write_all(file.get(), content) && fdatasync(file.get()) == 0;
    // close stands first so that it runs even after a failed write.
    written = ::close(file.release()) == 0 && written;
    if (written && renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) == 0) return true;
    unlinkat(folder.get(), temporary.c_str(), 0);
    return false;
}

bool FileStamp::operator==(const FileStamp& other) const {
    auto same_time = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return device == other.device && inode == other.inode && size == other.size &&
           same_time(modified, other.modified) && same_time(changed, other.changed);
}

timespec coarse_clock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

// Equal times do not count: a file changed at 5 s 4,000,000 ns could change again while the clock
// still reads that.
bool settled(const timespec& changed, const timespec& now) {
    return changed.tv_sec < now.tv_sec || (changed.tv_sec == now.tv_sec && changed.tv_nsec < now.tv_nsec);
}

std::optional<FileStamp> stamp_of(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

std::optional<FileStamp> settled_stamp_of(int fd) {
    std::optional<FileStamp> stamp = stamp_of(fd);
    if (!stamp) return std::nullopt;
    // A tick is a few milliseconds; a change time further ahead than this
    // is a clock set back, not a tick to wait out.
    constexpr int most_waits = 100;
    constexpr timespec pause{0, 1'000'000};
    // Only the clock is read again, not the stamp; 100 pauses of 1 ms give up after about 0.1 s.
    for (int waits = 0;; ++waits) {
        if (settled(stamp->changed, coarse_clock())) return stamp;
        if (waits == most_waits) return std::nullopt;
        nanosleep(&pause, nullptr);
    }
}

}  // namespace host
