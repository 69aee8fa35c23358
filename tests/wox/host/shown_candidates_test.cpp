// Completion's lines as the shell shows them, made side by side by several
// threads: the same lines, in the core's order, each once.
#include "wox/host/shown_candidates.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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

// The list as the core writes it, in blocks that end inside lines, while
// a thread of its own shows what came so far: every line once, in order.
// The list is one per process, so it is tried once here.
TEST_F(ShownCandidatesTest, AListShownWhileItIsWrittenLosesAndRepeatsNoLine) {
    std::string written, expected;
    for (int i = 0; i < 1200; ++i) {
        std::string name = "dir" + std::to_string(i);
        make_dir("home/" + name);
        written += "DIR" + std::to_string(i) + "\t\\HOME\\DIR" + std::to_string(i) + "\n";
        expected += name + "\t~/" + name + "\n";
        if (i % 100 == 0) written += "DIR0\t\\HOME\\DIR0\n";  // shown already
    }
    setenv("WOX_ROOT", root().c_str(), 1);
    setenv("HOME", (root() / "home").c_str(), 1);
    std::string out_path = (root() / "out").string();
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    int standard_output = dup(STDOUT_FILENO);
    dup2(out, STDOUT_FILENO);
    close(out);

    wox::start_showing_candidates();
    bool taken = true;
    for (std::size_t at = 0; at < written.size(); at += 37) {
        taken = taken && wox::write_shown_candidates(written.data() + at,
                                                     std::min<std::size_t>(37, written.size() - at));
        if (at % (37 * 50) == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    bool finished = wox::finish_shown_candidates();

    dup2(standard_output, STDOUT_FILENO);
    close(standard_output);
    EXPECT_TRUE(taken);
    EXPECT_TRUE(finished);
    std::ifstream shown(out_path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(shown), {}), expected);
}

}  // namespace
