// The first eight significant digits of a number's exact decimal expansion.
//
// Every binary fraction has a finite decimal expansion, and the number text
// rounds by its eighth significant digit alone, so nothing past the eighth
// can matter: the digits are cut off there, never rounded. The work is exact
// integer arithmetic on the binary mantissa in 32-bit words, with no
// division wider than 32 bits, which the 16-bit build has no helper for.
#pragma once

#include <cstdint>

namespace common {

struct LeadingDigits {
    std::uint32_t digits;  // d1 ... d8, from 10,000,000 to 99,999,999
    int exponent;          // k: the number is 0.d1 ... d8 (more digits) × 10^k
};

// For a positive, finite number.
LeadingDigits leading_digits(float magnitude);

}  // namespace common
