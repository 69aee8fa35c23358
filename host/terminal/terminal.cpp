#include "host/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/errors.h"
#include "host/signals.h"
#include "host/terminal/controlling_terminal.h"
#include "host/terminal/terminal_modes.h"
#include "host/terminal/terminfo.h"

namespace host {

namespace {

constexpr int screen_rows = ScreenPicture::rows;
constexpr int screen_columns = ScreenPicture::columns;
constexpr int scroll_region_rows = 24;

}  // namespace

Terminal::Terminal() {
    tty_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    keys_from_tty_ = tty_ >= 0 && is_controlling_terminal(STDIN_FILENO);
    if (tty_ < 0) return;
    // Without cursor placement and clearing the screen cannot be shown:
    // the terminal is left as it is, and opening the console device fails.
    if (!terminfo::load(tty_) || !terminfo::string("cup") || !terminfo::string("clear")) return;
    if (tcgetattr(tty_, &saved_) != 0) return;
    taken_ = true;
    auto_margins_ = terminfo::flag("am");
    wrap_deferred_ = terminfo::flag("xenl");
    keys_ = std::make_unique<KeyReader>(tty_, terminal_modes::known_keys());
    note_signals(Noted::with_job_control);
    raw_modes_ = saved_;
    cfmakeraw(&raw_modes_);
    raw_modes_.c_cc[VMIN] = 1;
    raw_modes_.c_cc[VTIME] = 0;
    // Started in the background, this fails with SIGTTOU noted: the first
    // wait stops the process, and it is taken again once in front.
    raw_ = tcsetattr(tty_, TCSANOW, &raw_modes_) == 0;
    std::string as_found;
    terminal_modes::append_given_back(as_found);
    terminal_modes::append_cursor_shown(as_found);
    give_back_on_fault(tty_, saved_, as_found.c_str());
    measure();
    terminal_modes::append_taken(out_);
    emit("civis");
    hid_cursor_ = true;
    flush();
    drawn_ = false;  // modes and the cursor's look are no drawing
}

Terminal::~Terminal() {
    restore();
    if (tty_ >= 0) ::close(tty_);
}

// ---- keys ----

common::Key Terminal::poll_key() { return next_key(false); }

common::Key Terminal::wait_key() { return next_key(true); }

common::Key Terminal::next_key(bool wait) {
    show_where_the_cursor_is();
    if (!keys_from_tty_) return key_from_stdin();
    if (!keys_) return common::Key::input_ended();
    for (;;) {
        attend_to_signals();
        common::Key key;
        switch (keys_->read(wait, key)) {
        case KeyReader::Outcome::key:
            return key;
        case KeyReader::Outcome::none:
            return common::Key{};
        case KeyReader::Outcome::gone:
            return common::Key::input_ended();
        case KeyReader::Outcome::woken:
            break;
        }
    }
}

// Redirected input: one byte of it is one key, whatever it is.
common::Key Terminal::key_from_stdin() {
    for (;;) {
        attend_to_signals();
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) {
            drain_wakes();
            continue;
        }
        char c;
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1) return common::Key::character(c);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return common::Key::input_ended();
    }
}

void Terminal::flush_and_wait() {
    show_where_the_cursor_is();
    if (!keys_) return;
    keys_->discard();
    for (;;) {
        attend_to_signals();
        common::Key key;
        KeyReader::Outcome got = keys_->read(true, key);
        if (got == KeyReader::Outcome::key || got == KeyReader::Outcome::gone) break;
    }
    keys_->discard();
}

// ---- screen ----

