// VIDEO.COM: leaves the screen as another program may have left it before
// the next one starts, every cell of it holding old text.
//   VIDEO PAGE1   video page 1 shown (the BIOS's function 05h)
//   VIDEO ROWS50  the 8x8 font loaded: 50 rows on VGA, 43 on EGA
//   VIDEO RESET   80x25 text, page 0, as DOS starts
#include "common/frame.h"
#include "dos/runtime/far_memory.h"
#include "dos/runtime/interrupt.h"

namespace {

constexpr std::uint16_t text_mode_80x25 = 0x0003;

bool is(common::Bytes tail, const char* word) {
    std::size_t i = 0;
    while (i < tail.size && tail.data[i] == ' ') ++i;
    for (; *word; ++word, ++i)
        if (i >= tail.size || tail.data[i] != *word) return false;
    return true;
}

// "old" in every cell of the page on show, light grey on black.
void fill_with_old_text() {
    int rows = dos::peek8({dos::bios_data, 0x84}) + 1;
    if (rows < 25) rows = 25;
    std::uint16_t start = dos::peek16({dos::bios_data, 0x4E});
    for (int cell = 0; cell < rows * 80; ++cell) {
        char c = "old "[cell % 4];
        dos::poke16({0xB800, static_cast<std::uint16_t>(start + cell * 2)},
                    static_cast<std::uint16_t>(0x0700 | static_cast<std::uint8_t>(c)));
    }
}

void video_main() {
    common::Bytes tail = common::platform().raw_command_tail();
    dos::bios_video({.ax = text_mode_80x25});
    if (is(tail, "RESET")) return;
    if (is(tail, "PAGE1")) dos::bios_video({.ax = 0x0501});
    if (is(tail, "ROWS50")) dos::bios_video({.ax = 0x1112, .bx = 0});
    fill_with_old_text();
}

}  // namespace

namespace common {
const Program this_program = {"VIDEO   ", video_main};
}
