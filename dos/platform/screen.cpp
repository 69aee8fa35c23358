#include "dos/platform/screen.h"

#include "dos/runtime/far_memory.h"
#include "dos/runtime/interrupt.h"

namespace dos {

namespace {

constexpr std::uint8_t light_grey_on_black = 0x07;
constexpr std::uint16_t no_cursor = 0x2000;  // start line with bit 5 set
constexpr int last_scrolled_row = 24;        // row 25 stays
constexpr int layout_rows = 25;
constexpr std::uint16_t monochrome_mode = 7;

void set_cursor_shape(std::uint16_t shape) { bios_video({.ax = 0x0100, .cx = shape}); }

std::uint32_t page_register() { return std::uint32_t{shown_page()} << 8; }

// Rows `top` to `bottom` moved up by `lines`; 0 lines blanks them all.
void scroll(std::uint8_t lines, int top, int bottom, int columns) {
    std::uint32_t upper_left = static_cast<std::uint32_t>(top - 1) << 8;
    std::uint32_t lower_right =
        (static_cast<std::uint32_t>(bottom - 1) << 8) | static_cast<std::uint32_t>(columns - 1);
    bios_video({.ax = 0x0600u | lines,
                .bx = std::uint32_t{light_grey_on_black} << 8,
                .cx = upper_left,
                .dx = lower_right});
}

// EGA and VGA keep the number of the last row at 0040:0084 (43 or 50
// rows and more); the older adapters leave it 0, and have 25.
int rows_shown() {
    int last = peek8({bios_data, 0x84});
    return last >= layout_rows && last < 100 ? last + 1 : layout_rows;
}

}  // namespace

std::uint8_t shown_page() { return peek8({bios_data, 0x62}); }

int Screen::columns() { return peek16({bios_data, 0x4A}); }

std::uint16_t Screen::video_segment() {
    return peek8({bios_data, 0x49}) == monochrome_mode ? 0xB000 : 0xB800;
}

void Screen::take_over() {
    if (taken_) return;
    taken_ = true;
    saved_shape_ = static_cast<std::uint16_t>(bios_video({.ax = 0x0300, .bx = page_register()}).cx);
    set_cursor_shape(no_cursor);
}

// The rows below the layout that a taller text mode shows are blanked too,
// so that nothing of what stood there before shows under the stopwatch.
void Screen::clear() {
    take_over();
    int n = columns();
    scroll(0, 1, last_scrolled_row, n);
    for (int column = 1; column <= n; ++column) put_cell(layout_rows, column, ' ');
    if (int rows = rows_shown(); rows > layout_rows) scroll(0, layout_rows + 1, rows, n);
    place_cursor(1, 1);
}

void Screen::place_cursor(int row, int column) {
    take_over();
    std::uint32_t position =
        (static_cast<std::uint32_t>(row - 1) << 8) | static_cast<std::uint32_t>(column - 1);
    bios_video({.ax = 0x0200, .bx = page_register(), .dx = position});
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
    scroll(1, 1, last_scrolled_row, columns());
}

void Screen::restore() {
    if (taken_) set_cursor_shape(saved_shape_);
}

}  // namespace dos
