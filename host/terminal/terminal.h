// The controlling terminal as the stopwatch sees it: a PC keyboard, a text
// screen of 25 rows in the terminal's top-left corner, and the console
// device "con".
//
// The terminal is driven through terminfo's strings, not a curses window:
// the console device writes straight to the terminal, which a curses
// picture of the screen would not know about. So the cursor is tracked
// here, both where the program has put it and where the terminal's own
// cursor really stands, and moves are sent only when the two differ; and
// the cells are kept, so that the screen is drawn again from them after a
// resize or a stop.
//
// While the terminal is taken, signals are noted (host/signals.h): each
// wait and each write here looks at them, gives the terminal back before
// the process ends or stops, and takes it again on continuing.
#pragma once

#include <termios.h>

#include <cstddef>
#include <memory>
#include <string>

#include "common/platform.h"
#include "host/terminal/key_reader.h"
#include "host/terminal/screen_picture.h"

namespace host {

class Terminal {
public:
    // Opens /dev/tty. When it can show the screen (usable()), sets it raw
    // and hides the cursor; otherwise leaves it as it is.
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // A controlling terminal whose terminfo entry places the cursor and
    // clears the screen.
    bool usable() const { return taken_; }

    // Puts back the modes and the cursor's look found at start.
    void restore();

    common::Key poll_key();
    common::Key wait_key();
    // Typed-ahead keys dropped, one key awaited, the rest dropped.
    void flush_and_wait();

    int columns();
    // The rows a line end does not scroll the terminal from, up to 25.
    int rows();
    void clear_screen();
    void place_cursor(int row, int column);
    void show_cursor();
    void put_cell(int row, int column, char c);
    void scroll_up();

    // The console device: /dev/tty, raw like the rest of the terminal.
    common::IoResult open_console_device();
    bool is_console_device(int fd) const { return fd >= 0 && fd == console_device_; }
    void forget_console_device(int fd);
    // Bytes shown at the terminal's cursor, by the console device or by
    // standard output when that is this terminal too.
    common::IoResult write_at_cursor(int fd, const void* bytes, std::size_t count);
    // Bytes to a file or device that is not this terminal.
    common::IoResult write_elsewhere(int fd, const void* bytes, std::size_t count);

    // Gives the terminal back and ends the process by the signal noted, if
    // one was; the same for a stop, after which the terminal is taken again.
    void attend_to_urgent_signals();

private:
    struct Position {
        int row = 0;  // 0: not known
        int column = 0;
        // In the last column with a character written there: the next one
        // goes to the start of the next row (terminfo's am and xenl).
        bool wrap_pending = false;
        bool operator==(const Position&) const = default;
    };

    common::Key next_key(bool wait);
    common::Key key_from_stdin();
    void attend_to_signals();
    [[noreturn]] void end_by_signal(int signal);
    void suspend(int signal);
    void take_again();
    void repaint();
    std::string give_back_bytes();
    void give_back_at_once();

    void measure();
    void emit(const char* name);
    void emit_move(Position p);
    void flush();
    bool write_woken(int fd, const char* bytes, std::size_t count, std::size_t& done);
    void show_where_the_cursor_is();
    void note_byte_at_cursor(char c);
    void note_line_feed();

    int tty_ = -1;
    int console_device_ = -1;
    int width_ = 80;
    int height_ = 25;
    bool keys_from_tty_ = false;
    bool taken_ = false;
    bool raw_ = false;
    bool hid_cursor_ = false;    // ours to show again at the end
    bool cursor_shown_ = false;  // as the program has it
    bool repaint_pending_ = false;
    bool modes_to_take_ = false;  // given back at a stop, taken with the repaint
    bool auto_margins_ = false;   // a character in the last column wraps (am)
    bool wrap_deferred_ = false;  // only when the next one comes (xenl)
    bool drawn_ = false;          // something of ours has reached the terminal's screen
    termios saved_{};
    termios raw_modes_{};
    std::string out_;
    std::unique_ptr<KeyReader> keys_;
    ScreenPicture picture_;
    Position cursor_{1, 1};  // where the program has the cursor
    Position actual_;        // where the terminal's cursor stands
};

}  // namespace host
