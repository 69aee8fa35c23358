// The controlling terminal as the stopwatch sees it: a PC keyboard, a text
// screen of 25 rows, and the console device "con".
#pragma once

#include <cstddef>

#include "common/platform.h"

namespace host {

class Terminal {
public:
    Terminal();
    ~Terminal();

    // Puts back the modes and the cursor's look found at start.
    void restore();

    common::Key poll_key();
    common::Key wait_key();

    int columns();
    void clear_screen();
    void place_cursor(int row, int column);
    void show_cursor();
    void put_cell(int row, int column, char c);
    void scroll_up();

    // The console device: /dev/tty in raw mode. Returns the handle, or the
    // failure to report.
    common::IoResult open_console_device();
    common::IoResult write_console_device(common::Handle h, const void* bytes, std::size_t count);
};

}  // namespace host
