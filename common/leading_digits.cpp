#include "common/leading_digits.h"

namespace common {

namespace {

// An unsigned integer in five 32-bit words, least significant first: room
// for a 24-bit mantissa times 5^52, the largest product needed.
constexpr int wide_words = 5;

struct Wide {
    std::uint32_t word[wide_words] = {};
};

constexpr Wide times(const Wide& a, std::uint32_t b) {
    Wide product;
    std::uint64_t carry = 0;
    for (int i = 0; i < wide_words; ++i) {
        carry += static_cast<std::uint64_t>(a.word[i]) * b;
        product.word[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    return product;
}

Wide plus(const Wide& a, const Wide& b) {
    Wide sum;
    std::uint64_t carry = 0;
    for (int i = 0; i < wide_words; ++i) {
        carry += static_cast<std::uint64_t>(a.word[i]) + b.word[i];
        sum.word[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    return sum;
}

bool less(const Wide& a, const Wide& b) {
    for (int i = wide_words - 1; i >= 0; --i)
        if (a.word[i] != b.word[i]) return a.word[i] < b.word[i];
    return false;
}

// m × 2^shift, for shift + 32 within the words.
Wide shifted(std::uint32_t m, int shift) {
    Wide w;
    std::uint64_t pair = static_cast<std::uint64_t>(m) << (shift % 32);
    w.word[shift / 32] = static_cast<std::uint32_t>(pair);
    w.word[shift / 32 + 1] = static_cast<std::uint32_t>(pair >> 32);
    return w;
}

// The 32 bits of a from bit `from` up, when nothing stands above them.
std::uint32_t bits_from(const Wide& a, int from) {
    int i = from / 32;
    std::uint64_t pair = static_cast<std::uint64_t>(a.word[i + 1]) << 32 | a.word[i];
    return static_cast<std::uint32_t>(pair >> (from % 32));
}

// 5^0 to 5^52: the smallest subnormal, 2^-149, needs 10^52 to bring eight
// digits in front of the point.
struct PowersOfFive {
    Wide at[53];
    constexpr PowersOfFive() {
        at[0].word[0] = 1;
        for (int i = 1; i < 53; ++i) at[i] = times(at[i - 1], 5);
    }
};
constexpr PowersOfFive five_to_the;

// 10^0 to 10^-31, as near as a double comes: only an estimate is made
// with them, and it need only be within one.
struct TenthPowers {
    double at[32];
    constexpr TenthPowers() : at() {
        double ten_to_the = 1;
        for (int i = 0; i < 32; ++i, ten_to_the *= 10) at[i] = 1 / ten_to_the;
    }
};
constexpr TenthPowers tenth_to_the;

// magnitude = mantissa × 2^exponent.
struct Binary {
    std::uint32_t mantissa;
    int exponent;
};

Binary binary_parts(float magnitude) {
    std::uint32_t bits = __builtin_bit_cast(std::uint32_t, magnitude);
    std::uint32_t fraction = bits & 0x7fffff;
    int biased = static_cast<int>(bits >> 23);
    if (biased == 0) return {fraction, -149};  // subnormal
    return {fraction | 0x800000, biased - 150};
}

// floor(m × 2^e × 10^s) = floor(m × 5^s × 2^(e+s)): one exact product.
std::uint32_t scaled_up(Binary b, int s) {
    Wide product = times(five_to_the.at[s], b.mantissa);
    int shift = b.exponent + s;
    return shift >= 0 ? product.word[0] << shift : bits_from(product, -shift);
}

// floor(m × 2^e / 10^t) = floor(m × 2^(e-t) / 5^t); a number this large is
// whole, with at least t factors of two. Rather than divide, estimate the
// quotient in double precision, which comes within one of it, and set it
// right by comparing exact products.
std::uint32_t scaled_down(float magnitude, Binary b, int t) {
    auto q = static_cast<std::uint32_t>(
        static_cast<std::int32_t>(static_cast<double>(magnitude) * tenth_to_the.at[t]));
    Wide dividend = shifted(b.mantissa, b.exponent - t);
    Wide below = times(five_to_the.at[t], q);
    if (less(dividend, below)) return q - 1;
    if (!less(dividend, plus(below, five_to_the.at[t]))) return q + 1;
    return q;
}

}  // namespace

LeadingDigits leading_digits(float magnitude) {
    Binary b = binary_parts(magnitude);
    int binary_exponent = b.exponent + 31 - __builtin_clz(b.mantissa);
    // (E × 1233) >> 12 is floor(E × log10 2) for every binary exponent E a
    // float has: the magnitude's k - 1, or one less.
    int decimal_exponent = (binary_exponent * 1233) >> 12;
    // Scaled so, the magnitude has eight or nine digits in front of the point.
    int scale = 7 - decimal_exponent;
    std::uint32_t digits = scale >= 0 ? scaled_up(b, scale) : scaled_down(magnitude, b, -scale);
    if (digits >= 100000000) {
        digits /= 10;  // floor(floor(x) / 10) is floor(x / 10)
        --scale;
    }
    return {digits, 8 - scale};
}

}  // namespace common
