// The commands the built-in interpreter knows: what wox hands it.
#pragma once

#include <string>
#include <string_view>

#include "command_line.h"
#include "drive.h"

namespace host {

// Runs one command in this process: output on standard output, messages on
// standard error. Returns the exit status, 0 when it went well.
int run_builtin_command(const CommandLine& command, const Drive& drive);

// The process's working directory, or "" when it has none.
std::string working_directory();

// All of the text, however many writes it takes.
void write_all(int fd, std::string_view text);

// A message the way the interpreter shows its own, on standard error.
void say_message(const char* text);

}  // namespace host
