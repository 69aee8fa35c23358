// What the last rebuild found in the directories it read: for each, the
// entries that may be directories (those of type directory or unknown),
// kept in the user's cache folder, so that completion can find the twins
// of thousands of names (host/interpreter/twins_at_once.h) with a status
// of each directory instead of a read of it.
//
// A directory's record holds as long as the directory has the device,
// inode and change time it had when it was read:
// - Adding, removing or renaming an entry sets the directory's change time
//   to the time of the change, and no one can set a change time back
//   (setting a file's times sets it to now).
// - Change times come from a coarse clock, so a change within the tick in
//   which the directory was read could leave its time as it was. A
//   directory is recorded only when its change time, taken before the
//   read, lies before the coarse clock taken right after: any change from
//   then on is stamped later.
// - A file system mounted over the directory, or another directory moved
//   to its path, is another device or inode. A record is found by those,
//   not by the path, so it holds wherever the directory is moved.
// - Only file systems that keep change times so are recorded, and trusted
//   when read: local ones, not network file systems, FUSE or proc, whose
//   times are whatever their server says.
// The record is a cache file of the user's own (host/cache_files.h): one
// that someone else could write would let them steer what completion shows.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "host/cache_files.h"

namespace host {

namespace detail {
// The file: this heading, the directories sorted by device and inode, then
// their entries, each a type, a length and a name. The byte order is the
// machine's: the mark tells a file of another one.
struct RecordHeading {
    char magic[8];
    std::uint32_t order_mark;
    std::uint32_t unused;
    std::uint64_t count;
    std::uint64_t entries_size;
};

// A directory's identity and where its entries stand in the record.
struct RecordedDirectory {
    std::uint64_t device;
    std::uint64_t inode;
    std::int64_t changed_seconds;
    std::uint32_t changed_nanoseconds;
    std::uint32_t size;  // of its entries, in bytes
    std::uint64_t offset;

    bool operator<(const RecordedDirectory& other) const;
};
}  // namespace detail

// The record of the directories one reader of the walk reads.
class DirectoryRecorder {
public:
    // The coarse clock that stamps changes.
    using Clock = timespec (*)();
    explicit DirectoryRecorder(Clock clock = host::coarse_clock) : clock_(clock) {}

    // Begins the record of the directory open as `fd`, before any of it is
    // read; false when it cannot be trusted, and then nothing is kept of it.
    bool begin(int fd);
    // One entry read of it.
    void take(const dirent64& entry);
    // Keeps the record begun when the directory was `read_whole` and holds
    // any entry that matters.
    void end(bool read_whole);

private:
    friend std::string directory_record(const std::vector<const DirectoryRecorder*>& parts);

    Clock clock_;
    std::vector<detail::RecordedDirectory> directories_;
    std::string entries_;
    // The last device asked about, which most directories share.
    dev_t device_ = 0;
    bool device_known_ = false;
    bool device_trusted_ = false;
};

// The record of the drive, as the file holds it, from every reader's part.
std::string directory_record(const std::vector<const DirectoryRecorder*>& parts);

// Makes the record that `fd` holds (written there by a walk in another
// process) the one in the user's cache folder, in place of the last one;
// nothing when it holds none. Kept only once the rebuild went well, so a
// failed one leaves nothing behind.
void keep_directory_record(int fd);

// The record the last rebuild left, as completion reads it.
class DirectoryRecord {
public:
    DirectoryRecord() = default;
    ~DirectoryRecord();
    DirectoryRecord(const DirectoryRecord&) = delete;
    DirectoryRecord& operator=(const DirectoryRecord&) = delete;

    // Reads the record from the cache folder; empty when there is none that
    // can be trusted, or it is damaged.
    void load();

    // Calls `take(name, type)` for each entry recorded of the directory at
    // `path`, whose status is `st`, and returns true; false, calling
    // nothing, when the record does not hold it as it is now.
    template <class Take>
    bool for_each_entry(const struct stat& st, const std::string& path, Take take) const {
        std::string_view entries;
        if (!entries_of(st, path, entries)) return false;
        for (std::size_t at = 0; at < entries.size(); at += 2 + static_cast<unsigned char>(entries[at + 1]))
            take(entries.substr(at + 2, static_cast<unsigned char>(entries[at + 1])),
                 static_cast<unsigned char>(entries[at]));
        return true;
    }

private:
    bool entries_of(const struct stat& st, const std::string& path, std::string_view& entries) const;
    void index_directories();
    detail::RecordedDirectory directory(std::size_t i) const;

    const char* mapped_ = nullptr;
    std::size_t mapped_size_ = 0;
    const char* table_ = nullptr;
    std::size_t count_ = 0;
    std::string_view entries_;
    // The directories' places in the table, by a hash of their inodes: a
    // search through a sorted table of thousands misses the caches at
    // nearly every step, and completion looks up thousands of directories.
    std::vector<std::uint32_t> slots_;
};

}  // namespace host
