// The command interpreter on DOS: COMSPEC (or "\COMMAND.COM") started by
// EXEC with "/C" and one command line.
#pragma once

#include "common/platform.h"

namespace dos {

// The child's tail holds 127 bytes: "/C ", the line, and the CR that ends
// it, without which the interpreter would lose the line's last character.
constexpr std::size_t longest_interpreter_line = 127 - 3 - 1;

common::RunOutcome run_interpreter(common::Bytes line);

}  // namespace dos
