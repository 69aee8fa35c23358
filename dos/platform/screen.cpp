#include "dos/platform/screen.h"

#include "dos/runtime/far_memory.h"
#include "dos/runtime/interrupt.h"

namespace dos {

namespace {

constexpr std::uint8_t light_grey_on_black = 0x07;
constexpr std::uint16_t no_cursor = 0x2000;     // start line with bit 5 set
constexpr std::uint8_t last_scrolled_row = 23;  // row 24; row 25 stays
constexpr std::uint16_t monochrome_mode = 7;

void set_cursor_shape(std::uint16_t shape) { bios_video({.ax = 0x0100, .cx = shape}); }

void scroll(std::uint8_t lines, int columns) {
    std::uint32_t lower_right =
        (std::uint32_t{last_scrolled_row} << 8) | static_cast<std::uint32_t>(columns - 1);
    bios_video(
        {.ax = 0x0600u | lines, .bx = std::uint32_t{light_grey_on_black} << 8, .cx = 0, .dx = lower_right});
}

}  // namespace

int Screen::columns() { return peek16({bios_data, 0x4A}); }

std::uint16_t Screen::video_segment() {
    return peek8({bios_data, 0x49}) == monochrome_mode ? 0xB000 : 0xB800;
}

void Screen::take_over() {
    if (taken_) return;
    taken_ = true;
    saved_shape_ = static_cast<std::uint16_t>(bios_video({.ax = 0x0300, .bx = 0}).cx);
    set_cursor_shape(no_cursor);
}

void Screen::clear() {
    take_over();
    int n = columns();
    scroll(0, n);  // 0 lines: the whole window blanked
    for (int column = 1; column <= n; ++column) put_cell(25, column, ' ');
    place_cursor(1, 1);
}

void Screen::place_cursor(int row, int column) {
    take_over();
    std::uint32_t position =
        (static_cast<std::uint32_t>(row - 1) << 8) | static_cast<std::uint32_t>(column - 1);
    bios_video({.ax = 0x0200, .bx = 0, .dx = position});
}

void Screen::show_cursor() {
    take_over();
    set_cursor_shape(saved_shape_);
}

void Screen::put_cell(int row, int column, char c) {
    take_over();
    // From the start of the page on show, which the BIOS keeps at 4Eh.
    auto cell =
        static_cast<std::uint16_t>(peek16({bios_data, 0x4E}) + ((row - 1) * columns() + (column - 1)) * 2);
    poke16({video_segment(), cell},
           static_cast<std::uint16_t>((light_grey_on_black << 8) | static_cast<std::uint8_t>(c)));
}

void Screen::scroll_up() {
    take_over();
    scroll(1, columns());
}

void Screen::restore() {
    if (taken_) set_cursor_shape(saved_shape_);
}

}  // namespace dos
