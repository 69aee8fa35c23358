// What the start-up code found out about the program's memory.
#pragma once

#include <cstdint>

namespace dos {

// One past the highest byte of the stack, as DOS set it: the top of the
// segment, or lower when the system had less memory to give.
std::uint32_t stack_top();

}  // namespace dos
