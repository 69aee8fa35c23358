// Many paths found at once, each against the search for it alone: the
// answer must be the same one, in the order the paths were given, however
// the threads share the directories out.
#include "host/interpreter/twins_at_once.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/capitals.h"
#include "host/held_descriptor.h"
#include "host/interpreter/case_twins.h"
#include "host/listing/tree_listing.h"
#include "tests/host/interpreter/drive_fixture.h"

namespace {

namespace fs = std::filesystem;

class TwinsAtOnceTest : public DriveFixture {
protected:
    // What the search finds for one DOS path alone.
    std::optional<std::string> searched(std::string_view dos_path) const {
        std::vector<std::string_view> names;
        for (std::size_t at = 1; at <= dos_path.size();) {
            std::size_t end = std::min(dos_path.find('\\', at), dos_path.size());
            std::string_view name = dos_path.substr(at, end - at);
            if (name.empty() || name == "." || name == "..") return std::nullopt;
            names.push_back(name);
            at = end + 1;
        }
        if (dos_path.empty() || dos_path[0] != '\\' || names.empty()) return std::nullopt;
        return host::find_case_twins(root().string(), names, host::Leaf::directory);
    }

    static std::vector<std::optional<std::string>> found_together(host::TwinsAtOnce& twins,
                                                                  const std::vector<std::string>& paths) {
        std::vector<std::string_view> views(paths.begin(), paths.end());
        twins.find(views);
        std::vector<std::optional<std::string>> found;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            std::string path;
            found.push_back(twins.found(i, path) ? std::optional(path) : std::nullopt);
        }
        return found;
    }

    void expect_as_searched(const std::vector<std::string>& paths, unsigned threads) {
        host::TwinsAtOnce twins(root().string(), threads);
        std::vector<std::optional<std::string>> found = found_together(twins, paths);
        ASSERT_EQ(found.size(), paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(found[i], searched(paths[i])) << paths[i] << " with " << threads << " threads";
    }
};

TEST_F(TwinsAtOnceTest, EachPathIsFoundWhereTheSearchAloneFindsIt) {
    // Twins in every arrangement the search tells apart: the name as
    // written first, then byte order; a file or a link before the real
    // directory; a parent's first twin without the name, so the search goes
    // back to another; a link only; letters beyond ASCII.
    for (const char* dir : {"Proj/old", "proj/new", "PROJ", "Tools/bin/zip", "tools/bin/zipper", "TOOLS/lib",
                            "docs", "src/a", "Src/b", "build/x", "Build", "elsewhere/deep", "\xC3\x84rger/a",
                            "\xC3\xA4rger/b", "ZONE/a", "Zone/a/b", "zone/a/b/c"})
        make_dir(dir);
    write(root() / "Docs", "a file first in byte order");
    fs::create_symlink("elsewhere", root() / "SRC");
    fs::create_symlink("elsewhere", root() / "LINKED");
    std::vector<std::string> paths = {
        "\\PROJ", "\\PROJ\\OLD", "\\PROJ\\NEW", "\\TOOLS\\BIN\\ZIP", "\\TOOLS\\BIN\\ZIPPER", "\\TOOLS\\LIB",
        "\\DOCS", "\\SRC", "\\SRC\\A", "\\SRC\\B", "\\SRC\\DEEP", "\\BUILD", "\\BUILD\\X", "\\LINKED\\DEEP",
        "\\\xC3\x84RGER", "\\\xC3\x84RGER\\A", "\\\xC3\x84RGER\\B", "\\ZONE\\A\\B\\C", "\\ZONE\\A\\B",
        "\\GONE", "\\PROJ\\GONE\\DEEPER",
        // Small letters, which the search tries as written before the rest.
        "\\proj", "\\proj\\new", "\\Proj\\OLD", "\\tools\\bin",
        // Not a directory's path from the root.
        "", "\\", "PROJ", "\\PROJ\\", "\\\\PROJ", "\\PROJ\\.", "\\PROJ\\..\\PROJ",
        // The same path again, and a prefix of one after it.
        "\\PROJ\\NEW", "\\TOOLS\\BIN"};
    for (unsigned threads : {1u, 4u}) expect_as_searched(paths, threads);
}

// The record a rebuild leaves of the directories it read
// (host/directory_record.h), then changes it must not hide.
class TwinsAtOnceAfterARebuild : public TwinsAtOnceTest {
protected:
    void SetUp() override {
        TwinsAtOnceTest::SetUp();
        for (const char* dir : {"top/Proj/old", "top/Data/x", "top/keep/a", "swap/Bin/zip", "swap/bin/unzip"})
            make_dir(dir);
        // As a tree is that was not just made: every change lies before
        // the coarse clock.
        timespec made, now;
        clock_gettime(CLOCK_REALTIME, &made);
        do {
            usleep(1000);
            clock_gettime(CLOCK_REALTIME_COARSE, &now);
        } while (now.tv_sec < made.tv_sec || (now.tv_sec == made.tv_sec && now.tv_nsec <= made.tv_nsec));
        host::WalkSettings settings;
        host::HeldDescriptor record(memfd_create("record", 0));
        settings.record_fd = record.get();
        host::HeldDescriptor nowhere(open("/dev/null", O_WRONLY));
        ASSERT_EQ(host::draw_tree(root().string(), nowhere.get(), false, settings), 0);
        host::keep_directory_record(record.get());
    }

