// The DOS build's software floating point against this processor's own
// SSE arithmetic, bit for bit: a random sample of every operation and every
// pair of a table of edge values.
#include "dos/runtime/soft_float.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using soft_float::Double;
using soft_float::Order;
using soft_float::Single;

#if defined(__x86_64__)

// The hardware's results, by instruction, so that the compiler neither
// reorders a commutative operand pair (NaN payloads tell them apart) nor
// folds anything at compile time.
std::uint32_t bits(float f) { return __builtin_bit_cast(std::uint32_t, f); }
std::uint64_t bits(double d) { return __builtin_bit_cast(std::uint64_t, d); }
float single(std::uint32_t b) { return __builtin_bit_cast(float, b); }
double wide(std::uint64_t b) { return __builtin_bit_cast(double, b); }

// The first operand is both source and destination ("+x"), so each function passes a and b to the
// instruction in the order written. With two NaNs the instruction returns the first one made
// quiet, so a swap would change the expected bits. The float and double versions overload one
// name.
#define SSE_BINARY(name, insn, type)            \
    type name(type a, type b) {                 \
        asm(insn " %1, %0" : "+x"(a) : "x"(b)); \
        return a;                               \
    }
SSE_BINARY(hw_add, "addss", float)
SSE_BINARY(hw_subtract, "subss", float)
SSE_BINARY(hw_multiply, "mulss", float)
SSE_BINARY(hw_divide, "divss", float)
SSE_BINARY(hw_add, "addsd", double)
SSE_BINARY(hw_subtract, "subsd", double)
SSE_BINARY(hw_multiply, "mulsd", double)
SSE_BINARY(hw_divide, "divsd", double)
#undef SSE_BINARY

template <class T>
Order hw_compare(T a, T b) {
    // Every ordinary comparison with a NaN is false, so such a pair falls through all three tests
    // to unordered. Zeros of opposite sign come out equal.
    if (a < b) return Order::less;
    if (a == b) return Order::equal;
    if (a > b) return Order::greater;
    return Order::unordered;
}

// A single has 24 significant bits, so larger integers may round: 16777217 is a tie and becomes
// 16777216 under the default rounding to nearest even.
float hw_single_from(std::int32_t n) {
    float f;
    asm("cvtsi2ssl %1, %0" : "=x"(f) : "r"(n));
    return f;
}
double hw_double_from(std::int32_t n) {
    double d;
    asm("cvtsi2sdl %1, %0" : "=x"(d) : "r"(n));
    return d;
}
// The instruction reads its source as signed. Widening n to 64 bits first keeps values from
// 0x80000000 up positive; the 32-bit form would turn 0xffffffff into -1.
float hw_single_from(std::uint32_t n) {
    float f;
    asm("cvtsi2ssq %1, %0" : "=x"(f) : "r"(static_cast<std::uint64_t>(n)));
    return f;
}
double hw_double_from(std::uint32_t n) {
    double d;
    asm("cvtsi2sdq %1, %0" : "=x"(d) : "r"(static_cast<std::uint64_t>(n)));
    return d;
}
// Truncates toward zero whatever the rounding mode. A NaN or a value outside the int32 range gives
// 0x80000000, so the software must return that too; a C++ cast would be undefined for these
// inputs.
std::int32_t hw_truncate(float f) {
    std::int32_t n;
    asm("cvttss2si %1, %0" : "=r"(n) : "x"(f));
    return n;
}
std::int32_t hw_truncate(double d) {
    std::int32_t n;
    asm("cvttsd2si %1, %0" : "=r"(n) : "x"(d));
    return n;
}
// Exact for every number. A NaN keeps its payload at the top of the wider fraction and becomes
// quiet: 0x7f800001 gives 0x7ff8000020000000.
double hw_widen(float f) {
    double d;
    asm("cvtss2sd %1, %0" : "=x"(d) : "x"(f));
    return d;
}
float hw_narrow(double d) {
    float f;
    asm("cvtsd2ss %1, %0" : "=x"(f) : "x"(d));
    return f;
}

