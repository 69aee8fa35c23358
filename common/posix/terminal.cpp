/*
 * Answers terminal requests without touching a device: screen calls return at once, polling gives
 * an empty key, and opening the console device fails.
 */
#include "terminal.h"

// Stand-in until the terminal driver lands: no screen, no keys.
namespace host {

Terminal::Terminal() = default;
Terminal::~Terminal() = default;
void Terminal::restore() {}
common::Key Terminal::poll_key() { return common::Key{}; }
// Reports the end of input, not an empty key, so a caller waiting for a key learns that none will
// come.
common::Key Terminal::wait_key() {
    common::Key k;
    k.end_of_input = true;
    return k;
}
int Terminal::columns() { return 80; }
void Terminal::clear_screen() {}
void Terminal::place_cursor(int, int) {}
void Terminal::show_cursor() {}
void Terminal::put_cell(int, int, char) {}
void Terminal::scroll_up() {}
common::IoResult Terminal::open_console_device() { return common::IoResult::error(common::Failure::file_not_found); }
common::IoResult Terminal::write_console_device(common::Handle, const void*, std::size_t) {
    return common::IoResult::error(common::Failure::device_io_error);
}

}  // namespace host
