// SCRDUMP.COM: writes the characters of the text screen, as video memory
// holds them, to the file named on its command line: 25 rows of 80, each
// ended by CR LF.
#include "common/frame.h"
#include "dos/runtime/far_memory.h"
#include "tests/dos/helpers/dos_file.h"

namespace {

void dump_main() {
    common::Bytes tail = common::platform().raw_command_tail();
    char path[128] = {};
    std::size_t n = 0;
    for (std::size_t i = 0; i < tail.size && n + 1 < sizeof path; ++i)
        if (tail.data[i] != ' ' && tail.data[i] != '\r') path[n++] = tail.data[i];
    std::uint32_t out = dos_test::open_for_append(path);
    if (out == 0) common::fail(common::Failure::path_file_access_error);
    for (std::uint16_t row = 0; row < 25; ++row) {
        char text[82];
        for (std::uint16_t column = 0; column < 80; ++column)
            text[column] =
                static_cast<char>(dos::peek8({0xB800, static_cast<std::uint16_t>((row * 80 + column) * 2)}));
        text[80] = '\r';
        text[81] = '\n';
        dos_test::write(out, text, sizeof text);
    }
    dos_test::close(out);
}

}  // namespace

namespace common {
const Program this_program = {"SCRDUMP ", dump_main};
}
