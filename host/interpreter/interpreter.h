// Running a command line the way the programs expect a DOS command
// interpreter to: $COMSPEC when set, else our own built-in interpreter.
#pragma once

#include <string_view>

#include "common/platform.h"
#include "host/interpreter/drive.h"

namespace host {

// The interpreter $COMSPEC names, or nothing for the built-in one.
const char* comspec();

// Runs "$COMSPEC /C line", the line as one argument, and waits for it.
common::RunOutcome run_comspec(const char* comspec, std::string_view line);
// As long as one argument of a program may be, and a text can be.
std::size_t longest_comspec_line();

// Runs the line in the built-in interpreter and waits for it: a "cd" in
// this process, so that it outlasts the run, anything else in a child.
common::RunOutcome run_builtin(std::string_view line, const Drive& drive);
// As long as a path the system takes: a CD's whole line fits in one.
std::size_t longest_builtin_line();

}  // namespace host
