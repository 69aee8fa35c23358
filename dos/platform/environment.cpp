/*
 * Finds the command interpreter's path by walking the environment strings with far reads and
 * copying the first COMSPEC= value over a fallback path set beforehand.
 */
#include "dos/platform/environment.h"

#include <cstdint>

#include "dos/runtime/far_memory.h"
#include "dos/runtime/interrupt.h"

namespace dos {

namespace {

// The environment is at most 32 KB: a scan never runs past it.
constexpr std::uint16_t environment_limit = 0x8000;

bool starts_with(FarAddress at, const char* name) {
    for (; *name; ++name, ++at.offset)
        if (peek8(at) != static_cast<std::uint8_t>(*name)) return false;
    return true;
}

// Cuts the value after 127 characters to leave room for the NUL; an empty value gives an empty
// path.
void copy_value(FarAddress from, Interpreter& to) {
    std::size_t n = 0;
    for (char c; n + 1 < sizeof to.text && (c = static_cast<char>(peek8(from))) != 0; ++from.offset)
        to.text[n++] = c;
    to.text[n] = 0;
}

}  // namespace

Interpreter interpreter_path() {
    constexpr char name[] = "COMSPEC=";
    Interpreter found{"\\COMMAND.COM"};
    FarAddress at{peek16({our_segment(), 0x2C}), 0};
    if (at.segment == 0) return found;
    while (at.offset < environment_limit && peek8(at) != 0) {
        if (starts_with(at, name)) {
            copy_value({at.segment, static_cast<std::uint16_t>(at.offset + sizeof name - 1)}, found);
            return found;
        }
        while (at.offset < environment_limit && peek8(at) != 0) ++at.offset;
        // Steps over the NUL: with "A=1" and "B=2", offset 3 becomes 4, and the second NUL, at 8,
        // ends the walk.
        ++at.offset;
    }
    return found;
}

}  // namespace dos
