// What the start-up code found out about the program's memory.
#pragma once

#include <cstdint>

namespace dos {

// One past the highest byte of the stack: FFFEh in a whole segment, or the
// top of the memory block when the system gave less.
std::uint32_t stack_top();

}  // namespace dos
