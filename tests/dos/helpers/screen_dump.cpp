// SCRDUMP.COM: writes the characters of the text screen, as video memory
// holds them on the page on show, to the file named on its command line:
// every row the adapter shows (25, or 43 or 50 on EGA and VGA) of 80, each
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
    std::uint16_t page = dos::peek16({dos::bios_data, 0x4E});
    int last = dos::peek8({dos::bios_data, 0x84});
    int rows = last >= 25 ? last + 1 : 25;
    for (int row = 0; row < rows; ++row) {
        char text[82];
        for (int column = 0; column < 80; ++column)
            text[column] = static_cast<char>(
                dos::peek8({0xB800, static_cast<std::uint16_t>(page + (row * 80 + column) * 2)}));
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