// Edge values: zeros, subnormals at both ends, the normal range's ends,
// neighbours of one and of powers of two (carries into the exponent), the
// values whose sums and products fall on ties, infinities and NaNs of both
// kinds with payloads.
const std::vector<std::uint32_t> single_edges = {
    0x00000000, 0x80000000, 0x00000001, 0x80000001, 0x00000002, 0x00000003, 0x007fffff, 0x807fffff,
    0x00400000, 0x00800000, 0x80800000, 0x00800001, 0x00ffffff, 0x01000000, 0x3f800000, 0xbf800000,
    0x3f800001, 0x3f7fffff, 0x3fffffff, 0x40000000, 0x40000001, 0x33800000, 0x33800001, 0x34000000,
    0x33000000, 0x4b800000, 0x4b800001, 0x4b000000, 0x3fc00000, 0x3f400000, 0x3eaaaaab, 0x42c80000,
    0x47a8c000, 0x477fff00, 0x5f000000, 0xcf000000, 0x4effffff, 0xcf000001, 0x7f000000, 0x7f7fffff,
    0xff7fffff, 0x7f7ffffe, 0x7e800000, 0x0c000000, 0x1f800000, 0x7f800000, 0xff800000, 0x7fc00000,
    0xffc00000, 0x7fc00123, 0x7f800001, 0xff812345, 0x7fbfffff,
};

// Some of these sit at the limits of the conversions. 0x47effffff0000000 lies halfway above the
// largest single and narrows to infinity, while 0x47efffffefffffff just below it still narrows to
// that largest single. 0x3690000000000000 is half the smallest subnormal single and ties to zero.
// 0xc1e0000000200000 is -2147483649, the first whole number too low for truncate.
const std::vector<std::uint64_t> double_edges = {
    0x0000000000000000, 0x8000000000000000, 0x0000000000000001, 0x8000000000000001, 0x0000000000000003,
    0x000fffffffffffff, 0x0008000000000000, 0x0010000000000000, 0x8010000000000000, 0x0010000000000001,
    0x3ff0000000000000, 0xbff0000000000000, 0x3ff0000000000001, 0x3fefffffffffffff, 0x3fffffffffffffff,
    0x4000000000000000, 0x3ca0000000000000, 0x3ca0000000000001, 0x3cb0000000000000, 0x3c90000000000000,
    0x4340000000000000, 0x4340000000000001, 0x3ff8000000000000, 0x3fd5555555555555, 0x4059000000000000,
    0x40f5180000000000, 0x3f847ae147ae147b, 0x41dfffffffc00000, 0xc1e0000000000000, 0x41e0000000000000,
    0xc1e0000000200000, 0x41dfffffffffffff, 0x7fe0000000000000, 0x7fefffffffffffff, 0xffefffffffffffff,
    0x7fd0000000000000, 0x47efffffe0000000, 0x47efffffefffffff, 0x47effffff0000000, 0x3810000000000000,
    0x36a0000000000000, 0x369fffffffffffff, 0x36a0000000000001, 0x3690000000000000, 0x380fffffe0000000,
    0x380ffffff0000000, 0x7ff0000000000000, 0xfff0000000000000, 0x7ff8000000000000, 0xfff8000000000000,
    0x7ff8000000000123, 0x7ff0000000000001, 0xfff0123456789abc, 0x7ff7ffffffffffff,
};

// Random patterns of three kinds: any bits at all; exponents near each
// other, where additions cancel and round at every place; and the ends of
// the range, where results overflow or go subnormal.
template <class Word, int fraction_bits, int exponent_width>
class Sample {
public:
    explicit Sample(std::uint64_t seed) : random_(seed) {}

    Word any() { return static_cast<Word>(random_()); }

