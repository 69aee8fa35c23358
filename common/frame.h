// The frame every run shares: the start-up checks, the program's own
// statements, and the two ways out (a normal end, or the failure report).
#pragma once

#include <cstdint>

#include "common/platform.h"

namespace common {

struct Program {
    const char* module;  // the module name, eight characters
    void (*body)();      // the program's statements; returning is a normal end
    // Whether it starts other programs (the directory jumper does): only
    // such a program claims the memory it lends them at start-up.
    bool starts_programs = false;
};

// Runs the program on the platform and never comes back.
[[noreturn]] void run_program(Platform& on, const Program& program);

// Closes every open channel, restores the system and ends with status 0.
[[noreturn]] void normal_end();

// Whether start-up found standard output to be the console.
bool console_out();

// Channels: the numbered files a program keeps open until its end.
void open_channel(int number, Handle handle);
// Forgets a channel without closing it (its handle is gone already).
void drop_channel(int number);
Handle channel_handle(int number);

}  // namespace common

namespace common {
// Each program defines its module name and body under this name.
extern const Program this_program;
}  // namespace common
