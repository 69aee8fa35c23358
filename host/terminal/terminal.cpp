#include "host/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/errors.h"
#include "host/signals.h"
#include "host/terminal/terminfo.h"

namespace host {

namespace {

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
constexpr int scroll_region_rows = 24;
// Long enough for the rest of a key's sequence to arrive, short enough
// that a lone Escape answers at once.
constexpr int default_escape_delay_ms = 50;

int escape_delay_from_environment() {
    const char* text = std::getenv("ESCDELAY");
    if (!text || !*text) return default_escape_delay_ms;
    char* end = nullptr;
    long ms = std::strtol(text, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 10000) return default_escape_delay_ms;
    return static_cast<int>(ms);
}

}  // namespace

Terminal::Terminal() : escape_delay_ms_(escape_delay_from_environment()) {
    tty_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    keys_from_tty_ = tty_ >= 0 && isatty(STDIN_FILENO) == 1;
    if (tty_ < 0) return;
    terminfo::load(tty_);
    watch_end_signals();
    if (tcgetattr(tty_, &saved_) == 0) {
        termios raw = saved_;
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        raw_ = tcsetattr(tty_, TCSADRAIN, &raw) == 0;
    }
    measure();
    emit("civis");
    hid_cursor_ = true;
    flush();
}

Terminal::~Terminal() {
    restore();
    if (tty_ >= 0) ::close(tty_);
}

void Terminal::restore() {
    if (tty_ < 0) return;
    show_where_the_cursor_is();
    if (hid_cursor_) emit("cnorm");
    hid_cursor_ = false;
    flush();
    if (raw_) tcsetattr(tty_, TCSADRAIN, &saved_);
    raw_ = false;
}

// ---- keys ----

common::Key Terminal::poll_key() { return next_key(false); }

common::Key Terminal::wait_key() { return next_key(true); }

common::Key Terminal::next_key(bool block) {
    show_where_the_cursor_is();
    if (!keys_from_tty_) return key_from_stdin();
    for (;;) {
        if (end_signal()) end_by_signal();
        if (auto k = decoder_.next(false)) return *k;
        if (tty_gone_) return common::Key::input_ended();
        bool escape_pending = decoder_.incomplete();
        if (fill(escape_pending ? escape_delay_ms_ : block ? -1 : 0)) continue;
        if (end_signal() || tty_gone_) continue;
        if (escape_pending) {
            if (auto k = decoder_.next(true)) return *k;
        } else if (!block) {
            return common::Key{};
        }
    }
}

// Redirected input: one byte of it is one key, whatever it is.
common::Key Terminal::key_from_stdin() {
    for (;;) {
        if (end_signal()) end_by_signal();
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {end_signal_fd(), POLLIN, 0}};
        if (::poll(fds, end_signal_fd() >= 0 ? 2 : 1, -1) < 0 && errno == EINTR) continue;
        if (fds[1].revents) continue;
        char c;
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1) return common::Key::character(c);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return common::Key::input_ended();
    }
}

// Waits up to timeout_ms (-1: for ever) for bytes from the terminal; true
// when some came. False also when a signal woke the wait or the terminal
// went away, which the caller looks at.
bool Terminal::fill(int timeout_ms) {
    pollfd fds[2] = {{tty_, POLLIN, 0}, {end_signal_fd(), POLLIN, 0}};
    if (::poll(fds, 2, timeout_ms) <= 0) return false;
    if (fds[1].revents) return false;
    if (fds[0].revents & POLLIN) {
        char bytes[256];
        ssize_t n = ::read(tty_, bytes, sizeof bytes);
        if (n > 0) {
            decoder_.feed(bytes, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    }
    // End of file, an error or a hang-up: nobody will type here again.
    tty_gone_ = true;
    return false;
}

void Terminal::flush_and_wait() {
    show_where_the_cursor_is();
    if (tty_ < 0) return;
    tcflush(tty_, TCIFLUSH);
    decoder_.discard();
    while (!fill(-1)) {
        if (end_signal()) end_by_signal();
        if (tty_gone_) return;
    }
    // A key that sends several bytes is taken whole.
    while (fill(escape_delay_ms_)) {
    }
    tcflush(tty_, TCIFLUSH);
    decoder_.discard();
}

void Terminal::end_by_signal() {
    int signal = end_signal();
    restore();
    end_by(signal);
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
    return width_ < screen_columns ? width_ : screen_columns;
}

void Terminal::clear_screen() {
    emit("clear");
    cursor_ = actual_ = Position{1, 1};
}

void Terminal::place_cursor(int row, int column) { cursor_ = Position{row, column}; }

void Terminal::show_cursor() { emit("cnorm"); }

// The cells of the 80 by 25 screen that this terminal lacks are not shown.
void Terminal::put_cell(int row, int column, char c) {
    if (row > height_ || column > width_) return;
    emit_move(Position{row, column});
    out_ += c;
    // In the last column the terminal may or may not have wrapped already.
    actual_ = column < width_ ? Position{row, column + 1} : Position{};
}

void Terminal::scroll_up() {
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

// From now on neither we nor the terminal know where its cursor is, until
// the program places it again.
void Terminal::before_foreign_output() {
    show_where_the_cursor_is();
    cursor_ = actual_ = Position{};
}

// ---- the console device ----

common::IoResult Terminal::open_console_device() {
    int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return common::IoResult::error(open_failure(errno));
    return common::IoResult::success(static_cast<std::size_t>(fd));
}

common::IoResult Terminal::write_console_device(common::Handle h, const void* bytes, std::size_t count) {
    show_where_the_cursor_is();
    ssize_t n;
    do {
        n = ::write(h, bytes, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return common::IoResult::error(io_failure(errno));
    const char* b = static_cast<const char*>(bytes);
    for (ssize_t i = 0; i < n; ++i) note_console_byte(b[i]);
    return common::IoResult::success(static_cast<std::size_t>(n));
}

// The device has moved the terminal's cursor; the program's cursor goes
// with it.
void Terminal::note_console_byte(char c) {
    if (cursor_.row == 0) return;  // nobody knows where it is
    unsigned char u = static_cast<unsigned char>(c);
    bool known = true;
    if (c == '\r') {
        cursor_.column = 1;
    } else if (c == '\n') {
        if (cursor_.row < height_) ++cursor_.row;
    } else if (u >= 32 && u != 127) {
        if (cursor_.column < width_)
            ++cursor_.column;
        else
            known = false;
    } else {
        known = false;
    }
    actual_ = known ? cursor_ : Position{};
}

// ---- output ----

void Terminal::emit(const char* name) { terminfo::append(out_, terminfo::string(name)); }

void Terminal::emit_move(Position p) {
    if (p.row == 0 || p == actual_) return;
    terminfo::append(out_, terminfo::string("cup"), p.row - 1, p.column - 1);
    actual_ = p;
}

void Terminal::show_where_the_cursor_is() {
    emit_move(cursor_);
    flush();
}

void Terminal::flush() {
    std::size_t done = 0;
    while (done < out_.size() && tty_ >= 0) {
        ssize_t n = ::write(tty_, out_.data() + done, out_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the terminal is gone; what it missed no longer matters
        done += static_cast<std::size_t>(n);
    }
    out_.clear();
}

}  // namespace host
