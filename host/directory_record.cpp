#include "host/directory_record.h"

#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/statfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

#include "host/cache_files.h"
#include "host/held_descriptor.h"

namespace host {

namespace {

using detail::RecordedDirectory;

constexpr const char* file_name = "directories";
// Far beyond the record of any tree a walk draws in reasonable time.
constexpr std::size_t most_bytes = std::size_t{1} << 30;

using Heading = detail::RecordHeading;
constexpr char magic[8] = {'w', 'o', 'x', 'd', 'i', 'r', 's', '1'};
constexpr std::uint32_t order_mark = 0x01020304;
static_assert(sizeof(Heading) == 32 && sizeof(RecordedDirectory) == 40);

// Local file systems, whose change times the kernel keeps as the record
// needs; ext2, ext3 and ext4 share their magic.
bool keeps_change_times(const struct statfs& fs) {
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

bool matters(const dirent64& entry) {
    if (entry.d_type != DT_DIR && entry.d_type != DT_UNKNOWN) return false;
    std::string_view name = entry.d_name;
    return name != "." && name != "..";
}

bool is_entry_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Whether `entries` is a run of whole entries with names a directory can
// hold.
bool well_formed(std::string_view entries) {
    for (std::size_t at = 0; at < entries.size();) {
        if (entries.size() - at < 2) return false;
        std::size_t size = static_cast<unsigned char>(entries[at + 1]);
        if (entries.size() - at - 2 < size || !is_entry_name(entries.substr(at + 2, size))) return false;
        at += 2 + size;
    }
    return true;
}

// Whether the file system of device `device`, where `path` lies, keeps
// change times as the record needs; asked once a device and thread.
bool trusted_device(dev_t device, const std::string& path) {
    thread_local std::vector<std::pair<dev_t, bool>> known;
    for (const auto& [seen, trusted] : known)
        if (seen == device) return trusted;
    struct statfs fs;
    bool trusted = statfs(path.c_str(), &fs) == 0 && keeps_change_times(fs);
    known.emplace_back(device, trusted);
    return trusted;
}

constexpr std::uint32_t no_directory = 0xFFFFFFFFu;

// By the inode alone: the directories of a drive mostly share one device,
// and every directory found by it is then told apart by both.
std::size_t slot_hash(std::uint64_t inode) {
    std::uint64_t mixed = inode * 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(mixed ^ (mixed >> 29));
}

RecordedDirectory key_of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_ctim.tv_sec, static_cast<std::uint32_t>(st.st_ctim.tv_nsec), 0, 0};
}

// All `size` bytes from the start of `fd`, and not one more: a file that
// changed size since it was measured is not taken.
bool read_exactly(int fd, char* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = pread(fd, into + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    char more;
    return pread(fd, &more, 1, static_cast<off_t>(size)) == 0;
}

}  // namespace

bool detail::RecordedDirectory::operator<(const RecordedDirectory& other) const {
    return std::pair(device, inode) < std::pair(other.device, other.inode);
}

bool DirectoryRecorder::begin(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !settled(st.st_ctim, clock_())) return false;
    if (!device_known_ || st.st_dev != device_) {
        struct statfs fs;
        device_ = st.st_dev;
        device_known_ = true;
        device_trusted_ = fstatfs(fd, &fs) == 0 && keeps_change_times(fs);
    }
    if (!device_trusted_) return false;
    RecordedDirectory& directory = directories_.emplace_back(key_of(st));
    directory.offset = entries_.size();
    return true;
}

void DirectoryRecorder::take(const dirent64& entry) {
    if (!matters(entry)) return;
    std::string_view name = entry.d_name;
    entries_ += static_cast<char>(entry.d_type);
    entries_ += static_cast<char>(name.size());
    entries_ += name;
}

void DirectoryRecorder::end(bool read_whole) {
    RecordedDirectory& directory = directories_.back();
    std::size_t size = entries_.size() - directory.offset;
    // A directory without any is left out: what completion seeks in it is
    // not there, and reading it again says so as well.
    if (!read_whole || size == 0 || size > std::numeric_limits<std::uint32_t>::max()) {
        entries_.resize(directory.offset);
        directories_.pop_back();
        return;
    }
    directory.size = static_cast<std::uint32_t>(size);
}

