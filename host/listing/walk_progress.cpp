#include "host/listing/walk_progress.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/signals.h"
#include "host/system_io.h"

namespace host {

namespace {

using namespace std::chrono_literals;

constexpr auto delay = 500ms;
constexpr auto interval = 100ms;

// What the Ctrl-C handler touches; only one walk runs at a time.
static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs a lock-free flag");
std::atomic<bool> interrupted{false};
int wake_pipe[2] = {-1, -1};

void wake() {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(wake_pipe[1], &byte, 1);
}

void note_interrupt(int) {
    int saved = errno;
    interrupted = true;
    wake();
    errno = saved;
}

// Progress is for the person at the terminal; a failed write of it does
// not matter enough to report.
void write_to_stderr(const std::string& text) { write_all(STDERR_FILENO, text); }

}  // namespace

WalkProgress::WalkProgress(const std::atomic<std::size_t>& found, bool wanted) : found_(found) {
    if (!wanted || pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction note {};
    note.sa_handler = note_interrupt;
    sigemptyset(&note.sa_mask);
    // The walk's own system calls carry on; the display does what is needed.
    note.sa_flags = SA_RESTART;
    sigaction(SIGINT, &note, &saved_interrupt_);
    display_ = std::thread(&WalkProgress::show, this);
}

WalkProgress::~WalkProgress() {
    if (!display_.joinable()) return;
    ending_ = true;
    wake();
    display_.join();
    sigaction(SIGINT, &saved_interrupt_, nullptr);
    // A Ctrl-C just as the display ended is not lost: the count is gone.
    if (interrupted) end_by(SIGINT);
    close(wake_pipe[0]);
    close(wake_pipe[1]);
    wake_pipe[0] = wake_pipe[1] = -1;
}

void WalkProgress::show() {
    if (!stopped_within(delay)) {
        do draw();
        while (!stopped_within(interval));
        erase();
    }
    if (interrupted) end_by(SIGINT);
}

// Both flags are set before the wake-up is written, so a wake-up always
// finds one; an early return for any other reason only draws early.
bool WalkProgress::stopped_within(std::chrono::milliseconds time) const {
    pollfd woken{wake_pipe[0], POLLIN, 0};
    poll(&woken, 1, static_cast<int>(time.count()));
    return ending_ || interrupted;
}

void WalkProgress::draw() {
    std::string count = "\r" + std::to_string(found_.load(std::memory_order_relaxed)) + " directories";
    shown_width_ = count.size() - 1;
    write_to_stderr(count);
}

void WalkProgress::erase() { write_to_stderr("\r" + std::string(shown_width_, ' ') + "\r"); }

}  // namespace host
