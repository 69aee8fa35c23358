/*
 * Runs a thread that prints a shared counter until the destructor wakes and joins it. The counter
 * belongs to the caller and must outlive this object. A walk that ends within the first delay
 * leaves the terminal untouched.
 */
#include "walk_progress.h"

#include <unistd.h>

#include <chrono>
#include <string>

namespace host {

namespace {

using namespace std::chrono_literals;

constexpr auto delay = 500ms;
constexpr auto interval = 100ms;

// Progress is for the person at the terminal; it does not matter enough to
// report a failed write of it.
void write_to_stderr(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

WalkProgress::WalkProgress(const std::atomic<std::size_t>& found, bool wanted) : found_(found) {
    if (wanted) display_ = std::thread(&WalkProgress::show, this);
}

WalkProgress::~WalkProgress() {
    if (!display_.joinable()) return;
    {
        // The flag changes under the mutex so that the wake-up cannot fall between the thread's
        // check of it and its sleep.
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    ended_.notify_one();
    display_.join();
}

void WalkProgress::show() {
    std::unique_lock lock(mutex_);
    if (ended_.wait_for(lock, delay, [this] { return ending_; })) return;
    do {
        std::string count = "\r" + std::to_string(found_.load(std::memory_order_relaxed)) + " directories";
        // The carriage return takes no column: "\r12 directories" has 15 characters but covers 14
        // columns.
        shown_width_ = count.size() - 1;
        write_to_stderr(count);
    } while (!ended_.wait_for(lock, interval, [this] { return ending_; }));
    erase();
}

void WalkProgress::erase() { write_to_stderr("\r" + std::string(shown_width_, ' ') + "\r"); }

}  // namespace host
