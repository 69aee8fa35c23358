// Starting another program and waiting for its end (EXEC), with our memory
// block shrunk to the segment while it runs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

// A command tail as DOS passes it: a count, then the text. The child's
// prefix holds the count and 127 bytes; a CR ends the text when it fits.
struct CommandTail {
    unsigned char count = 0;
    char text[128] = {};
};

// `prefix` and then `size` bytes of `text`, cut where the area ends.
CommandTail command_tail(const char* prefix, const char* text, std::size_t size);

// Runs the program at `path` (NUL-ended); 0, or the DOS error of EXEC.
std::uint16_t start_program(const char* path, const CommandTail& tail);

}  // namespace dos
