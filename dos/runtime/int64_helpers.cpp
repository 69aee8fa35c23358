// The 64-bit operations g++ leaves to libgcc on 32-bit targets.
//
// Division is shift and subtract, one quotient bit at a time: slow, but
// only the rare 64-bit quotient needs it, and it cannot call itself by
// accident.
#include <cstdint>

#include "dos/runtime/faults.h"

namespace {

struct QuotientRemainder {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

QuotientRemainder divide(std::uint64_t n, std::uint64_t d) {
    QuotientRemainder r{0, 0};
    for (int bit = 63; bit >= 0; --bit) {
        r.remainder = (r.remainder << 1) | ((n >> bit) & 1);
        if (r.remainder >= d) {
            r.remainder -= d;
            r.quotient |= std::uint64_t{1} << bit;
        }
    }
    return r;
}

std::uint64_t magnitude(std::int64_t v) {
    return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

std::int64_t with_sign(std::uint64_t v, bool negative) {
    return static_cast<std::int64_t>(negative ? std::uint64_t{0} - v : v);
}

}  // namespace

extern "C" {

// A zero divisor ends the program as the processor's own division would.
std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) {
    if (d == 0) dos::fault(dos::Fault::divide_error);
    return divide(n, d).quotient;
}

std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) {
    if (d == 0) dos::fault(dos::Fault::divide_error);
    return divide(n, d).remainder;
}

std::int64_t __divdi3(std::int64_t n, std::int64_t d) {
    if (d == 0) dos::fault(dos::Fault::divide_error);
    return with_sign(divide(magnitude(n), magnitude(d)).quotient, (n < 0) != (d < 0));
}

std::int64_t __moddi3(std::int64_t n, std::int64_t d) {
    if (d == 0) dos::fault(dos::Fault::divide_error);
    return with_sign(divide(magnitude(n), magnitude(d)).remainder, n < 0);
}

// The first set bit of a word scanned eight bytes at a time.
int __ctzdi2(std::uint64_t v) {
    auto low = static_cast<std::uint32_t>(v);
    if (low != 0) return __builtin_ctz(low);
    return 32 + __builtin_ctz(static_cast<std::uint32_t>(v >> 32));
}

}  // extern "C"
