// Giving the terminal back and taking it again: at the end, at an end or
// a stop signal, on continuing; and the repaint after a continue or a resize.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/signals.h"
#include "host/terminal/terminal.h"
#include "host/terminal/terminal_modes.h"
#include "host/terminal/terminfo.h"

namespace host {

namespace {

constexpr int screen_rows = ScreenPicture::rows;
constexpr int screen_columns = ScreenPicture::columns;

// How long an ending gives a stuck terminal to take the last bytes.
constexpr int give_back_wait_ms = 200;

// As much as the terminal takes within a short while, and no more.
void write_briefly(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        pollfd out{fd, POLLOUT, 0};
        if (n == 0 || errno != EAGAIN || ::poll(&out, 1, give_back_wait_ms) <= 0) return;
    }
}

}  // namespace

void Terminal::restore() {
    if (!taken_) return;
    show_where_the_cursor_is();
    out_ += give_back_bytes();
    flush();
    give_back_on_fault(-1, saved_, nullptr);
    if (raw_) set_modes_even_from_background(tty_, saved_);
    raw_ = hid_cursor_ = taken_ = false;
}

void Terminal::attend_to_urgent_signals() {
    if (int signal = end_signal()) {
        if (taken_) end_by_signal(signal);
        end_by(signal);
    }
    while (int signal = take_stop()) {
        if (taken_)
            suspend(signal);
        else
            stop_by(signal);
    }
}

// At a point where the screen may be drawn: the urgent ones, then a
// continue or a resize, after which the terminal shows what it should.
void Terminal::attend_to_signals() {
    attend_to_urgent_signals();
    bool continued = take_continued();
    bool resized = take_resized();
    if (!taken_) return;
    if (continued) take_again();
    if (continued || resized || repaint_pending_) repaint();
}

void Terminal::end_by_signal(int signal) {
    give_back_at_once();
    end_by(signal);
}

void Terminal::suspend(int signal) {
    give_back_at_once();
    stop_by(signal);
    take_again();
}

// Continued in the background, the terminal is not ours to take: stop
// again until brought to the front (an orphaned process, which no stop
// stops, goes on).
void Terminal::take_again() {
    if (tcgetpgrp(tty_) != getpgrp()) stop_by(SIGTTIN);
    raw_ = tcsetattr(tty_, TCSANOW, &raw_modes_) == 0;
    modes_to_take_ = repaint_pending_ = true;
}

// The cursor on a fresh line below what the program drew, its look as
// found: the shell writes next. A screen never drawn on is the shell's
// still, its cursor where the shell left it.
std::string Terminal::give_back_bytes() {
    std::string bytes;
    if (drawn_) {
        measure();
        int below_cursor = cursor_.column == 1 ? cursor_.row : cursor_.row + 1;
        int fresh = std::max(picture_.last_row() + 1, below_cursor);
        if (fresh <= height_) {
            terminfo::append(bytes, terminfo::string("cup"), fresh - 1, 0);
        } else {
            terminfo::append(bytes, terminfo::string("cup"), height_ - 1, 0);
            bytes += '\n';
        }
    }
    terminal_modes::append_given_back(bytes);
    if (hid_cursor_) terminal_modes::append_cursor_shown(bytes);
    return bytes;
}

// Without waiting on a terminal that takes nothing: the process is going.
void Terminal::give_back_at_once() {
    out_.clear();
    write_briefly(tty_, give_back_bytes());
    actual_ = Position{};
    if (raw_) set_modes_even_from_background(tty_, saved_);
    raw_ = false;
}

// The whole 80x25 area drawn again from the picture, the cursor where it was.
void Terminal::repaint() {
    repaint_pending_ = false;
    measure();
    out_.clear();
    if (modes_to_take_) terminal_modes::append_taken(out_);
    modes_to_take_ = false;
    emit("clear");
    actual_ = Position{1, 1};
    int rows_shown = std::min(height_, screen_rows);
    int columns_shown = std::min(width_, screen_columns);
    for (int row = 1; row <= rows_shown; ++row) {
        int end = std::min(picture_.row_end(row), columns_shown);
        if (end == 0) continue;
        emit_move(Position{row, 1});
        for (int column = 1; column <= end; ++column) out_ += picture_.at(row, column);
        actual_ = end < width_ ? Position{row, end + 1} : Position{};
    }
    if (cursor_shown_)
        terminal_modes::append_cursor_shown(out_);
    else
        emit("civis");
    show_where_the_cursor_is();
}

}  // namespace host