std::string directory_record(const std::vector<const DirectoryRecorder*>& parts) {
    struct Kept {
        const RecordedDirectory* directory;
        const std::string* entries;
    };
    std::vector<Kept> kept;
    for (const DirectoryRecorder* part : parts)
        for (const RecordedDirectory& directory : part->directories_)
            kept.push_back({&directory, &part->entries_});
    std::sort(kept.begin(), kept.end(),
              [](const Kept& a, const Kept& b) { return *a.directory < *b.directory; });
    // A directory reached twice (through a bind mount) was read twice; both
    // reads saw the same entries unless its change time differs.
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const Kept& a, const Kept& b) {
                               return !(*a.directory < *b.directory || *b.directory < *a.directory);
                           }),
               kept.end());

    Heading heading{};
    std::memcpy(heading.magic, magic, sizeof magic);
    heading.order_mark = order_mark;
    heading.count = kept.size();
    for (const Kept& k : kept) heading.entries_size += k.directory->size;
    // Built in place, in one block: the record is as big as the index.
    std::string content;
    content.reserve(sizeof heading + kept.size() * sizeof(RecordedDirectory) + heading.entries_size);
    content.append(reinterpret_cast<const char*>(&heading), sizeof heading);
    std::uint64_t offset = 0;
    for (const Kept& k : kept) {
        RecordedDirectory directory = *k.directory;
        directory.offset = offset;
        offset += directory.size;
        content.append(reinterpret_cast<const char*>(&directory), sizeof directory);
    }
    for (const Kept& k : kept) content.append(*k.entries, k.directory->offset, k.directory->size);
    return content;
}

void keep_directory_record(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(Heading))) return;
    auto size = static_cast<std::size_t>(st.st_size);
    void* at = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (at == MAP_FAILED) return;
    write_cache_file(file_name, std::string_view(static_cast<const char*>(at), size));
    munmap(at, size);
}

DirectoryRecord::~DirectoryRecord() {
    if (mapped_ != nullptr) munmap(const_cast<char*>(mapped_), mapped_size_);
}

// Read into memory made whole in one call: a fresh page taken one fault
// at a time is most of what a load costs. Not the file mapped: one cut
// short while mapped would end the program at the first page past its
// end.
void DirectoryRecord::load() {
    HeldDescriptor file(open_cache_file(file_name));
    struct stat st;
    if (!file.ok() || fstat(file.get(), &st) != 0 || st.st_size < static_cast<off_t>(sizeof(Heading)) ||
        static_cast<std::uint64_t>(st.st_size) > most_bytes)
        return;
    auto size = static_cast<std::size_t>(st.st_size);
    void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (at == MAP_FAILED) return;
    mapped_ = static_cast<const char*>(at);
    mapped_size_ = size;
    if (!read_exactly(file.get(), static_cast<char*>(at), size)) return;
    Heading heading;
    std::memcpy(&heading, mapped_, sizeof heading);
    std::size_t rest = size - sizeof heading;
    if (std::memcmp(heading.magic, magic, sizeof magic) != 0 || heading.order_mark != order_mark ||
        heading.count > rest / sizeof(RecordedDirectory) ||
        heading.entries_size != rest - heading.count * sizeof(RecordedDirectory))
        return;
    if (heading.count >= no_directory) return;  // more than the slots can name
    count_ = heading.count;
    table_ = mapped_ + sizeof heading;
    entries_ = std::string_view(table_ + count_ * sizeof(RecordedDirectory), heading.entries_size);
    index_directories();
}

RecordedDirectory DirectoryRecord::directory(std::size_t i) const {
    RecordedDirectory found;
    std::memcpy(&found, table_ + i * sizeof found, sizeof found);
    return found;
}

// Open addressing at most half full, so that every search meets an empty
// slot. A directory listed twice is found at its first place, as a search
// of the sorted table finds it.
void DirectoryRecord::index_directories() {
    std::size_t size = 2;
    while (size < 2 * count_) size *= 2;
    slots_.assign(size, no_directory);
    for (std::size_t i = 0; i < count_; ++i) {
        RecordedDirectory d = directory(i);
        std::size_t at = slot_hash(d.inode) & (size - 1);
        while (slots_[at] != no_directory) at = (at + 1) & (size - 1);
        slots_[at] = static_cast<std::uint32_t>(i);
    }
}

bool DirectoryRecord::entries_of(const struct stat& st, const std::string& path,
                                 std::string_view& entries) const {
    if (slots_.empty()) return false;
    RecordedDirectory sought = key_of(st);
    std::size_t mask = slots_.size() - 1;
    RecordedDirectory found{};
    for (std::size_t at = slot_hash(sought.inode) & mask;; at = (at + 1) & mask) {
        if (slots_[at] == no_directory) return false;
        found = directory(slots_[at]);
        if (found.device == sought.device && found.inode == sought.inode) break;
    }
    if (found.changed_seconds != sought.changed_seconds ||
        found.changed_nanoseconds != sought.changed_nanoseconds)
        return false;
    if (found.offset > entries_.size() || entries_.size() - found.offset < found.size) return false;
    entries = entries_.substr(found.offset, found.size);
    return well_formed(entries) && trusted_device(st.st_dev, path);
}

}  // namespace host
