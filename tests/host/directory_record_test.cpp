// The record a rebuild leaves of the directories it read, against the
// changes that must keep completion from trusting it.
#include "host/directory_record.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/held_descriptor.h"
#include "host/listing/tree_listing.h"
#include "host/system_io.h"
#include "tests/double/remove_tree.h"
#include "tests/double/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using Names = std::optional<std::vector<std::string>>;

timespec clock_now(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return now;
}

// A tree in memory where there is one (tmpfs keeps change times as the
// record needs), with the cache folder the base fixture gives the test.
class DirectoryRecordTest : public fake::TempTreeTest {
protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        char pattern[] = "/dev/shm/wox-record-XXXXXX";
        const char* made = access("/dev/shm", W_OK) == 0 ? mkdtemp(pattern) : nullptr;
        tree_ = made ? fs::path(made) : root();
        for (const char* dir : {"Proj/a", "proj", "Tools/bin", ".hidden"})
            fs::create_directories(tree_ / dir);
        std::ofstream(tree_ / "PROJ") << "a file";
        fs::create_symlink("Tools", tree_ / "pRoj");
        settle();
        HeldDescriptor dir(open(tree_.c_str(), O_RDONLY | O_DIRECTORY));
        if (!host::DirectoryRecorder().begin(dir.get()))
            GTEST_SKIP() << tree_ << " is on a file system whose change times the record does not trust";
    }
    void TearDown() override {
        if (tree_ != root()) fake::remove_tree(tree_.string());
        TempTreeTest::TearDown();
    }
    using HeldDescriptor = host::HeldDescriptor;

    const fs::path& tree() const { return tree_; }

    // Waits until every change made so far lies before the coarse clock,
    // as a tree does that was not just made.
    static void settle() {
        timespec made = clock_now(CLOCK_REALTIME);
        while (!host::settled(made, host::coarse_clock())) usleep(1000);
    }

    // A rebuild's walk of the tree, or of the directory `relative` in it,
    // which leaves the record.
    void rebuild(const std::string& relative = "") {
        host::WalkSettings settings;
        HeldDescriptor record(memfd_create("record", 0));
        settings.record_fd = record.get();
        HeldDescriptor nowhere(open("/dev/null", O_WRONLY));
        ASSERT_EQ(host::draw_tree((tree_ / relative).string(), nowhere.get(), false, settings), 0);
        host::keep_directory_record(record.get());
    }

    // The names the record holds for the directory now at `relative`, as
    // completion finds them; nothing when it is not to be trusted.
    Names recorded(const std::string& relative) const {
        host::DirectoryRecord record;
        record.load();
        return held_by(record, relative);
    }
    Names held_by(const host::DirectoryRecord& record, const std::string& relative) const {
        std::string path = (tree_ / relative).string();
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return std::nullopt;
        std::vector<std::string> names;
        bool held = record.for_each_entry(st, path, [&](std::string_view name, unsigned char type) {
            EXPECT_EQ(type, DT_DIR) << name;
            names.emplace_back(name);
        });
        if (!held) return std::nullopt;
        std::sort(names.begin(), names.end());
        return names;
    }

    static fs::path record_file() { return fs::path(std::getenv("XDG_CACHE_HOME")) / "wox" / "directories"; }

    // The record file's bytes, changed by `change`.
    static void edit_record(const std::function<void(std::string&)>& change) {
        std::string bytes;
        {
            std::ifstream in(record_file(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        change(bytes);
        std::ofstream(record_file(), std::ios::binary | std::ios::trunc) << bytes;
    }

    // The record file with each of its directories changed by `change`.
    static void edit_directories(const std::function<void(host::detail::RecordedDirectory&)>& change) {
        edit_record([&](std::string& bytes) {
            host::detail::RecordHeading heading;
            std::memcpy(&heading, bytes.data(), sizeof heading);
            for (std::size_t i = 0; i < heading.count; ++i) {
                host::detail::RecordedDirectory directory;
                char* at = bytes.data() + sizeof heading + i * sizeof directory;
                std::memcpy(&directory, at, sizeof directory);
                change(directory);
                std::memcpy(at, &directory, sizeof directory);
            }
        });
    }
    static void set_change_time(host::detail::RecordedDirectory& directory, const struct stat& st) {
        directory.changed_seconds = st.st_ctim.tv_sec;
        directory.changed_nanoseconds = static_cast<std::uint32_t>(st.st_ctim.tv_nsec);
    }

    // Where the record of the directory at `relative` stands in `bytes`.
    std::size_t place_of(const std::string& bytes, const std::string& relative) const {
        struct stat st;
        EXPECT_EQ(stat((tree_ / relative).c_str(), &st), 0);
        host::detail::RecordHeading heading;
        std::memcpy(&heading, bytes.data(), sizeof heading);
        for (std::size_t i = 0; i < heading.count; ++i) {
            std::size_t at = sizeof heading + i * sizeof(host::detail::RecordedDirectory);
            host::detail::RecordedDirectory directory;
            std::memcpy(&directory, bytes.data() + at, sizeof directory);
            if (directory.inode == st.st_ino) return at;
        }
        ADD_FAILURE() << relative << " is not in the record";
        return 0;
    }
    // Where the entries of that directory begin.
    std::size_t entries_of(const std::string& bytes, const std::string& relative) const {
        host::detail::RecordHeading heading;
        std::memcpy(&heading, bytes.data(), sizeof heading);
        host::detail::RecordedDirectory directory;
        std::memcpy(&directory, bytes.data() + place_of(bytes, relative), sizeof directory);
        return sizeof heading + heading.count * sizeof directory + directory.offset;
    }

private:
    fs::path tree_;
};

TEST_F(DirectoryRecordTest, ARebuildRecordsTheEntriesThatMayBeDirectories) {
    rebuild();
    // Hidden ones too, which a name sought may stand for; not the file or
    // the link, which the search never enters as a twin.
    EXPECT_EQ(recorded(""), (std::vector<std::string>{".hidden", "Proj", "Tools", "proj"}));
    EXPECT_EQ(recorded("Proj"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(recorded("Tools"), (std::vector<std::string>{"bin"}));
}

TEST_F(DirectoryRecordTest, ARecordHoldsOnlyWhileTheDirectoryIsAsItWasRead) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        const char* looked_at;
        Names expected;
    } cases[] = {
        {"nothing changed", [](const fs::path&) {}, "Proj", std::vector<std::string>{"a"}},
        {"a twin made after the rebuild", [](const fs::path& t) { fs::create_directory(t / "Proj/A"); },
         "Proj", std::nullopt},
        {"an entry renamed", [](const fs::path& t) { fs::rename(t / "Proj/a", t / "Proj/b"); }, "Proj",
         std::nullopt},
        {"an entry removed", [](const fs::path& t) { fs::remove_all(t / "Proj/a"); }, "Proj", std::nullopt},
        {"a file added", [](const fs::path& t) { std::ofstream(t / "Tools/A") << "x"; }, "Tools",
         std::nullopt},
        {"the directory replaced by another just like it",
         [](const fs::path& t) {
             fs::rename(t / "Proj", t / "Old");
             fs::create_directories(t / "Proj/a/x");
         },
         "Proj", std::nullopt},
        // A record is found by what the directory is, not where.
        {"a directory above it moved", [](const fs::path& t) { fs::rename(t / "Proj", t / "Moved"); },
         "Moved/a", std::vector<std::string>{"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::remove_tree(tree().string());
        fs::create_directory(tree());
        for (const char* dir : {"Proj/a/x", "Tools/bin"}) fs::create_directories(tree() / dir);
        settle();
        rebuild();
        c.change(tree());
        EXPECT_EQ(recorded(c.looked_at), c.expected);
    }
}

TEST_F(DirectoryRecordTest, ADirectoryChangedInTheTickItWasReadInIsNotRecorded) {
    HeldDescriptor dir(open((tree() / "Proj").c_str(), O_RDONLY | O_DIRECTORY));
    struct stat st;
    ASSERT_EQ(fstat(dir.get(), &st), 0);
    static timespec clock;
    // The clock still in the tick the directory was changed in: a change
    // after the read could keep the same time.
    clock = st.st_ctim;
    EXPECT_FALSE(host::DirectoryRecorder([] { return clock; }).begin(dir.get()));
    clock.tv_nsec += 1;
    EXPECT_TRUE(host::DirectoryRecorder([] { return clock; }).begin(dir.get()));
}

TEST_F(DirectoryRecordTest, ADirectoryReadInPartIsNotRecorded) {
    HeldDescriptor dir(open((tree() / "Proj").c_str(), O_RDONLY | O_DIRECTORY));
    host::DirectoryRecorder recorder;
    ASSERT_TRUE(recorder.begin(dir.get()));
    dirent64 entry{};
    entry.d_type = DT_DIR;
    std::strcpy(entry.d_name, "a");
    recorder.take(entry);
    recorder.end(false);
    HeldDescriptor record(memfd_create("record", 0));
    ASSERT_TRUE(host::write_all(record.get(), host::directory_record({&recorder})));
    host::keep_directory_record(record.get());
    EXPECT_EQ(recorded("Proj"), std::nullopt);
}

// Network file systems, FUSE and proc keep whatever times their server
// says: nothing of them is recorded, and a record that names one (another
// file system that took a device's number since) is not believed.
TEST_F(DirectoryRecordTest, FileSystemsThatKeepTheirOwnTimesAreNeitherRecordedNorBelieved) {
    HeldDescriptor proc(open("/proc/self", O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(proc.ok());
    EXPECT_FALSE(host::DirectoryRecorder().begin(proc.get()));

    rebuild("Tools");  // a record of Tools alone
    ASSERT_EQ(recorded("Tools"), (std::vector<std::string>{"bin"}));
    struct stat st;
    ASSERT_EQ(fstat(proc.get(), &st), 0);
    edit_directories([&](host::detail::RecordedDirectory& directory) {
        directory.device = st.st_dev;
        directory.inode = st.st_ino;
        set_change_time(directory, st);
    });
    EXPECT_EQ(recorded("/proc/self"), std::nullopt);
}

TEST_F(DirectoryRecordTest, TheSameInodeOnAnotherDeviceIsAnotherDirectory) {
    rebuild();
    edit_record([&](std::string& bytes) { bytes[place_of(bytes, "Proj")] ^= 1; });  // the device's low bit
    EXPECT_EQ(recorded("Proj"), std::nullopt);
    EXPECT_EQ(recorded("Tools"), (std::vector<std::string>{"bin"}));
}

TEST_F(DirectoryRecordTest, ARecordIsOfItsOwnDirectoryAlone) {
    rebuild();
    // Every record changed to the time of a directory that holds none and
    // so has no record: it still has none.
    struct stat st;
    ASSERT_EQ(stat((tree() / "Proj/a").c_str(), &st), 0);
    edit_directories([&](host::detail::RecordedDirectory& directory) { set_change_time(directory, st); });
    EXPECT_EQ(recorded("Proj/a"), std::nullopt);
}

// A file system mounted over a directory, in a mount namespace of a child's
// own: the path leads to another directory, with its own entries.
TEST_F(DirectoryRecordTest, AMountOverADirectoryIsAnotherDirectory) {
    rebuild();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        host::DirectoryRecord record;
        record.load();
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(2);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(2);
        if (mount("wox-test", (tree() / "Proj").c_str(), "tmpfs", 0, nullptr) != 0) _exit(2);
        fs::create_directory(tree() / "Proj/a");
        _exit(held_by(record, "Proj") == std::nullopt && held_by(record, "Tools") != std::nullopt ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no mount namespace may be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the mounted directory was taken for the one below it";
}

TEST_F(DirectoryRecordTest, ARecordThatIsNotTheUsersOwnOrIsDamagedIsNotUsed) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        bool needs_root;
    } cases[] = {
        {"writable by the group", [] { fs::permissions(record_file(), fs::perms(0660)); }, false},
        {"another user's", [] { ASSERT_EQ(chown(record_file().c_str(), 12345, 12345), 0); }, true},
        {"cut short", [] { fs::resize_file(record_file(), fs::file_size(record_file()) - 1); }, false},
        {"of another kind", [] { edit_record([](std::string& b) { b[0] = 'W'; }); }, false},
        {"a name with a slash",
         [this] { edit_record([&](std::string& b) { b[entries_of(b, "Proj") + 2] = '/'; }); }, false},
        {"a name running past its directory's entries",
         [this] { edit_record([&](std::string& b) { b[entries_of(b, "Proj") + 1] = 9; }); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_root && geteuid() != 0) continue;
        rebuild();
        ASSERT_EQ(recorded("Proj"), (std::vector<std::string>{"a"}));
        c.spoil();
        EXPECT_EQ(recorded("Proj"), std::nullopt);
    }
}

}  // namespace
