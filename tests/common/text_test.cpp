#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/string_space.h"
#include "tests/double/core_test.h"

namespace {

using common::Text;

using fake::str;

using TextTest = fake::CoreTest;

TEST_F(TextTest, CaseChangesTouchOnlyAsciiLetters) {
    EXPECT_EQ(str(Text("abz-AZ\xe4{@`[").upper()), "ABZ-AZ\xe4{@`[");
    EXPECT_EQ(str(Text("ABZ-az\xc4{@`[").lower()), "abz-az\xc4{@`[");
}

TEST_F(TextTest, FindGivesTheFirstOneBasedPosition) {
    struct Case {
        const char* hay;
        const char* needle;
        std::size_t at;
    } cases[] = {
        {"|       \\---ZIP", "ZIP", 13},
        {"+---LETTERS", "S", 11},
        {"ABAB", "AB", 1},
        {"ABC", "ABCD", 0},
        {"", "A", 0},
        {"X", "", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.hay).find(Text(c.needle)), c.at) << c.hay;
}

TEST_F(TextTest, PiecesAndJoins) {
    Text t("|   +---SRC");
    EXPECT_EQ(str(t.right(7)), "+---SRC");
    EXPECT_EQ(str(t.right(99)), "|   +---SRC");
    EXPECT_EQ(str(t.left(1)), "|");
    EXPECT_EQ(str(t.mid(9, 3)), "SRC");
    EXPECT_EQ(str(t.mid(99, 3)), "");
    EXPECT_EQ(str(Text::join(Text("cd"), Text("\\TOOLS"))), "cd\\TOOLS");
    EXPECT_TRUE(Text("ab") == Text("ab"));
    EXPECT_FALSE(Text("ab") == Text("AB"));
    EXPECT_FALSE(Text("ab") == Text("ab "));
}

TEST_F(TextTest, FreedSpaceIsUsedAgain) {
    std::size_t before = common::string_space().bytes_in_use();
    for (int i = 0; i < 10000; ++i) {
        Text a("some text that is not short at all");
        Text b = Text::join(a, a);
        Text c = b.right(5);
    }
    EXPECT_EQ(common::string_space().bytes_in_use(), before);
}

}  // namespace