void Terminal::measure() {
    winsize size{};
    if (tty_ >= 0 && ioctl(tty_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        width_ = size.ws_col;
        height_ = size.ws_row;
    } else {
        if (terminfo::number("cols") > 0) width_ = terminfo::number("cols");
        if (terminfo::number("lines") > 0) height_ = terminfo::number("lines");
    }
}

int Terminal::columns() {
    measure();
    return std::min(width_, screen_columns);
}

// A line end on the terminal's last row scrolls the whole terminal, where
// the PC's screen, with rows below, would not: a shorter terminal has one
// row fewer for the program.
int Terminal::rows() {
    measure();
    return height_ >= screen_rows ? screen_rows : height_ - 1;
}

void Terminal::clear_screen() {
    picture_.clear();
    emit("clear");
    cursor_ = actual_ = Position{1, 1};
}

void Terminal::place_cursor(int row, int column) { cursor_ = Position{row, column}; }

void Terminal::show_cursor() {
    cursor_shown_ = true;
    terminal_modes::append_cursor_shown(out_);
}

// The cells of the 80 by 25 screen that this terminal lacks are kept, not shown.
void Terminal::put_cell(int row, int column, char c) {
    picture_.put(row, column, c);
    if (row > height_ || column > width_) return;
    emit_move(Position{row, column});
    out_ += c;
    // In the last column the terminal may or may not have wrapped already.
    actual_ = column < width_ ? Position{row, column + 1} : Position{};
}

void Terminal::scroll_up() {
    picture_.scroll_up(scroll_region_rows);
    if (const char* region = terminfo::string("csr")) {
        terminfo::append(out_, region, 0, scroll_region_rows - 1);
        actual_ = Position{};
        emit_move(Position{scroll_region_rows, 1});
        out_ += '\n';
        terminfo::append(out_, region, 0, height_ - 1);
    } else {
        // Without a scroll region: take row 1 out, put a blank row 24 in.
        emit_move(Position{1, 1});
        emit("dl1");
        actual_ = Position{};
        emit_move(Position{scroll_region_rows, 1});
        emit("il1");
    }
    actual_ = Position{};
}

// ---- the console device, and standard output on this terminal ----

common::IoResult Terminal::open_console_device() {
    int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return common::IoResult::error(open_failure(errno));
    if (!taken_) {
        ::close(fd);
        return common::IoResult::error(common::Failure::device_unavailable);
    }
    console_device_ = fd;
    return common::IoResult::success(static_cast<std::size_t>(fd));
}

void Terminal::forget_console_device(int fd) {
    if (fd == console_device_) console_device_ = -1;
}

common::IoResult Terminal::write_at_cursor(int fd, const void* bytes, std::size_t count) {
    show_where_the_cursor_is();
    std::size_t done = 0;
    bool written = write_woken(fd, static_cast<const char*>(bytes), count, done);
    int error = errno;
    if (done > 0) drawn_ = true;
    for (std::size_t i = 0; i < done; ++i) note_byte_at_cursor(static_cast<const char*>(bytes)[i]);
    if (!written && done == 0) return common::IoResult::error(io_failure(error));
    return common::IoResult::success(done);
}

common::IoResult Terminal::write_elsewhere(int fd, const void* bytes, std::size_t count) {
    std::size_t done = 0;
    if (!write_woken(fd, static_cast<const char*>(bytes), count, done) && done == 0)
        return common::IoResult::error(io_failure(errno));
    return common::IoResult::success(done);
}

// The device has moved the terminal's cursor; the program's cursor goes
// with it, and the character stands in the picture. A character in the last
// column wraps as the terminal wraps it, so a longer text goes on at the
// start of the next row.
void Terminal::note_byte_at_cursor(char c) {
    if (cursor_.row == 0) return;  // nobody knows where it is
    unsigned char u = static_cast<unsigned char>(c);
    bool known = true;
    if (c == '\r') {
        cursor_.column = 1;
        cursor_.wrap_pending = false;
    } else if (c == '\n') {
        note_line_feed();
        cursor_.wrap_pending = false;
    } else if (u >= 32 && u != 127) {
        if (cursor_.wrap_pending) {
            note_line_feed();
            cursor_.column = 1;
            cursor_.wrap_pending = false;
        }
        picture_.put(cursor_.row, cursor_.column, c);
        if (cursor_.column < width_) {
            ++cursor_.column;
        } else if (auto_margins_) {
            if (wrap_deferred_) {
                cursor_.wrap_pending = true;
            } else {
                note_line_feed();
                cursor_.column = 1;
            }
        }
    } else {
        known = false;
    }
    actual_ = known ? cursor_ : Position{};
}

void Terminal::note_line_feed() {
    if (cursor_.row < height_)
        ++cursor_.row;
    else
        picture_.scroll_up(std::min(height_, screen_rows));
}

// ---- output ----

void Terminal::emit(const char* name) { terminfo::append(out_, terminfo::string(name)); }

// A wrap still pending cannot be moved to: the character in the last
// column is written again to bring it back.
void Terminal::emit_move(Position p) {
    if (p.row == 0 || p == actual_) return;
    terminfo::append(out_, terminfo::string("cup"), p.row - 1, p.column - 1);
    if (p.wrap_pending)
        out_ += p.row <= screen_rows && p.column <= screen_columns ? picture_.at(p.row, p.column) : ' ';
    actual_ = p;
}

void Terminal::show_where_the_cursor_is() {
    emit_move(cursor_);
    flush();
}

void Terminal::flush() {
    // Out of out_ first: a stop or an end met while waiting for room
    // starts out_ afresh.
    std::string bytes;
    bytes.swap(out_);
    std::size_t done = 0;
    // A terminal that is gone takes nothing more; what it missed no longer matters.
    if (tty_ >= 0) write_woken(tty_, bytes.data(), bytes.size(), done);
    if (done > 0) drawn_ = true;
}

// Waits for room as long as it takes, but an end or a stop signal is seen
// meanwhile. False, errno set, when the file takes no more.
bool Terminal::write_woken(int fd, const char* bytes, std::size_t count, std::size_t& done) {
    done = 0;
    while (done < count) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wake_fd(), POLLIN, 0}};
        int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno != EINTR) return false;
        if (ready < 0 || fds[1].revents) {
            if (fds[1].revents) drain_wakes();
            attend_to_urgent_signals();
            continue;
        }
        ssize_t n = ::write(fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        int error = n < 0 ? errno : EIO;
        // A closed pipe has noted SIGPIPE, which ends the run here.
        attend_to_urgent_signals();
        errno = error;
        return false;
    }
    return true;
}

}  // namespace host
