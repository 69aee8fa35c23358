// What both programs take from the system through the frame: the command
// tail and the command interpreter.
#pragma once

#include "common/site.h"
#include "common/text.h"

namespace common {

// The text after the program name, up to the first CR or NUL, without its
// leading spaces, with a-z made capitals; trailing spaces stay.
Text command_tail();

// Hands one command line to the command interpreter and waits for it.
// Whether it went well, as far as the interpreter tells. A line longer
// than the platform's interpreter takes is never cut: it is "Illegal
// function call", and nothing runs.
bool run_command(const Text& line, Site site = Site::here());

}  // namespace common
