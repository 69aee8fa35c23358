// Completion's lines as the shell shows them, made side by side by several
// threads: the same lines, in the core's order, each once.
#include "wox/host/shown_candidates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/double/temp_tree.h"

namespace {

class ShownCandidatesTest : public fake::TempTreeTest {};

TEST_F(ShownCandidatesTest, LinesComeInTheirOrderOnceEachHoweverManyThreadsMakeThem) {
    // Enough lines that they are shared out; the home shown as "~".
    std::vector<std::string> lines;
    std::string expected;
    for (int i = 0; i < 1500; ++i) {
        std::string name = "proj" + std::to_string(1499 - i);
        make_dir("home/src/" + name);
        std::string capitals = "PROJ" + std::to_string(1499 - i);
        lines.push_back(capitals + "\t\\HOME\\SRC\\" + capitals);
        expected += name + "\t~/src/" + name + "\n";
    }
    // A path to a directory already shown, and one that leads nowhere.
    lines.push_back("PROJ7\t\\home\\src\\proj7");
    lines.push_back("GONE\t\\HOME\\GONE");
    make_dir("home/src/proj7/PROJ7");
    lines.push_back("PROJ7\t\\HOME\\SRC\\PROJ7\\PROJ7");
    expected += "PROJ7\t~/src/proj7/PROJ7\n";
    std::vector<std::string_view> views(lines.begin(), lines.end());

    for (unsigned threads : {1u, 8u}) {
        wox::ShownCandidates shown(root().string(), (root() / "home").string(), threads);
        EXPECT_EQ(shown.shown(views), expected) << threads << " threads";
        // Shown before, in an earlier batch: not again.
        EXPECT_EQ(shown.shown({views.begin(), views.begin() + 10}), "") << threads << " threads";
    }
}

}  // namespace
