// Files the programs keep for the user between runs, in the user's cache
// folder: things that can be made again, so a failure to keep one is
// silent, and one that cannot be trusted is simply not used.
//
// Another user who could write such a file could steer what the program
// does with it, so one is read only when it is the user's own regular
// file, writable by no one else, in a folder of the user's own that no one
// else can write either. Files are written whole through a temporary and a
// rename, so a reader sees the old file or the new one, never a half.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// "${XDG_CACHE_HOME:-$HOME/.cache}/wox", or nothing when neither names an
// absolute path. Nothing is looked at on the disk.
std::optional<std::string> cache_folder();

// The whole of cache file `name` when it can be trusted (see above) and
// holds at most `most` bytes; nothing otherwise.
std::optional<std::string> read_cache_file(const std::string& name, std::size_t most);

// Cache file `name` open for reading when it can be trusted, for a reader
// that reads it its own way; -1 otherwise.
int open_cache_file(const std::string& name);

// Makes `content` the cache file `name`, 0600 in the folder (made 0700 when
// missing); false when that failed, which leaves the old file as it was.
bool write_cache_file(const std::string& name, std::string_view content);

// What tells a file apart from every other and from itself at another
// time.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& other) const;
};

// The coarse clock, which stamps the changes of files (CLOCK_REALTIME_COARSE).
timespec coarse_clock();

// Whether a file whose change time is `changed` is settled at `now`, a
// reading of the coarse clock: the clock has passed its change time, so any
// later change gives the file a later one (see settled_stamp_of).
bool settled(const timespec& changed, const timespec& now);

// The stamp of the open file or directory `fd`; nothing when fstat fails.
std::optional<FileStamp> stamp_of(int fd);

// The stamp of `fd`, taken so that any later change of the file changes it.
//
// The kernel stamps a change with the coarse clock, a tick at a time, so a
// change made within the tick of the last one could leave the stamp as it
// was. This waits (a tick at most) until the coarse clock has passed the
// file's change time: from then on any change gives the file a later one,
// which no user can set back (setting the times sets the change time to
// now). Nothing when fstat fails, or when the change time lies ahead of the
// clock by more than a short wait.
std::optional<FileStamp> settled_stamp_of(int fd);

}  // namespace host
