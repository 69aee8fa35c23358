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

// The statuses of a normal end: what was asked was done, or was not (no
// match, a command that failed after its own message). The failure report
// ends with 255.
constexpr std::uint8_t status_done = 0;
constexpr std::uint8_t status_not_done = 1;

// Closes every open channel, restores the system and ends with `status`.
[[noreturn]] void normal_end(std::uint8_t status = status_done);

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
