// The number text worked out a second way, for checking the conversion:
// from the exact decimal expansion that the C library prints through
// double, with the rounding and notation rules applied to that string.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace reference {

// The number text of a finite value.
std::string number_text(float v);

// The bit patterns a property check runs through: whole binades, every
// power of ten with its neighbours, the subnormals, the extremes and random
// patterns. `every` > 1 takes only each every-th value of the whole
// binades and subnormals; `random` is how many random patterns.
struct Sample {
    std::uint32_t every = 1;
    std::uint32_t random = 0;
};
void for_each_value(const Sample& sample, const std::function<void(float)>& visit);

}  // namespace reference
