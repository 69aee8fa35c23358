// What the test utilities that start a program share: the words of their
// own command tail, and the child's exit status written down.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/platform.h"
#include "dos/platform/program_start.h"
#include "dos/runtime/interrupt.h"
#include "tests/dos/helpers/dos_file.h"

namespace dos_test {

// One word of the tail, NUL-ended, and where the tail goes on after it.
struct Word {
    char text[80] = {};
    std::size_t end = 0;
};

inline Word word_at(common::Bytes tail, std::size_t from) {
    Word w;
    std::size_t i = from;
    while (i < tail.size && tail.data[i] == ' ') ++i;
    std::size_t n = 0;
    for (; i < tail.size && tail.data[i] != ' ' && tail.data[i] != '\r'; ++i)
        if (n + 1 < sizeof w.text) w.text[n++] = tail.data[i];
    w.end = i;
    return w;
}

inline std::uint32_t number(const char* text) {
    std::uint32_t n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) n = n * 10 + static_cast<std::uint32_t>(*text - '0');
    return n;
}

// The child's exit status (function 4Dh), or "EXEC" and the DOS error
// when it could not be started, as one line appended to `file`.
inline void record_outcome(const char* file, std::uint16_t exec_error) {
    char line[16];
    std::size_t n = 0;
    std::uint32_t value = exec_error;
    if (exec_error != 0) {
        for (const char* p = "EXEC "; *p; ++p) line[n++] = *p;
    } else {
        value = dos::dos_service({.ax = 0x4D00}).al();
    }
    char digits[5];
    std::size_t d = 0;
    do digits[d++] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    while (d > 0) line[n++] = digits[--d];
    line[n++] = '\r';
    line[n++] = '\n';
    std::uint32_t out = open_for_append(file);
    if (out == 0) common::fail(common::Failure::path_file_access_error);
    write(out, line, n);
    close(out);
}

}  // namespace dos_test
