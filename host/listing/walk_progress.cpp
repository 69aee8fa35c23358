#include "host/listing/walk_progress.h"

#include <poll.h>
#include <unistd.h>

#include <string>

#include "host/signals.h"
#include "host/system_io.h"

namespace host {

namespace {

using namespace std::chrono_literals;

constexpr auto delay = 500ms;
constexpr auto interval = 100ms;

// Progress is for the person at the terminal; a failed write of it does
// not matter enough to report.
void write_to_stderr(const std::string& text) { write_all(STDERR_FILENO, text); }

}  // namespace

WalkProgress::WalkProgress(const std::atomic<std::size_t>& found, bool wanted) : found_(found) {
    if (!wanted) return;
    // Ctrl-C and the other end signals are noted while a count may show.
    note_signals(Noted::end_signals);
    if (wake_fd() < 0) return;
    display_ = std::thread(&WalkProgress::show, this);
}

WalkProgress::~WalkProgress() {
    if (!display_.joinable()) return;
    ending_ = true;
    wake_waiters();
    display_.join();
    forget_signals();
    // A Ctrl-C just as the display ended is not lost: the count is gone.
    if (int signal = end_signal()) end_by(signal);
}

void WalkProgress::show() {
    if (!stopped_within(delay)) {
        do draw();
        while (!stopped_within(interval));
        erase();
    }
    if (int signal = end_signal()) end_by(signal);
}

// Both flags are set before the wake-up is written, so a wake-up always
// finds one; an early return for any other reason only draws early.
bool WalkProgress::stopped_within(std::chrono::milliseconds time) const {
    pollfd woken{wake_fd(), POLLIN, 0};
    poll(&woken, 1, static_cast<int>(time.count()));
    return ending_ || end_signal();
}

void WalkProgress::draw() {
    // Appended to, not prefixed: GCC 12 takes a literal put before a
    // temporary string for an overlapping copy (a false -Wrestrict).
    std::string count = "\r";
    count += std::to_string(found_.load(std::memory_order_relaxed));
    count += " directories";
    shown_width_ = count.size() - 1;
    write_to_stderr(count);
}

void WalkProgress::erase() {
    std::string blank = "\r";
    blank.append(shown_width_, ' ') += '\r';
    write_to_stderr(blank);
}

}  // namespace host
