// The controlling terminal as the stopwatch sees it: a PC keyboard, a text
// screen of 25 rows in the terminal's top-left corner, and the console
// device "con".
//
// The terminal is driven through terminfo's strings, not a curses window:
// the console device writes straight to the terminal, which a curses
// picture of the screen would not know about. So the cursor is tracked
// here, both where the program has put it and where the terminal's own
// cursor really stands, and moves are sent only when the two differ.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string>

#include "common/platform.h"
#include "host/terminal/key_decoder.h"

namespace host {

class Terminal {
public:
    // Opens /dev/tty, sets it raw, hides the cursor and arranges for
    // SIGTERM and SIGHUP to give the terminal back before the process ends.
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Puts back the modes and the cursor's look found at start.
    void restore();

    common::Key poll_key();
    common::Key wait_key();
    // Typed-ahead keys dropped, one key awaited, the rest dropped.
    void flush_and_wait();

    int columns();
    void clear_screen();
    void place_cursor(int row, int column);
    void show_cursor();
    void put_cell(int row, int column, char c);
    void scroll_up();

    // Someone else writes to the terminal next: our output goes first, and
    // the terminal's cursor is no longer where we think.
    void before_foreign_output();

    // The console device: /dev/tty, raw like the rest of the terminal.
    common::IoResult open_console_device();
    common::IoResult write_console_device(common::Handle h, const void* bytes, std::size_t count);

private:
    struct Position {
        int row = 0;  // 0: not known
        int column = 0;
        bool operator==(const Position&) const = default;
    };

    common::Key next_key(bool block);
    common::Key key_from_stdin();
    bool fill(int timeout_ms);
    [[noreturn]] void end_by_signal();

    void measure();
    void emit(const char* name);
    void emit_move(Position p);
    void flush();
    void show_where_the_cursor_is();
    void note_console_byte(char c);

    int tty_ = -1;
    int width_ = 80;
    int height_ = 25;
    bool keys_from_tty_ = false;
    bool tty_gone_ = false;
    bool raw_ = false;
    bool hid_cursor_ = false;
    termios saved_{};
    std::string out_;
    KeyDecoder decoder_;
    Position cursor_{1, 1};  // where the program has the cursor
    Position actual_;        // where the terminal's cursor stands
    int escape_delay_ms_;
};

}  // namespace host
