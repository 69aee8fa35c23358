/*
 * Checks how float values are written as text, with a table of chosen values and with a large
 * sample compared against reference::number_text. Both go through formatted, which needs only a
 * local buffer; the table also covers number_text and printed_number, whose Text results use the
 * fixture's string space.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <limits>
#include <string>

#include "common/string_space.h"
#include "tests/double/core_test.h"
#include "tests/support/number_reference.h"

namespace {

using fake::str;

std::string formatted(float v) {
    char out[common::longest_number_text];
    // The text is taken by the returned length, so it needs no NUL; the buffer must have room for
    // sign and exponent too.
    return std::string(out, common::format_number(v, out));
}

// The bit pattern tells apart neighbouring floats that would print alike.
std::string bits(float v) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", std::bit_cast<std::uint32_t>(v));
    return hex;
}

using NumberTextTest = fake::CoreTest;

constexpr float largest = std::numeric_limits<float>::max();

// Texts carry up to seven digits, with a blank in place of a plus and no zero before the point.
// Plain notation ends where it would take more than seven: .0546875 has seven places, while
// .01234567 would need eight and becomes 1.234567E-02; likewise 9999999 stays plain and 10000000
// turns to 1E+07.
struct Case {
    float value;
    const char* text;
} const cases[] = {
    // Counts, times and fractions as the programs show them.
    {0, " 0"},
    {1, " 1"},
    {2, " 2"},
    {11, " 11"},
    {12, " 12"},
    {59, " 59"},
    {60, " 60"},
    {0.5f, " .5"},
    {0.0546875f, " .0546875"},
    {12.3515625f, " 12.35156"},
    {59.9453125f, " 59.94531"},
    {11.52734375f, " 11.52734"},
    {3599.5f, " 3599.5"},
    {86399.9921875f, " 86399.99"},
    {12.35f, " 12.35"},
    {-5, "-5"},
    {-0.5f, "-.5"},
    {-86390, "-86390"},
    {-0.0f, " 0"},
    {1000000, " 1000000"},
    {10000000, " 1E+07"},
    {12345675, " 1.234568E+07"},
    {1.5e-5f, " .000015"},
    {1e-7f, " .0000001"},
    {1e-8f, " 1E-08"},  // 9.99999994E-09: the carry runs through all seven digits
    {1.5e-7f, " 1.5E-07"},
    {0.09999999f, " 9.999999E-02"},
    {2.0f / 3, " .6666667"},
    // The edges of the two notations and of the rounding.
    {0.1f, " .1"},
    {0.1234567f, " .1234567"},
    {0.01234567f, " 1.234567E-02"},
    {-0.01234567f, "-1.234567E-02"},  // the longest text
    {9999999, " 9999999"},
    {1234567.75f, " 1234568"},
    {1200000, " 1200000"},
    {123456.7f, " 123456.7"},
    {12345665, " 1.234567E+07"},  // a tie goes up, not to the even digit
    {1e38f, " 1E+38"},
    {largest, " 3.402823E+38"},
    {-largest, "-3.402823E+38"},
    {std::numeric_limits<float>::min(), " 1.175494E-38"},
    {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
};

TEST_F(NumberTextTest, ValuesAndTheEdgesOfEachNotation) {
    for (const Case& c : cases) {
        EXPECT_EQ(str(common::number_text(c.value)), c.text) << c.value;
        // printed_number ends the same text with one more blank.
        EXPECT_EQ(str(common::printed_number(c.value)), std::string(c.text) + " ") << c.value;
        EXPECT_EQ(formatted(c.value), c.text) << c.value;
        // The reference the property check trusts must agree as well.
        EXPECT_EQ(reference::number_text(c.value), c.text) << c.value;
    }
}

TEST_F(NumberTextTest, NotFiniteValuesGiveAShortWord) {
    EXPECT_EQ(formatted(std::numeric_limits<float>::infinity()), " INF");
    EXPECT_EQ(formatted(-std::numeric_limits<float>::infinity()), "-INF");
    EXPECT_EQ(formatted(std::numeric_limits<float>::quiet_NaN()), " NAN");
}

// A sample of the full sweep that bench/number_sweep runs.
TEST(NumberTextProperty, MatchesTheExactExpansion) {
    int mismatches = 0;
    reference::for_each_value({.every = 97, .random = 200000}, [&](float v) {
        std::string expected = reference::number_text(v);
        // The && counts mismatches alone and reports just the first ten, so a broad failure stays
        // readable; the total is checked after the loop.
        if (formatted(v) != expected && ++mismatches <= 10)
            ADD_FAILURE() << bits(v) << ": " << formatted(v) << " instead of " << expected;
    });
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
