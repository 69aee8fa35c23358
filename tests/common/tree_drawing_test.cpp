/*
 * Checks the drawing of a directory tree as text and the rules for names that may go into it.
 * Entry lines are drawn through line and compared whole, the heading is split into items the way a
 * lookup would read it, and names and paths are put to can_draw_name and can_draw_path.
 */
#include "common/tree_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using common::Sibling;
constexpr Sibling F = Sibling::followed;
constexpr Sibling L = Sibling::last;

// Depth counts the entry itself, so no ancestors means depth 1. The buffer starts as question
// marks so that a byte draw_line skips shows up in the comparison, and the returned length must
// match line_size exactly.
std::string line(const std::vector<Sibling>& ancestors, Sibling self, const std::string& name) {
    std::size_t depth = ancestors.size() + 1;
    std::string out(common::line_size(depth, name.size()), '?');
    std::size_t n = common::draw_line(ancestors.data(), depth, self, name.data(), name.size(), out.data());
    EXPECT_EQ(n, out.size()) << name;
    return out;
}

// An ancestor that is followed gives a bar and three blanks, a last one four blanks: F, L, F draws
// a bar group, a blank group and a bar group before the branch.
TEST(TreeDrawing, LineHasAGroupPerAncestorThenTheBranch) {
    struct Case {
        std::vector<Sibling> ancestors;
        Sibling self;
        const char* name;
        const char* drawn;
    } cases[] = {
        {{}, F, "TOOLS", "+---TOOLS\r\n"},
        {{}, L, "GAMES", "\\---GAMES\r\n"},
        {{F}, L, "BIN", "|   \\---BIN\r\n"},
        {{L}, F, "CHESS", "    +---CHESS\r\n"},
        {{F, L, F}, L, "X-RAY", "|       |   \\---X-RAY\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(line(c.ancestors, c.self, c.name), c.drawn);
}

// The lookup passes over heading items (ended by commas and line ends) up
// to the first whose second and third characters are ":.": that must be
// the root line and nothing before it.
TEST(TreeDrawing, HeadingEndsInTheOnlyRootLine) {
    std::string heading(common::heading_size(), '?');
    heading.resize(common::draw_heading('D', heading.data()));
    // Below five characters the subtraction would wrap round and substr would throw.
    ASSERT_GE(heading.size(), 5u);
    EXPECT_EQ(heading.substr(heading.size() - 5), "D:.\r\n");

    std::vector<std::string> items{""};
    for (char c : heading) {
        if (c == ',' || c == '\n')
            items.emplace_back();
        else if (c != '\r' && !(c == ' ' && items.back().empty()))
            items.back() += c;
    }
    items.pop_back();  // after the last line end
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        EXPECT_NE(items[i].substr(1, 2), ":.") << "item " << i << ": " << items[i];
    EXPECT_EQ(items.back(), "D:.");
}

// Blank, bar and plus are refused only at the start, where they would look like part of the
// branches. Both slashes and control codes are refused anywhere, C1 only as the pairs C2 80 to C2
// 9F, so a lone 9A passes.
TEST(TreeDrawing, NamesThatWouldBeMisread) {
    struct Case {
        std::string name;
        bool drawable;
    } cases[] = {
        {"ZIP", true},
        {"X-RAY", true},
        {"MY DOCUMENTS", true},
        {"A|B+C", true},
        {"\xc3\x9c"
         "BER",
         true},
        {"$(TOUCH PWNED)", true},
        {"", false},
        {" LEAD", false},
        {"|BAR", false},
        {"+PLUS", false},
        {"\\BACK", false},
        {"A\\B", false},
        {"TAB\tIN", false},
        {"CR\rIN", false},
        {"LF\nIN", false},
        {"EOF\x1aIN", false},
        {"US\x1f", false},  // the last of C0
        {"DEL\x7f", false},
        {std::string("NUL\0IN", 6), false},
        {"PROJ/../../OUTSIDE", false},
        {"/", false},
        {"EVIL\x1b]52;c;aGk=\x07", false},
        {"C1\xc2\x9b"
         "2J",
         false},  // CSI as UTF-8 writes it
        {"C1\xc2\x80", false},
        {"C1\xc2\x9f", false},
        {"NBSP\xc2\xa0", true},  // the first character after C1
        {"\xc2", true},
        {"\x9a"
         "BER",
         true},                  // "Ü" in the PC's code page
        {"\xe2\x82\xac", true},  // "€": a 82 that follows no C2
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::can_draw_name(c.name.data(), c.name.size()), c.drawable) << c.name;
}

// A path is a backslash before each name, and each name must pass on its own; a doubled or
// trailing backslash leaves an empty name, so it fails.
TEST(TreeDrawing, PathsOfNamesThatCanBeDrawn) {
    struct Case {
        std::string path;
        bool drawable;
    } cases[] = {
        {"\\TOOLS", true},
        {"\\TOOLS\\BIN\\X-RAY", true},
        {"", false},
        {"\\", false},
        {"TOOLS", false},
        {"\\TOOLS\\", false},
        {"\\TOOLS\\\\BIN", false},
        {"\\TOOLS\\ BIN", false},
        {"\\PROJ/..\\BIN", false},
        {"\\EVIL\x1b]52;c;aGk=\x07\\BIN", false},
        {"\\TOOLS\\DEL\x7f", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::can_draw_path(c.path.data(), c.path.size()), c.drawable) << c.path;
}

}  // namespace
