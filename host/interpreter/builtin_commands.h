// The commands the built-in interpreter knows: what wox hands it.
#pragma once

#include "host/interpreter/command_line.h"
#include "host/interpreter/drive.h"

namespace host {

// Runs one command in this process: output on standard output, messages on
// standard error. Returns the exit status, 0 when it went well. A TREE
// writes the record of the directories it read into `record_fd` (none when
// -1), for the process that runs it to keep once the listing is kept.
int run_builtin_command(const CommandLine& command, const Drive& drive, int record_fd = -1);

// A message the way the interpreter shows its own, on standard error.
void say_message(const char* text);

}  // namespace host
