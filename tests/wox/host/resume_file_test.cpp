/*
 * Checks that saved resume points come back only for the very index file they were made from. Each
 * test gets a temporary folder with a 100-byte index and XDG_CACHE_HOME pointed into it. Points
 * are written through one ResumeFile and read back by the load of another, so what passes between
 * the two is the file on disk. Tests then change the index, or the saved file's bytes, mode or
 * owner, and expect load to refuse.
 */
#include "wox/host/resume_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "host/held_descriptor.h"
#include "tests/double/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// A real index and the cache folder in a fresh temporary folder.
class ResumeFileTest : public fake::TempTreeTest {
protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        // Copied before setenv, which may invalidate what getenv returned. An unset variable
        // leaves saved_ empty, so TearDown can tell it from one set to an empty string.
        if (const char* was = std::getenv("XDG_CACHE_HOME")) saved_ = was;
        setenv("XDG_CACHE_HOME", (root() / "cache").c_str(), 1);
        index_ = root() / "treeinfo.wox";
        // The size matters to the tests: 101 is the first size load refuses and the first offset
        // past the end.
        std::ofstream(index_, std::ios::binary) << std::string(100, 'x');
    }
    void TearDown() override {
        if (saved_) {
            setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
        } else {
            unsetenv("XDG_CACHE_HOME");
        }
        TempTreeTest::TearDown();
    }

    int open_index() {
        // Opened for writing too, as one test changes the index through this descriptor.
        held_.emplace_back(open(index_.c_str(), O_RDWR | O_CLOEXEC));
        return held_.back().get();
    }
    fs::path resume_file() const { return root() / "cache" / "wox" / wox::resume_file_name; }

    // Two points: at 10 with two lines, at 50 with none.
    void make_points(wox::ResumeFile& file, int fd) {
        // A line belongs to the point added before it, so 10 gets depth 2 and 50 depth 0. The
        // column counts from 1 to the branch marker: in "|   +---MID" the plus is the fifth
        // character.
        file.begin(fd);
        file.add_point(10);
        file.add_line("+---TOP", 1);
        file.add_line("|   +---MID", 5);
        file.add_point(50);
        file.end(fd);
    }

    // Opens the index by its path again, so a file put in its place is the one examined. The 0
    // sets no least size.
    bool loads() {
        wox::ResumeFile file;
        return file.load(open_index(), 0);
    }

    fs::path index_;

private:
    std::optional<std::string> saved_;
    std::deque<host::HeldDescriptor> held_;
};

TEST_F(ResumeFileTest, PointsAreUsedForTheIndexTheyWereMadeFor) {
    wox::ResumeFile made;
    make_points(made, open_index());
    ASSERT_TRUE(fs::exists(resume_file()));
    // Compared whole, so one extra bit for group or others fails.
    EXPECT_EQ(fs::status(resume_file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_FALSE(wox::ResumeFile().load(open_index(), 101)) << "not looked for in a smaller index";
    wox::ResumeFile file;
    ASSERT_TRUE(file.load(open_index(), 100));
    struct Case {
        std::uint64_t offset;
        bool found;
        std::uint64_t point;
        std::size_t depth;
    } cases[] = {{0, false, 0, 0},  {9, false, 0, 0},  {10, true, 10, 2},
                 {49, true, 10, 2}, {50, true, 50, 0}, {1000, true, 50, 0}};
    // The last point at or before the offset is wanted: 9 lies before the first, 49 still belongs
    // to 10, and 1000 gets 50.
    for (const Case& c : cases) {
        common::Platform::ResumePoint point;
        ASSERT_EQ(file.point_at_or_before(c.offset, point), c.found) << c.offset;
        if (!c.found) continue;
        EXPECT_EQ(point.offset, c.point) << c.offset;
        EXPECT_EQ(point.depth, c.depth) << c.offset;
    }
    common::Platform::ResumePoint point;
    // line() takes no point, so the lookup before it decides whose lines it gives. The loop ended
    // on 50, which has none; 20 leads back to 10.
    ASSERT_TRUE(file.point_at_or_before(20, point));
    auto line = [&](std::size_t i) {
        auto l = file.line(i);
        return std::string(l.text.data, l.text.size) + " @" + std::to_string(l.column);
    };
    EXPECT_EQ(line(0), "+---TOP @1");
    EXPECT_EQ(line(1), "|   +---MID @5");
}

// The points are of the file as it was read: one that has changed since
// in any way, however soon and however the times were set after, or been
// replaced, has none.
TEST_F(ResumeFileTest, AnIndexChangedSinceHasNone) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& index)> change;
    } cases[] = {
        {"a line appended", [](auto& index) { std::ofstream(index, std::ios::app) << "\\---NEW\r\n"; }},
        {"the same size written, the times put back",
         [](auto& index) {
             // Size, inode, access and modification times all end as they were. The change time
             // still differs, as utimensat cannot set it.
             struct stat before;
             ASSERT_EQ(stat(index.c_str(), &before), 0);
             std::ofstream(index, std::ios::binary) << std::string(100, 'y');
             timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, index.c_str(), times, 0), 0);
         }},
        {"replaced by a copy",
         [](auto& index) {
             // The bytes stay equal, but the path then names another inode.
             fs::path copy = index.string() + ".copy";
             fs::copy_file(index, copy);
             fs::rename(copy, index);
         }},
    };
    for (const Case& c : cases) {
        std::ofstream(index_, std::ios::binary) << std::string(100, 'x');
        wox::ResumeFile made;
        make_points(made, open_index());
        // Shows the points were good before the change, so the refusal after it is due to the
        // change alone.
        ASSERT_TRUE(loads()) << c.what;
        c.change(index_);
        EXPECT_FALSE(loads()) << c.what;
    }
}

