/*
 * Exercises the user's cache files and file stamps on a real temporary directory tree. The fixture
 * points XDG_CACHE_HOME into that tree, so writes and reads meet in root()/cache/wox. The refusal
 * tests first write a good file, then spoil its mode, owner, kind or place and expect the next
 * read or write to be turned down. The stamp tests use plain files in the same tree and compare a
 * settled stamp with one taken later through a descriptor.
 */
#include "host/cache_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "host/held_descriptor.h"
#include "tests/double/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// The cache folder in a fresh temporary one, through XDG_CACHE_HOME (which
// the base fixture puts back), with HOME put back after the test.
class CacheFilesTest : public fake::TempTreeTest {
protected:
    // The base has to run first, since root() supplies the cache path. HOME is saved before a test
    // body can change it.
    void SetUp() override {
        TempTreeTest::SetUp();
        save("HOME", home_);
        setenv("XDG_CACHE_HOME", (root() / "cache").c_str(), 1);
    }
    void TearDown() override {
        restore("HOME", home_);
        TempTreeTest::TearDown();
    }

    fs::path folder() const { return root() / "cache" / "wox"; }
    // lstat looks at the entry itself, so a link would not pass with its target's mode. The mask
    // drops the file type and keeps the permission, setuid, setgid and sticky bits.
    static mode_t mode_of(const fs::path& p) {
        struct stat st;
        EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    }

private:
    // An unset variable leaves `to` empty, which restore() turns into unsetenv, so unset does not
    // come back as an empty string. The value is copied because a later setenv may invalidate the
    // pointer from getenv.
    static void save(const char* name, std::optional<std::string>& to) {
        if (const char* v = std::getenv(name)) to = v;
    }
    static void restore(const char* name, const std::optional<std::string>& from) {
        if (from) {
            setenv(name, from->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    std::optional<std::string> home_;
};

TEST_F(CacheFilesTest, TheFolderComesFromXdgCacheHomeThenHome) {
    // A null pointer stands for an unset variable, "" for one that is set but empty; both make the
    // folder fall back to HOME. The slash ending "/h/" is not doubled, and a relative HOME such as
    // "h" gives no folder at all.
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::string> folder;
    } cases[] = {
        {"/x/cache", "/h", "/x/cache/wox"},
        {"relative/cache", "/h", "/h/.cache/wox"},  // only an absolute one counts
        {"", "/h", "/h/.cache/wox"},
        {nullptr, "/h/", "/h/.cache/wox"},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "h", std::nullopt},
    };
    for (const Case& c : cases) {
        if (c.xdg) {
            setenv("XDG_CACHE_HOME", c.xdg, 1);
        } else {
            unsetenv("XDG_CACHE_HOME");
        }
        if (c.home) {
            setenv("HOME", c.home, 1);
        } else {
            unsetenv("HOME");
        }
        EXPECT_EQ(host::cache_folder(), c.folder)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "");
    }
}

TEST_F(CacheFilesTest, AFileWrittenIsReadBackWholeAndPrivate) {
    // The explicit length 7 keeps the zero byte and what follows it; built from the literal alone,
    // the string would end after "one".
    ASSERT_TRUE(host::write_cache_file("points", std::string("one\0two", 7)));
    EXPECT_EQ(host::read_cache_file("points", 100), std::string("one\0two", 7));
    EXPECT_EQ(mode_of(root() / "cache"), 0700u);
    EXPECT_EQ(mode_of(folder()), 0700u);
    EXPECT_EQ(mode_of(folder() / "points"), 0600u);

    // Three bytes replace seven, so a write that left the old tail in place would show in the next
    // read.
    ASSERT_TRUE(host::write_cache_file("points", "new"));
    EXPECT_EQ(host::read_cache_file("points", 100), "new");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
}

TEST_F(CacheFilesTest, AFileThatCannotBeTrustedIsNotRead) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder, const fs::path& file)> spoil;
    } cases[] = {
        {"group-writable", [](auto&, auto& file) { chmod(file.c_str(), 0620); }},
        {"writable by others", [](auto&, auto& file) { chmod(file.c_str(), 0602); }},
        {"in a group-writable folder", [](auto& folder, auto&) { chmod(folder.c_str(), 0770); }},
        {"in a folder writable by others", [](auto& folder, auto&) { chmod(folder.c_str(), 0703); }},
        {"a link to the user's own file",
         [](auto&, auto& file) {
             // The link leads to the very file just written, with its owner, mode and content
             // unchanged, so only the link can be the reason for the refusal.
             fs::rename(file, file.string() + ".real");
             fs::create_symlink(file.string() + ".real", file);
         }},
        {"in a linked folder",
         [](auto& folder, auto&) {
             fs::rename(folder, folder.string() + ".real");
             fs::create_symlink(folder.string() + ".real", folder);
         }},
        {"a folder, not a file",
         [](auto&, auto& file) {
             fs::remove(file);
             fs::create_directory(file);
         }},
        {"a FIFO",
         [](auto&, auto& file) {
             // Opening a FIFO for reading normally blocks until a writer comes, so a reader that
             // opened it that way would hang here instead of failing. Mode 0600 keeps the
             // permissions from being the reason.
             fs::remove(file);
             mkfifo(file.c_str(), 0600);
         }},
        {"longer than asked for", [](auto&, auto& file) { std::ofstream(file, std::ios::app) << "more"; }},
    };
    // Each case starts from a newly made folder, because the changes to modes and links would
    // otherwise carry over. The read before the spoiling proves that the file was acceptable until
    // then. Its limit of 7 is exactly the length of "content", so the case that appends "more" has
    // 11 bytes and goes over it.
    for (const Case& c : cases) {
        fs::remove_all(root() / "cache");
        ASSERT_TRUE(host::write_cache_file("points", "content"));
        ASSERT_EQ(host::read_cache_file("points", 7), "content");
        c.spoil(folder(), folder() / "points");
        EXPECT_EQ(host::read_cache_file("points", 7), std::nullopt) << c.what;
    }
}

