#include "dos/platform/keyboard.h"

#include "dos/runtime/far_memory.h"
#include "dos/runtime/interrupt.h"

namespace dos {

namespace {

// The BIOS marks a 101/102-key keyboard in bit 4 of its byte at 96h; only
// then do the enhanced functions (10h, 11h) exist and give the extra keys.
bool enhanced_keyboard() { return (peek8({bios_data, 0x96}) & 0x10) != 0; }

std::uint32_t function(std::uint8_t plain) {
    return static_cast<std::uint32_t>(enhanced_keyboard() ? plain + 0x10 : plain) << 8;
}

// A character code as itself; no character code (or the E0h and F0h of
// the keys an enhanced keyboard added) as a zero and the scan code; Ctrl-
// Break, which the BIOS stores as 0000h, thus as two zeros.
common::Key decode(std::uint32_t ax) {
    auto character = static_cast<std::uint8_t>(ax);
    auto scan = static_cast<std::uint8_t>(ax >> 8);
    if (character == 0 || character == 0xE0 || character == 0xF0) return common::Key::extended(scan);
    return common::Key::character(static_cast<char>(character));
}

}  // namespace

common::Key poll_bios_key() {
    if (bios_keyboard({.ax = function(0x01)}).zero) return common::Key{};
    return wait_bios_key();
}

common::Key wait_bios_key() { return decode(bios_keyboard({.ax = function(0x00)}).ax); }

}  // namespace dos