    // Builds a word whose exponent is the other's or up to fraction_bits + 3 lower, so 0 to 26
    // lower for a single. At 24 lower the smaller operand is still at least half a unit in the
    // larger one's last place; at 25 and 26 it is less than half.
    Word near(Word other) {
        constexpr Word exponent_mask = ((Word{1} << exponent_width) - 1) << fraction_bits;
        Word w = any();
        int shift = static_cast<int>(random_() % (fraction_bits + 4));
        Word exponent = (other & exponent_mask) - (static_cast<Word>(shift) << fraction_bits);
        // The subtraction is unsigned and wraps when shift exceeds the other's exponent. With
        // exponent 5 and shift 9 a single gets 0xfe000000, which would spill into the sign bit; it
        // becomes exponent 0 instead, a subnormal or zero.
        if (exponent > (other & exponent_mask)) exponent = 0;
        // Short significands make ties and exact results common.
        if (random_() % 2) w &= ~((Word{1} << (random_() % fraction_bits)) - 1);
        // The sign comes from the random word, not from the other operand, so an addition of the
        // pair may also be a true subtraction that cancels.
        return (w & ~exponent_mask) | exponent;
    }

    Word extreme() {
        constexpr int top = (1 << exponent_width) - 1;
        // Subnormals and the two lowest normal exponents, the two highest finite ones, and the one
        // for values from 2 up to 4 (128 for a single). The all-ones exponent is left out, so
        // infinities and NaNs must come from any(), near() or the edge tables.
        int exponents[] = {0, 1, 2, top - 1, top - 2, top / 2 + 1};
        Word w = any() & ((Word{1} << fraction_bits) - 1);
        Word sign = static_cast<Word>(random_() & 1) << (fraction_bits + exponent_width);
        auto exponent = static_cast<Word>(exponents[random_() % 6]);
        return sign | (exponent << fraction_bits) | w;
    }

    // The parts of a braced list are evaluated left to right, so the draws come in a fixed order
    // and a seed gives the same pairs again.
    std::pair<Word, Word> pair() {
        switch (random_() % 3) {
        case 0:
            return {any(), any()};
        case 1: {
            Word a = any();
            return {a, near(a)};
        }
        default:
            return {extreme(), random_() % 2 ? extreme() : any()};
        }
    }

private:
    std::mt19937_64 random_;
};

constexpr int sample_size = 400000;

// Stops at the first difference: one is enough to show, thousands would
// only bury it.
template <class Sample, class Check>
void over_sample_and_edges(const auto& edges, Check check) {
    // The double loop already meets each pair in both orders, and each value with itself, so no
    // swapped call is needed here.
    for (auto a : edges)
        for (auto b : edges)
            if (!check(a, b)) return;
    // The generator is made afresh with a fixed seed on each call, so a failure repeats and does
    // not depend on which tests ran before.
    Sample sample(20261224);
    for (int i = 0; i < sample_size; ++i) {
        auto [a, b] = sample.pair();
        // The swapped call matters for subtraction, division and the choice between two NaNs. For
        // the one-operand checks it is what gets b converted as well.
        if (!check(a, b) || !check(b, a)) return;
    }
}

using SingleSample = Sample<std::uint32_t, 23, 8>;
using DoubleSample = Sample<std::uint64_t, 52, 11>;

// Usable only inside a check returning bool, since it returns false on a difference. It must be
// given integers: compared as floating point, a NaN would differ from itself and the two zeros
// would pass as equal.
#define EXPECT_BITS(expected, actual, a, b)                                                       \
    do {                                                                                          \
        auto e_ = (expected);                                                                     \
        auto g_ = (actual);                                                                       \
        if (e_ != g_) {                                                                           \
            ADD_FAILURE() << std::hex << "operands " << (a) << ", " << (b) << ": hardware " << e_ \
                          << ", software " << g_;                                                 \
            return false;                                                                         \
        }                                                                                         \
    } while (0)

TEST(SoftFloatSingle, ArithmeticIsTheHardwaresBitForBit) {
    over_sample_and_edges<SingleSample>(single_edges, [](std::uint32_t a, std::uint32_t b) {
        float x = single(a), y = single(b);
        EXPECT_BITS(bits(hw_add(x, y)), soft_float::add(Single{a}, Single{b}).bits, a, b);
        EXPECT_BITS(bits(hw_subtract(x, y)), soft_float::subtract(Single{a}, Single{b}).bits, a, b);
        EXPECT_BITS(bits(hw_multiply(x, y)), soft_float::multiply(Single{a}, Single{b}).bits, a, b);
        EXPECT_BITS(bits(hw_divide(x, y)), soft_float::divide(Single{a}, Single{b}).bits, a, b);
        // The results are cast to int so that the failure message can print them.
        EXPECT_BITS(static_cast<int>(hw_compare(x, y)),
                    static_cast<int>(soft_float::compare(Single{a}, Single{b})), a, b);
        return true;
    });
}

