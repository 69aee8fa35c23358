// The few terminfo calls the terminal needs, kept apart: <term.h> defines
// a macro for every capability name ("columns", "clear_screen", ...).
#pragma once

#include <string>

namespace host::terminfo {

// Loads the description of $TERM for the terminal on fd; false without one.
bool load(int fd);

// A string capability, or null when the terminal has none.
const char* string(const char* name);

// A numeric capability, or -1.
int number(const char* name);

// A boolean capability; false when the terminal lacks it.
bool flag(const char* name);

// Appends the sequence, its parameters filled in, padding done.
void append(std::string& out, const char* sequence);
void append(std::string& out, const char* sequence, int p1, int p2);

}  // namespace host::terminfo
