// Running a command line the way the programs expect a DOS command
// interpreter to: $COMSPEC when set, else our own built-in interpreter.
#pragma once

#include <string_view>

#include "common/platform.h"
#include "host/interpreter/drive.h"

namespace host {

// Runs "$COMSPEC /C line", the line as one argument, and waits for it.
common::RunOutcome run_comspec(const char* comspec, std::string_view line);

// Runs the line in the built-in interpreter and waits for it: a "cd" in
// this process, so that it outlasts the run, anything else in a child.
common::RunOutcome run_builtin(std::string_view line, const Drive& drive);

}  // namespace host