    static fs::path record_file() { return fs::path(std::getenv("XDG_CACHE_HOME")) / "wox" / "directories"; }

    const std::vector<std::string> paths = {"\\TOP\\PROJ\\OLD", "\\TOP\\DATA\\X", "\\TOP\\KEEP\\A",
                                            "\\SWAP\\BIN\\ZIP", "\\SWAP\\BIN\\UNZIP"};
};

TEST_F(TwinsAtOnceAfterARebuild, ChangesSinceTheRebuildAreFoundAsTheSearchFindsThem) {
    // A twin made since, which comes first; a directory renamed into
    // other letters; a directory replaced by another with its twins the
    // other way round.
    make_dir("top/PROJ/old");
    fs::rename(root() / "top/Data", root() / "top/data");
    fs::rename(root() / "swap", root() / "swapped");
    for (const char* dir : {"swap/Bin/unzip", "swap/bin/zip"}) make_dir(dir);
    for (unsigned threads : {1u, 4u}) expect_as_searched(paths, threads);
}

TEST_F(TwinsAtOnceAfterARebuild, WhatTheRecordHoldsIsNotReadAgain) {
    // The record, told that top/Proj holds "OLD" rather than "old", is
    // taken at its word: the directory is not read.
    std::string bytes;
    {
        std::ifstream in(record_file(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string old = std::string(1, DT_DIR) + "\x03old";
    std::size_t at = bytes.find(old);
    if (at == std::string::npos) GTEST_SKIP() << root() << " is on a file system the record does not trust";
    bytes.replace(at, old.size(), std::string(1, DT_DIR) + "\x03OLD");
    std::ofstream(record_file(), std::ios::binary | std::ios::trunc) << bytes;
    host::TwinsAtOnce twins(root().string(), 1);
    EXPECT_EQ(found_together(twins, {"\\TOP\\PROJ\\OLD"}),
              (std::vector<std::optional<std::string>>{(root() / "top/Proj/OLD").string()}));
}

TEST_F(TwinsAtOnceTest, ResultsKeptFromAnEarlierCallLeadWhereTheyLed) {
    for (const char* dir : {"Proj/old", "proj/new", "Tools/bin"}) make_dir(dir);
    host::TwinsAtOnce twins(root().string(), 2);
    std::vector<std::string> first = {"\\PROJ\\OLD", "\\TOOLS"};
    std::vector<std::string> second = {"\\TOOLS\\BIN", "\\PROJ\\NEW", "\\PROJ\\OLD", "\\NONE"};
    EXPECT_EQ(found_together(twins, first),
              (std::vector<std::optional<std::string>>{(root() / "Proj/old").string(),
                                                       (root() / "Tools").string()}));
    EXPECT_EQ(found_together(twins, second),
              (std::vector<std::optional<std::string>>{(root() / "Tools/bin").string(),
                                                       (root() / "proj/new").string(),
                                                       (root() / "Proj/old").string(), std::nullopt}));
}

TEST_F(TwinsAtOnceTest, ANameUnderThousandsOfParentsIsFoundUnderEachOfItsOwn) {
    // The children met so far are found again by parent and name, among
    // thousands that share the name.
    std::vector<std::string> paths;
    std::vector<std::optional<std::string>> expected;
    for (int i = 0; i < 2000; ++i) {
        make_dir("d" + std::to_string(i) + "/same");
        paths.push_back("\\D" + std::to_string(i) + "\\SAME");
        expected.push_back((root() / ("d" + std::to_string(i)) / "same").string());
    }
    host::TwinsAtOnce twins(root().string(), 4);
    EXPECT_EQ(found_together(twins, paths), expected);
    std::reverse(paths.begin(), paths.end());
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(found_together(twins, paths), expected);
}

TEST_F(TwinsAtOnceTest, ADriveAtTheTopOfTheFileSystemHasNoDoubleSlash) {
    make_dir("Proj/old");
    std::string dos;
    for (const fs::path& part : fs::relative(root() / "Proj/old", "/"))
        dos += "\\" + host::in_capitals(part.string());
    host::TwinsAtOnce twins("/", 2);
    EXPECT_EQ(found_together(twins, {dos}),
              (std::vector<std::optional<std::string>>{(root() / "Proj/old").string()}));
}

TEST_F(TwinsAtOnceTest, NothingIsFoundOnADriveWithoutARoot) {
    host::TwinsAtOnce twins((root() / "missing").string(), 2);
    std::vector<std::string> paths = {"\\A", "\\A\\B"};
    EXPECT_EQ(found_together(twins, paths),
              (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
}

// Wide enough that every level is shared out among the threads: a tree of
// twins, files and links at random, and every path into it asked for in a
// shuffled order, some of them twice and some leading nowhere.
TEST_F(TwinsAtOnceTest, ThreadsShareTheLevelsOutWithoutChangingAnAnswer) {
    std::mt19937 random(19);
    const std::vector<std::string> words = {"src", "Src",  "SRC",  "lib",  "Lib",
                                            "bin", "data", "Data", "x-ray"};
    std::vector<std::string> paths;
    std::vector<std::pair<fs::path, std::string>> level = {{root(), ""}};
    for (int depth = 0; depth < 4; ++depth) {
        std::vector<std::pair<fs::path, std::string>> next;
        for (const auto& [dir, dos] : level) {
            std::size_t wide = depth == 0 ? 40 : 4;
            for (std::size_t i = 0; i < wide; ++i) {
                std::string name = words[random() % words.size()] + std::to_string(random() % (wide + 2));
                std::string upper = name;
                for (char& c : upper) c = host::ascii_upper(c);
                paths.push_back(dos + "\\" + upper);
                switch (random() % 8) {
                case 0:
                    write(dir / name, "a file, not a directory");
                    break;
                case 1:
                    if (!fs::exists(dir / name)) fs::create_symlink(root(), dir / name);
                    break;
                default:
                    std::error_code taken;  // by a file or a link of the same name
                    fs::create_directories(dir / name, taken);
                    if (!fs::is_symlink(dir / name) && fs::is_directory(dir / name))
                        next.push_back({dir / name, dos + "\\" + upper});
                }
            }
        }
        level = std::move(next);
    }
    paths.push_back("\\NOWHERE\\AT\\ALL");
    std::shuffle(paths.begin(), paths.end(), random);
    paths.insert(paths.end(), paths.begin(), paths.begin() + 50);
    ASSERT_GT(paths.size(), 1000u);
    for (unsigned threads : {1u, 8u}) expect_as_searched(paths, threads);
}

}  // namespace
