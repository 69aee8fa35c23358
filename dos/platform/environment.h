// The program's environment, a block of "NAME=value" strings in a segment
// of its own named by the program segment prefix.
#pragma once

namespace dos {

struct Interpreter {
    char text[128];  // a path, ended by NUL
};

// The value of "COMSPEC=", or "\COMMAND.COM" when there is none.
Interpreter interpreter_path();

}  // namespace dos