TEST_F(CacheFilesTest, AFileOfAnotherOwnerIsNotRead) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    constexpr uid_t other = 54321;
    ASSERT_TRUE(host::write_cache_file("points", "content"));
    ASSERT_EQ(chown((folder() / "points").c_str(), other, other), 0);
    EXPECT_EQ(host::read_cache_file("points", 100), std::nullopt);

    // The file goes back to root first, leaving the folder's owner as the only thing wrong.
    ASSERT_EQ(chown((folder() / "points").c_str(), 0, 0), 0);
    ASSERT_EQ(chown(folder().c_str(), other, other), 0);
    EXPECT_EQ(host::read_cache_file("points", 100), std::nullopt) << "in another user's folder";
}

TEST_F(CacheFilesTest, AFolderThatCannotBeTrustedIsNotWrittenInto) {
    ASSERT_TRUE(host::write_cache_file("points", "old"));
    chmod(folder().c_str(), 0777);
    EXPECT_FALSE(host::write_cache_file("points", "new"));
    // With the mode put back the file can be read again, and "old" shows that the refused write
    // did not touch it.
    chmod(folder().c_str(), 0700);
    EXPECT_EQ(host::read_cache_file("points", 100), "old");

    // A regular file stands where a parent folder is needed, so the cache folder cannot be created
    // below it.
    setenv("XDG_CACHE_HOME", (root() / "a-file" / "cache").c_str(), 1);
    std::ofstream(root() / "a-file") << "not a folder";
    EXPECT_FALSE(host::write_cache_file("points", "new"));
}

// Any change made after the stamp was settled shows in a fresh stamp, however
// soon it comes: the same bytes written again, the times set back.
TEST_F(CacheFilesTest, ASettledStampSeesEveryLaterChange) {
    fs::path file = root() / "index";
    std::ofstream(file) << "abc";
    struct Case {
        const char* what;
        std::function<void(int fd)> change;
    } cases[] = {
        {"the same byte written again", [](int fd) { ASSERT_EQ(pwrite(fd, "a", 1, 0), 1); }},
        {"the times set back",
         [](int fd) {
             // Writing back the file's own access and modification times leaves both as they were,
             // but the kernel still moves the change time, which is what must tell the stamps
             // apart.
             struct stat st;
             ASSERT_EQ(fstat(fd, &st), 0);
             timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(futimens(fd, times), 0);
         }},
        {"a byte appended", [](int fd) { ASSERT_EQ(pwrite(fd, "d", 1, 3), 1); }},
    };
    for (const Case& c : cases) {
        // Whether a change falls into the same clock tick as the stamp is a matter of timing, so
        // one round could pass by luck.
        for (int round = 0; round < 20; ++round) {
            host::HeldDescriptor fd(open(file.c_str(), O_RDWR | O_CLOEXEC));
            std::optional<host::FileStamp> settled = host::settled_stamp_of(fd.get());
            ASSERT_TRUE(settled);
            // On kernels whose change times are finer than the tick once
            // looked at, only this wait shows; on older ones it is what
            // makes the change below show.
            timespec now;
            ASSERT_EQ(clock_gettime(CLOCK_REALTIME_COARSE, &now), 0);
            EXPECT_TRUE(now.tv_sec > settled->changed.tv_sec ||
                        (now.tv_sec == settled->changed.tv_sec && now.tv_nsec > settled->changed.tv_nsec))
                << c.what;
            // Without a change the stamp must stay equal; otherwise the inequality below would
            // prove nothing.
            EXPECT_EQ(host::stamp_of(fd.get()), settled) << c.what;
            c.change(fd.get());
            EXPECT_NE(host::stamp_of(fd.get()), settled) << c.what;
        }
    }
}

TEST_F(CacheFilesTest, AReplacedFileHasAnotherStamp) {
    fs::path file = root() / "index";
    std::ofstream(file) << "abc";
    // This descriptor keeps the old file alive after the rename, so its inode number cannot pass
    // to another file while the stamps are compared. Size and content are the same in both.
    host::HeldDescriptor old_fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    std::optional<host::FileStamp> old_stamp = host::settled_stamp_of(old_fd.get());
    std::ofstream(root() / "new") << "abc";
    fs::rename(root() / "new", file);
    host::HeldDescriptor new_fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(old_stamp);
    EXPECT_NE(host::stamp_of(new_fd.get()), old_stamp);
    EXPECT_EQ(host::stamp_of(-1), std::nullopt);
}

}  // namespace
