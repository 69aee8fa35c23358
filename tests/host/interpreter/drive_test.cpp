#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <random>
#include <vector>

#include "host/capitals.h"
#include "host/listing/subdirectories.h"
#include "tests/host/interpreter/drive_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Row {
    const char* dos_path;
    const char* reached;  // below the root; null: nowhere
};

class DriveResolution : public DriveFixture {
protected:
    // A directory of many entries, so that trying each spelling of a name
    // costs less than reading it: the other way to the same twins.
    void widen(const fs::path& dir) {
        for (int i = 0; i < 3000; ++i) write(dir / ("padding-entry-" + std::to_string(i)), "");
    }

    std::string below_root(const std::string& relative) const {
        return relative.empty() ? root().string() : (root() / relative).string();
    }

    void expect_directories(const std::vector<Row>& rows, const std::string& from) {
        for (const Row& row : rows) {
            auto expected = row.reached ? std::optional(below_root(row.reached)) : std::nullopt;
            EXPECT_EQ(drive().resolve_directory(row.dos_path, from), expected)
                << row.dos_path << " from " << from;
        }
    }
};

// Each tree in a narrow and in a wide directory.
class EveryWidth : public DriveResolution, public ::testing::WithParamInterface<bool> {
protected:
    void make(const std::vector<const char*>& dirs) {
        for (const char* dir : dirs) make_dir(dir);
        if (!GetParam()) return;
        widen(root());
        for (const auto& e : fs::directory_iterator(root()))
            if (e.is_directory() && !e.is_symlink()) widen(e.path());
    }
};

TEST_P(EveryWidth, CaseTwinsAreTriedInTheListingsOrderGoingBackWhereANameIsMissing) {
    make({"Proj/src", "PROJ/docs", "Bar/common", "bar/common", "A/b/c", "A/B/d", "a/b/e", "WORK", "Work",
          "work", "Zone/a", "zone/b", "zONE/b", "elsewhere/only", "elsewhere/both", "Linked/real",
          "Linked/both"});
    fs::create_symlink("elsewhere", root() / "LINKED");
    write(root() / "DATA", "a file");
    make_dir("data/x");
    // Capitals beyond ASCII; "\xC5\xBF" is a long s, "\xC4\xB1" a dotless i,
    // "\xC3\xBF" a y with diaeresis (its capital "\xC5\xB8" sorts after it).
    make_dir("\xC3\xA4rger/x");
    make_dir("\xC5\xBFrc");
    make_dir("\xC4\xB1t");
    make_dir("\xC5\xB8/a");
    make_dir("\xC3\xBF/a");
    make_dir("\xC3\xBF/b");
    expect_directories(
        {
            {"\\PROJ", "PROJ"},                       // capitals sort first
            {"\\PROJ\\SRC", "Proj/src"},              // not in PROJ: back, and on to Proj
            {"\\PROJ\\DOCS", "PROJ/docs"},            //
            {"\\BAR\\COMMON", "Bar/common"},          // the first of two lines that read the same
            {"\\A\\B\\C", "A/b/c"},                   // A/B has no C: back one level
            {"\\A\\B\\D", "A/B/d"},                   //
            {"\\A\\B\\E", "a/b/e"},                   // nothing under A: back two levels
            {"\\WORK", "WORK"},                       //
            {"\\Work", "Work"},                       // small letters: the name as written first
            {"\\work", "work"},                       //
            {"\\ZONE\\B", "zONE/b"},                  // no ZONE: the twins in byte order
            {"\\LINKED", "Linked"},                   // a link is not on the listing's way
            {"\\LINKED\\BOTH", "Linked/both"},        // even where it leads on too
            {"\\LINKED\\REAL", "Linked/real"},        //
            {"\\LINKED\\ONLY", "LINKED/only"},        // but is followed when only it leads on
            {"\\DATA\\X", "data/x"},                  // a file is no directory
            {"\\PROJ\\NONE", nullptr},                // nowhere
            {"\\\xC3\x84RGER\\X", "\xC3\xA4rger/x"},  // every letter has its capital
            {"\\SRC", "\xC5\xBFrc"},                  // an ASCII capital of a letter beyond it
            {"\\IT", "\xC4\xB1t"},                    //
            {"\\\xC5\xB8\\A", "\xC3\xBF/a"},          // the small letter sorts first
            {"\\\xC5\xB8\\B", "\xC3\xBF/b"},          //
            {"\\", ""},                               //
        },
        root().string());
    expect_directories({{"SRC", "Proj/src"}, {"..\\PROJ\\DOCS", "PROJ/docs"}, {"..\\..\\..", ""}},
                       (root() / "Proj").string());
}

TEST_P(EveryWidth, FilesByTheirExactNameThenByTwins) {
    make({"Proj", "PROJ"});
    write(root() / "Proj" / "notes.txt", "");
    write(root() / "TREEINFO.WOX", "");
    const Row rows[] = {
        {"\\TREEINFO.WOX", "TREEINFO.WOX"},
        {"\\treeinfo.wox", "TREEINFO.WOX"},
        {"\\PROJ\\NOTES.TXT", "Proj/notes.txt"},
        {"\\PROJ\\NEW.TXT", "PROJ/NEW.TXT"},  // a new file goes where the path first leads
        {"\\NONE\\X", "NONE/X"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(drive().resolve_file(row.dos_path, root()), below_root(row.reached)) << row.dos_path;
    write(root() / "treeinfo.wox", "");
    EXPECT_EQ(drive().resolve_file("\\treeinfo.wox", root()), (root() / "treeinfo.wox").string());
}

INSTANTIATE_TEST_SUITE_P(Directories, EveryWidth, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Wide" : "Narrow"; });

// The drive as the listing walks it: every directory's path in capitals,
// depth first in the listing's own order of siblings.
void walk(const std::string& dir, const std::string& shown,
          std::vector<std::pair<std::string, std::string>>& out) {
    std::vector<host::Subdirectory> subdirectories;
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << dir;
    host::read_subdirectories(fd, nullptr, subdirectories);
    close(fd);
    for (const host::Subdirectory& sub : subdirectories) {
        std::string sub_shown = shown + "\\" + host::in_capitals(sub.name);
        out.emplace_back(sub_shown, dir + "/" + sub.name);
        walk(dir + "/" + sub.name, sub_shown, out);
    }
}

TEST_F(DriveResolution, EveryPathTheListingShowsLeadsToItsFirstDirectory) {
    // (ä and Ä in octal: a hex escape would take the letter after it too)
    const char* names[] = {"ab",       "Ab",       "aB",       "AB",   "a-b",  "A-b",       "b",
                           "B",        "abcd",     "ABcd",     "aBCd", "Abcd", "\303\244b", "\303\204B",
                           "\xC3\xBF", "\xC5\xB8", "\xC5\xBF", "s",    "S",    "\xC4\xB1",  "I"};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&] { return std::string(names[random() % std::size(names)]); };
        for (int i = 0; i < 40; ++i) {
            std::string path = pick() + "/" + pick();
            if (random() % 2) (path += '/') += pick();
            make_dir(path);
        }
        if (seed % 2) widen(root());

        std::vector<std::pair<std::string, std::string>> shown;
        walk(root().string(), "", shown);
        std::map<std::string, std::string> first;
        for (const auto& [dos, host] : shown) first.emplace(dos, host);
        for (const auto& [dos, host] : first)
            EXPECT_EQ(drive().resolve_directory(dos, "/"), host) << dos << " seed " << seed;

        for (const auto& e : fs::directory_iterator(root())) fs::remove_all(e.path());
    }
}

}  // namespace