TEST(SoftFloatDouble, ArithmeticIsTheHardwaresBitForBit) {
    // The table puts 1 beside 2^-53 (0x3ca0000000000000): their sum is a tie and stays 1, while
    // the next larger addend, 0x3ca0000000000001, rounds it up to 0x3ff0000000000001.
    over_sample_and_edges<DoubleSample>(double_edges, [](std::uint64_t a, std::uint64_t b) {
        double x = wide(a), y = wide(b);
        EXPECT_BITS(bits(hw_add(x, y)), soft_float::add(Double{a}, Double{b}).bits, a, b);
        EXPECT_BITS(bits(hw_subtract(x, y)), soft_float::subtract(Double{a}, Double{b}).bits, a, b);
        EXPECT_BITS(bits(hw_multiply(x, y)), soft_float::multiply(Double{a}, Double{b}).bits, a, b);
        EXPECT_BITS(bits(hw_divide(x, y)), soft_float::divide(Double{a}, Double{b}).bits, a, b);
        EXPECT_BITS(static_cast<int>(hw_compare(x, y)),
                    static_cast<int>(soft_float::compare(Double{a}, Double{b})), a, b);
        return true;
    });
}

// Conversions, one operand each; the second of the pair is unused.
TEST(SoftFloatConversions, AreTheHardwaresBitForBit) {
    over_sample_and_edges<SingleSample>(single_edges, [](std::uint32_t a, std::uint32_t) {
        EXPECT_BITS(bits(hw_widen(single(a))), soft_float::widen(Single{a}).bits, a, 0);
        EXPECT_BITS(hw_truncate(single(a)), soft_float::truncate(Single{a}), a, 0);
        return true;
    });
    over_sample_and_edges<DoubleSample>(double_edges, [](std::uint64_t a, std::uint64_t) {
        EXPECT_BITS(bits(hw_narrow(wide(a))), soft_float::narrow(Double{a}).bits, a, 0);
        EXPECT_BITS(hw_truncate(wide(a)), soft_float::truncate(Double{a}), a, 0);
        return true;
    });
}

TEST(SoftFloatConversions, WholeNumbersAreTheHardwaresBitForBit) {
    // The ends, and the first values a single cannot hold, on both sides
    // of a tie.
    std::vector<std::uint32_t> edges = {0,          1,          0xffffffff, 0x7fffffff, 0x80000000,
                                        0x80000001, 0x01000001, 0x01000003, 0x01000002, 0xfefffffe,
                                        0x00ffffff, 0x7fffffc0, 0x7fffffbf, 0x7fffff80, 0x00200000};
    // Each pattern is converted both as signed and as unsigned, the overload following the
    // argument's type: 0xffffffff is -1 for n and 4294967295 for u, which rounds to 2^32 as a
    // single. The sample's words serve here simply as integers.
    over_sample_and_edges<SingleSample>(edges, [](std::uint32_t u, std::uint32_t) {
        auto n = static_cast<std::int32_t>(u);
        EXPECT_BITS(bits(hw_single_from(n)), soft_float::single_from(n).bits, u, 0);
        EXPECT_BITS(bits(hw_double_from(n)), soft_float::double_from(n).bits, u, 0);
        EXPECT_BITS(bits(hw_single_from(u)), soft_float::single_from(u).bits, u, 0);
        EXPECT_BITS(bits(hw_double_from(u)), soft_float::double_from(u).bits, u, 0);
        return true;
    });
}

#else

// The expected values come from SSE instructions, some with 64-bit operands, so other hosts have
// nothing to compare with and report a skip instead of a pass.
TEST(SoftFloat, NeedsAnSseProcessorToCompareWith) { GTEST_SKIP() << "not an x86-64 host"; }

#endif

}  // namespace