TEST_F(ResumeFileTest, NothingIsKeptOfAnIndexThatChangedWhileRead) {
    wox::ResumeFile made;
    int fd = open_index();
    made.begin(fd);
    made.add_point(10);
    // Overwrites one byte between begin and end, leaving the size at 100, so size alone cannot
    // reveal it.
    ASSERT_EQ(pwrite(fd, "y", 1, 0), 1);
    made.end(fd);
    EXPECT_FALSE(fs::exists(resume_file()));

    wox::ResumeFile none;
    none.begin(fd);
    none.end(fd);
    EXPECT_FALSE(fs::exists(resume_file())) << "no points, no file";
}

// A file another user could have written, or one that does not parse whole
// within bounds, gives no points.
TEST_F(ResumeFileTest, AFileThatCannotBeTrustedOrReadWholeGivesNone) {
    wox::ResumeFile made;
    make_points(made, open_index());
    std::string good;
    {
        std::ifstream in(resume_file(), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Sets the mode to 0600 each time, leaving the content as the one reason to refuse.
    auto rewrite = [&](const std::string& content) {
        std::ofstream(resume_file(), std::ios::binary | std::ios::trunc) << content;
        chmod(resume_file().c_str(), 0600);
    };
    std::optional<host::FileStamp> stamp = host::stamp_of(open_index());
    ASSERT_TRUE(stamp);
    // Builds one point's bytes by hand, in the machine's byte order and without padding: offset 8,
    // depth 4, then for each line column 2, size 2 and the text. A point with the one line "+---A"
    // takes 8 + 4 + 2 + 2 + 5 = 21 bytes.
    auto point = [](std::uint64_t offset,
                    std::initializer_list<std::pair<std::string, std::uint16_t>> lines) {
        std::string bytes(reinterpret_cast<const char*>(&offset), 8);
        auto depth = static_cast<std::uint32_t>(lines.size());
        bytes.append(reinterpret_cast<const char*>(&depth), 4);
        for (auto& [text, column] : lines) {
            auto size = static_cast<std::uint16_t>(text.size());
            bytes.append(reinterpret_cast<const char*>(&column), 2);
            bytes.append(reinterpret_cast<const char*>(&size), 2);
            bytes += text;
        }
        return bytes;
    };
    // Proves the layout built by hand is right; otherwise the cases below could be refused for the
    // wrong reason.
    rewrite(wox::ResumeFile::encoded(*stamp, 1, point(10, {{"+---A", 1}, {"|   +---B", 5}})));
    ASSERT_TRUE(loads()) << "a file written so is good";

    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"another magic", "x" + good.substr(1)},
        {"a byte more", good + "x"},
        {"more points said than there are", wox::ResumeFile::encoded(*stamp, 2, point(10, {}))},
        {"a point past the index's end", wox::ResumeFile::encoded(*stamp, 1, point(101, {}))},
        {"points out of order", wox::ResumeFile::encoded(*stamp, 2, point(50, {}) + point(10, {}))},
        {"a point twice", wox::ResumeFile::encoded(*stamp, 2, point(10, {}) + point(10, {}))},
        {"columns that do not rise",
         wox::ResumeFile::encoded(*stamp, 1, point(10, {{"|   +---B", 5}, {"+---A", 1}}))},
        {"a root line above another",
         wox::ResumeFile::encoded(*stamp, 1, point(10, {{"+---A", 1}, {"++---A", 2}}))},
        {"a column past its line", wox::ResumeFile::encoded(*stamp, 1, point(10, {{"+---A", 6}}))},
        {"a line longer than a text",
         wox::ResumeFile::encoded(*stamp, 1, point(10, {{std::string(32768, 'A'), 1}}))},
        {"no points", wox::ResumeFile::encoded(*stamp, 0, "")},
    };
    for (const Case& c : cases) {
        rewrite(c.content);
        EXPECT_FALSE(loads()) << c.what;
    }
    // Tries each shorter length, from empty to one byte short of whole.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        rewrite(good.substr(0, cut));
        EXPECT_FALSE(loads()) << "cut at " << cut;
    }

    rewrite(good);
    ASSERT_TRUE(loads());
    chmod(resume_file().c_str(), 0620);
    EXPECT_FALSE(loads()) << "group-writable";
    // Giving a file away needs root. The mode goes back to 0600 first, so the owner is all that is
    // wrong, and root could still read the file.
    if (geteuid() == 0) {
        chmod(resume_file().c_str(), 0600);
        ASSERT_EQ(chown(resume_file().c_str(), 54321, 54321), 0);
        EXPECT_FALSE(loads()) << "another user's";
    }
}

}  // namespace
