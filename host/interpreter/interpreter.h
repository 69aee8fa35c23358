// Running a command line the way the programs expect a DOS command
// interpreter to: $COMSPEC when set, else our own built-in interpreter.
#pragma once

#include <string_view>

#include "common/platform.h"
#include "host/interpreter/drive.h"

namespace host {

// Runs "$COMSPEC /C line", the line as one argument, and waits for it.
common::RunOutcome run_comspec(const char* comspec, std::string_view line);

// Runs the line in the built-in interpreter, in a child process of its own,
// and waits for it. A "cd" in it moves this process too, so that it
// outlasts the run.
common::RunOutcome run_builtin(std::string_view line, const Drive& drive);

}  // namespace host
