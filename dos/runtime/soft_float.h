// IEEE 754 single and double precision in integer arithmetic, for DOS
// machines without a coprocessor. Every result is rounded to nearest, ties
// to even, exactly as the hardware rounds; NaNs follow the SSE rules (the
// first NaN operand, made quiet; an invalid operation gives the default
// NaN), so the host's own processor can check every bit.
#pragma once

#include <cstdint>

namespace soft_float {

struct Single {
    std::uint32_t bits;
};

struct Double {
    std::uint64_t bits;
};

enum class Order { less, equal, greater, unordered };

Single add(Single a, Single b);
Single subtract(Single a, Single b);
Single multiply(Single a, Single b);
Single divide(Single a, Single b);
Order compare(Single a, Single b);

Double add(Double a, Double b);
Double subtract(Double a, Double b);
Double multiply(Double a, Double b);
Double divide(Double a, Double b);
Order compare(Double a, Double b);

Single single_from(std::int32_t n);
Double double_from(std::int32_t n);
Single single_from(std::uint32_t n);
Double double_from(std::uint32_t n);
// Toward zero; NaN and values out of range give INT32_MIN, as the
// processor's own conversion does.
std::int32_t truncate(Single a);
std::int32_t truncate(Double a);

Double widen(Single a);
Single narrow(Double a);

}  // namespace soft_float
