#include "dos/runtime/soft_float.h"

namespace soft_float {

namespace {

template <class W, int fraction, int exponent_width>
struct Format {
    using Word = W;
    static constexpr int fraction_bits = fraction;
    static constexpr int bias = (1 << (exponent_width - 1)) - 1;
    static constexpr int all_ones = (1 << exponent_width) - 1;
    static constexpr Word sign_bit = Word{1} << (fraction + exponent_width);
    static constexpr Word quiet_bit = Word{1} << (fraction - 1);
    static constexpr Word fraction_mask = (Word{1} << fraction) - 1;
    static constexpr Word infinity = static_cast<Word>(all_ones) << fraction;
    static constexpr Word default_nan = sign_bit | infinity | quiet_bit;
    // A subnormal's lowest fraction bit weighs 2^lowest_lsb.
    static constexpr int lowest_lsb = 1 - bias - fraction;
    // Significands are shifted up to here for addition: room for the
    // carry, and bits below the rounding place to hold the lost part.
    static constexpr int guard = 62 - (fraction + 1);
};

using SingleFormat = Format<std::uint32_t, 23, 8>;
using DoubleFormat = Format<std::uint64_t, 52, 11>;

int bit_length(std::uint64_t m) {
    auto high = static_cast<std::uint32_t>(m >> 32);
    auto low = static_cast<std::uint32_t>(m);
    if (high != 0) return 64 - __builtin_clz(high);
    return low != 0 ? 32 - __builtin_clz(low) : 0;
}

// m >> shift with the bits shifted out kept as the lowest bit: it stands
// for "something below", which is all that rounding needs to know.
std::uint64_t shifted_right_sticky(std::uint64_t m, int shift) {
    if (shift <= 0) return m;
    if (shift >= 63) return m != 0;
    std::uint64_t lost = m & ((std::uint64_t{1} << shift) - 1);
    return (m >> shift) | (lost != 0);
}

// A finite value: significand × 2^exponent, with its sign.
struct Unpacked {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

template <class F>
bool is_nan(typename F::Word w) {
    return (w & ~F::sign_bit) > F::infinity;
}

template <class F>
bool is_infinite(typename F::Word w) {
    return (w & ~F::sign_bit) == F::infinity;
}

template <class F>
bool is_zero(typename F::Word w) {
    return (w & ~F::sign_bit) == 0;
}

template <class F>
Unpacked unpack(typename F::Word w) {
    int biased = static_cast<int>((w >> F::fraction_bits) & F::all_ones);
    std::uint64_t fraction = w & F::fraction_mask;
    bool negative = (w & F::sign_bit) != 0;
    if (biased == 0) return {negative, F::lowest_lsb, fraction};
    return {negative, F::lowest_lsb + biased - 1, fraction | (std::uint64_t{1} << F::fraction_bits)};
}

// The significand of a nonzero value with its top bit at the hidden bit's
// place, subnormals included.
template <class F>
Unpacked normalized(Unpacked u) {
    int shift = F::fraction_bits + 1 - bit_length(u.significand);
    u.significand <<= shift;
    u.exponent -= shift;
    return u;
}

// sign × m × 2^e rounded to the format. m is below 2^63 and exact but for
// its lowest bit, which may stand for more below it; at least two bits
// below the rounding place are then present, so the rounding is as if the
// exact value had been kept. The packing adds the significand, hidden bit
// and all, onto the exponent field less one: a carry out of rounding moves
// into the exponent, a subnormal that rounds up becomes the smallest
// normal, and the largest finite value rounds up into infinity.
template <class F>
typename F::Word round_to(bool negative, int e, std::uint64_t m) {
    using Word = typename F::Word;
    Word sign = negative ? F::sign_bit : 0;
    if (m == 0) return sign;
    int length = bit_length(m);
    int lsb = e + length - 1 - F::fraction_bits;
    if (lsb < F::lowest_lsb) lsb = F::lowest_lsb;
    int exponent_field_less_one = lsb - F::lowest_lsb;
    if (exponent_field_less_one > F::all_ones - 2) return sign | F::infinity;
    int shift = lsb - e;
    std::uint64_t q;
    if (shift <= 0) {
        q = m << -shift;
    } else if (shift > length) {
        q = 0;  // below half the lowest subnormal
    } else {
        q = m >> shift;
        std::uint64_t rest = m & ((std::uint64_t{1} << shift) - 1);
        std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    }
    return sign | ((static_cast<Word>(exponent_field_less_one) << F::fraction_bits) + static_cast<Word>(q));
}

// The SSE rule: the first operand that is a NaN, made quiet.
template <class F>
typename F::Word nan_of(typename F::Word a, typename F::Word b) {
    return (is_nan<F>(a) ? a : b) | F::quiet_bit;
}

template <class F>
typename F::Word add(typename F::Word a, typename F::Word b) {
    using Word = typename F::Word;
    if (is_nan<F>(a) || is_nan<F>(b)) return nan_of<F>(a, b);
    if (is_infinite<F>(a)) return is_infinite<F>(b) && ((a ^ b) & F::sign_bit) ? F::default_nan : a;
    if (is_infinite<F>(b)) return b;
    // x is the larger in magnitude: the bit patterns order so.
    Word x = a, y = b;
    if ((x & ~F::sign_bit) < (y & ~F::sign_bit)) {
        x = b;
        y = a;
    }
    Unpacked ux = unpack<F>(x), uy = unpack<F>(y);
    std::uint64_t mx = ux.significand << F::guard;
    std::uint64_t my = shifted_right_sticky(uy.significand << F::guard, ux.exponent - uy.exponent);
    std::uint64_t m = ux.negative == uy.negative ? mx + my : mx - my;
    // An exact cancellation is +0; only two negative zeros sum to -0.
    if (m == 0) return ux.negative && uy.negative ? F::sign_bit : 0;
    return round_to<F>(ux.negative, ux.exponent - F::guard, m);
}

// A NaN operand passes unchanged but for its quiet bit, sign and all.
template <class F>
typename F::Word subtract(typename F::Word a, typename F::Word b) {
    if (is_nan<F>(a) || is_nan<F>(b)) return nan_of<F>(a, b);
    return add<F>(a, b ^ F::sign_bit);
}

struct Wide {
    std::uint64_t high;
    std::uint64_t low;
};

// The full product of two significands of at most 53 bits.
Wide product(std::uint64_t a, std::uint64_t b) {
    auto a0 = static_cast<std::uint32_t>(a), a1 = static_cast<std::uint32_t>(a >> 32);
    auto b0 = static_cast<std::uint32_t>(b), b1 = static_cast<std::uint32_t>(b >> 32);
    std::uint64_t low = static_cast<std::uint64_t>(a0) * b0;
    std::uint64_t middle = static_cast<std::uint64_t>(a1) * b0 + static_cast<std::uint64_t>(a0) * b1;
    std::uint64_t sum = low + (middle << 32);
    std::uint64_t high = static_cast<std::uint64_t>(a1) * b1 + (middle >> 32) + (sum < low);
    return {high, sum};
}

template <class F>
typename F::Word multiply(typename F::Word a, typename F::Word b) {
    using Word = typename F::Word;
    if (is_nan<F>(a) || is_nan<F>(b)) return nan_of<F>(a, b);
    Word sign = (a ^ b) & F::sign_bit;
    if (is_infinite<F>(a) || is_infinite<F>(b))
        return is_zero<F>(a) || is_zero<F>(b) ? F::default_nan : sign | F::infinity;
    if (is_zero<F>(a) || is_zero<F>(b)) return sign;
    Unpacked ua = unpack<F>(a), ub = unpack<F>(b);
    Wide p = product(ua.significand, ub.significand);
    // Down to 62 bits, what falls off kept as the lowest bit.
    int length = p.high != 0 ? 64 + bit_length(p.high) : bit_length(p.low);
    int shift = length > 62 ? length - 62 : 0;
    std::uint64_t m;
    if (shift == 0) {
        m = p.low;
    } else {
        std::uint64_t lost = p.low & ((std::uint64_t{1} << shift) - 1);
        m = (p.low >> shift) | (p.high << (64 - shift)) | (lost != 0);
    }
    return round_to<F>(sign != 0, ua.exponent + ub.exponent + shift, m);
}

template <class F>
typename F::Word divide(typename F::Word a, typename F::Word b) {
    using Word = typename F::Word;
    if (is_nan<F>(a) || is_nan<F>(b)) return nan_of<F>(a, b);
    Word sign = (a ^ b) & F::sign_bit;
    if (is_infinite<F>(a)) return is_infinite<F>(b) ? F::default_nan : sign | F::infinity;
    if (is_infinite<F>(b)) return sign;
    if (is_zero<F>(b)) return is_zero<F>(a) ? F::default_nan : sign | F::infinity;
    if (is_zero<F>(a)) return sign;
    Unpacked ua = normalized<F>(unpack<F>(a)), ub = normalized<F>(unpack<F>(b));
    // floor(a × 2^k / b) a bit at a time: k + 1 quotient bits, of which at
    // least three lie below the rounding place.
    constexpr int k = F::fraction_bits + 4;
    std::uint64_t r = ua.significand, q = 0;
    for (int i = 0; i <= k; ++i) {
        q <<= 1;
        if (r >= ub.significand) {
            r -= ub.significand;
            q |= 1;
        }
        r <<= 1;
    }
    std::uint64_t m = (q << 1) | (r != 0);
    return round_to<F>(sign != 0, ua.exponent - ub.exponent - k - 1, m);
}

template <class F>
Order compare(typename F::Word a, typename F::Word b) {
    if (is_nan<F>(a) || is_nan<F>(b)) return Order::unordered;
    if (a == b || (is_zero<F>(a) && is_zero<F>(b))) return Order::equal;
    bool a_negative = (a & F::sign_bit) != 0, b_negative = (b & F::sign_bit) != 0;
    if (a_negative != b_negative) return a_negative ? Order::less : Order::greater;
    // Of two of the same sign, the larger pattern is farther from zero.
    bool a_farther = (a & ~F::sign_bit) > (b & ~F::sign_bit);
    return a_farther != a_negative ? Order::greater : Order::less;
}

template <class F>
typename F::Word from_whole(bool negative, std::uint32_t magnitude) {
    return round_to<F>(negative, 0, magnitude);
}

template <class F>
typename F::Word from_signed(std::int32_t n) {
    std::uint32_t magnitude = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    return from_whole<F>(n < 0, magnitude);
}

constexpr std::int32_t out_of_range = INT32_MIN;

template <class F>
std::int32_t truncate(typename F::Word a) {
    if (is_nan<F>(a) || is_infinite<F>(a)) return out_of_range;
    Unpacked u = unpack<F>(a);
    std::uint64_t magnitude;
    if (u.exponent >= 0) {
        if (u.significand != 0 && bit_length(u.significand) + u.exponent > 31) return out_of_range;
        magnitude = u.significand << u.exponent;
    } else {
        magnitude = u.exponent <= -64 ? 0 : u.significand >> -u.exponent;
    }
    if (magnitude > INT32_MAX) return out_of_range;
    auto n = static_cast<std::int32_t>(magnitude);
    return u.negative ? -n : n;
}

// NaN payloads keep their top bits across the formats, as the hardware's
// conversions keep them.
constexpr int payload_shift = DoubleFormat::fraction_bits - SingleFormat::fraction_bits;

}  // namespace

Single add(Single a, Single b) { return {add<SingleFormat>(a.bits, b.bits)}; }
Single subtract(Single a, Single b) { return {subtract<SingleFormat>(a.bits, b.bits)}; }
Single multiply(Single a, Single b) { return {multiply<SingleFormat>(a.bits, b.bits)}; }
Single divide(Single a, Single b) { return {divide<SingleFormat>(a.bits, b.bits)}; }
Order compare(Single a, Single b) { return compare<SingleFormat>(a.bits, b.bits); }

Double add(Double a, Double b) { return {add<DoubleFormat>(a.bits, b.bits)}; }
Double subtract(Double a, Double b) { return {subtract<DoubleFormat>(a.bits, b.bits)}; }
Double multiply(Double a, Double b) { return {multiply<DoubleFormat>(a.bits, b.bits)}; }
Double divide(Double a, Double b) { return {divide<DoubleFormat>(a.bits, b.bits)}; }
Order compare(Double a, Double b) { return compare<DoubleFormat>(a.bits, b.bits); }

Single single_from(std::int32_t n) { return {from_signed<SingleFormat>(n)}; }
Double double_from(std::int32_t n) { return {from_signed<DoubleFormat>(n)}; }
Single single_from(std::uint32_t n) { return {from_whole<SingleFormat>(false, n)}; }
Double double_from(std::uint32_t n) { return {from_whole<DoubleFormat>(false, n)}; }
std::int32_t truncate(Single a) { return truncate<SingleFormat>(a.bits); }
std::int32_t truncate(Double a) { return truncate<DoubleFormat>(a.bits); }

Double widen(Single a) {
    std::uint64_t sign = static_cast<std::uint64_t>(a.bits & SingleFormat::sign_bit) << 32;
    if (is_nan<SingleFormat>(a.bits)) {
        std::uint64_t payload = static_cast<std::uint64_t>(a.bits & SingleFormat::fraction_mask)
                                << payload_shift;
        return {sign | DoubleFormat::infinity | DoubleFormat::quiet_bit | payload};
    }
    if (is_infinite<SingleFormat>(a.bits)) return {sign | DoubleFormat::infinity};
    Unpacked u = unpack<SingleFormat>(a.bits);
    return {round_to<DoubleFormat>(u.negative, u.exponent, u.significand)};
}

Single narrow(Double a) {
    auto sign = static_cast<std::uint32_t>((a.bits & DoubleFormat::sign_bit) >> 32);
    if (is_nan<DoubleFormat>(a.bits)) {
        auto payload = static_cast<std::uint32_t>((a.bits & DoubleFormat::fraction_mask) >> payload_shift);
        return {sign | SingleFormat::infinity | SingleFormat::quiet_bit | payload};
    }
    if (is_infinite<DoubleFormat>(a.bits)) return {sign | SingleFormat::infinity};
    Unpacked u = unpack<DoubleFormat>(a.bits);
    return {round_to<SingleFormat>(u.negative, u.exponent, u.significand)};
}

}  // namespace soft_float
