#include "common/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/poison.h"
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
    for (const Case& c : cases) EXPECT_EQ(Text(c.hay).find(c.needle, std::strlen(c.needle)), c.at) << c.hay;
}

TEST_F(TextTest, JoinsAndComparisons) {
    EXPECT_EQ(str(Text::join(Text("cd"), Text("\\TOOLS"))), "cd\\TOOLS");
    EXPECT_TRUE(Text("ab") == Text("ab"));
    EXPECT_FALSE(Text("ab") == Text("AB"));
    EXPECT_FALSE(Text("ab") == Text("ab "));
}

TEST_F(TextTest, FreedSpaceIsUsedAgain) {
    // Kept, these texts would need many times the fixture's string space:
    // its failure would end the "program" with ProgramEnded.
    EXPECT_NO_THROW({
        for (int i = 0; i < 10000; ++i) {
            Text a("some text that is not short at all");
            Text b = Text::join(a, a);
            Text c(b.data(), 5);
        }
    });
}

// A block grows where it stands while the room after it is free, and
// moves, bytes and all, once another block is in the way; either way the
// pool needs room for it once more only when it moves.
TEST_F(TextTest, AGrowingBlockKeepsItsBytes) {
    auto& space = common::string_space();
    char* block = space.allocate(100);
    std::memset(block, 'a', 100);
    char* grown = space.resize(block, 4000, 100);
    EXPECT_EQ(grown, block);
    std::memset(grown + 100, 'b', 3900);
    char* after = space.allocate(10);
    char* moved = space.resize(grown, 8000, 4000);
    EXPECT_NE(moved, grown);
    EXPECT_EQ(std::string(moved, 4000), std::string(100, 'a') + std::string(3900, 'b'));
    space.release(after);
    space.release(moved);
    // Into a neighbour given back, to the last byte of it, in place too.
    char* first = space.allocate(64);
    char* neighbour = space.allocate(64);
    char* last = space.allocate(8);
    space.release(neighbour);
    EXPECT_EQ(space.resize(first, 64 + (neighbour - first), 64), first);
    space.release(last);
    // And at the top, to the pool's last byte.
    char* end = storage + sizeof storage;
    EXPECT_EQ(space.resize(first, static_cast<std::size_t>(end - first), 64), first);
    space.release(first);
    // What they held is free again, whole.
    EXPECT_NO_THROW(space.release(space.allocate(sizeof storage - 64)));
}

// What a text that outlived its block would read is poisoned: the
// sanitizers report any access, the other test builds see a pattern, both
// when a block is given back and when it moves.
TEST_F(TextTest, ABlockGivenBackIsPoisoned) {
    auto& space = common::string_space();
    char* given_back = space.allocate(64);
    std::memset(given_back, 'a', 64);
    char* moved_from = space.allocate(64);
    std::memset(moved_from, 'b', 64);
    char* in_the_way = space.allocate(8);
    space.release(given_back);
    char* moved = space.resize(moved_from, 256, 64);
    ASSERT_NE(moved, moved_from);
    for (const char* stale : {given_back, moved_from}) {
#if defined(COMMON_POISON_ASAN)
        EXPECT_TRUE(__asan_region_is_poisoned(const_cast<char*>(stale), 64));
#elif defined(COMMON_POOL_CHECKS)
        EXPECT_EQ(std::string(stale, 64), std::string(64, '\xA5'));
#endif
    }
    space.release(in_the_way);
    space.release(moved);
}

}  // namespace
