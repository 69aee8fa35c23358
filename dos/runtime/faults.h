// Faults that no statement of the program can raise on purpose: each ends
// the program with a message instead of leaving the machine hung.
#pragma once

namespace dos {

enum class Fault { divide_error, invalid_opcode, pure_virtual_call };

[[noreturn]] void fault(Fault what);

}  // namespace dos
