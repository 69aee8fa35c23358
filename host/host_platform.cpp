/*
 * Carries out the platform interface with Linux system calls, its file handles being plain
 * descriptors. Opening a file and running a command both go through drive(), which tests the root
 * before handing the drive out. Screen and key work goes to a Terminal made on first need; code
 * that merely has to respect one tests terminal_ itself, so that it does not create it. A run
 * finishes in end(), which gives the terminal back before the process goes.
 */
#include "host/host_platform.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "common/frame.h"
#include "host/capitals.h"
#include "host/errors.h"
#include "host/help_and_version.h"
#include "host/interpreter/interpreter.h"
#include "host/signals.h"
#include "host/system_io.h"
#include "host/terminal/controlling_terminal.h"
#include "host/terminal/key_prompt.h"

namespace host {

namespace {

// Untouched pages cost nothing, so the pool can be generous.
alignas(16) char text_pool[8u << 20];

}  // namespace

HostPlatform::HostPlatform(int argc, char** argv, AtEnd at_end)
    : tail_(in_capitals(joined_arguments(argc, argv))),
      drive_(Drive::from_environment()),
      at_end_(std::move(at_end)),
      stdout_is_console_(is_controlling_terminal(STDOUT_FILENO)) {
    // Before any file of the program's own is opened.
    keep_standard_files_open();
}

void HostPlatform::suspend_break() { quiet_interrupt(); }

bool HostPlatform::is_console(common::StdHandle h) {
    // Output keeps the answer found at construction, while input is asked about anew on each call.
    return h == common::StdHandle::output ? stdout_is_console_ : is_controlling_terminal(STDIN_FILENO);
}

common::Memory HostPlatform::text_storage() { return {text_pool, sizeof text_pool}; }

void HostPlatform::end(std::uint8_t status) {
    // _exit runs no destructors, so the terminal has to be restored by hand.
    if (terminal_) terminal_->restore();
    // at_end_ runs whatever the status, but its failure changes only status_done; any other status
    // goes out as it was.
    if (at_end_ && !at_end_() && status == common::status_done) status = common::status_not_done;
    _exit(status);
}

common::IoResult HostPlatform::open_read(const char* path) {
    int fd = open_regular_file(drive().resolve_file(path, working_directory()));
    if (fd < 0) return common::IoResult::error(open_failure(errno));
    return common::IoResult::success(static_cast<std::size_t>(fd));
}

common::IoResult HostPlatform::read(common::Handle h, void* buffer, std::size_t count) {
    for (;;) {
        // End of file is a success with count 0, and a signal that interrupts the call before any
        // data came just repeats it.
        ssize_t n = ::read(h, buffer, count);
        if (n >= 0) return common::IoResult::success(static_cast<std::size_t>(n));
        if (errno != EINTR) return common::IoResult::error(io_failure(errno));
    }
}

common::IoResult HostPlatform::seek(common::Handle h, std::uint64_t offset) {
    if (lseek(h, static_cast<off_t>(offset), SEEK_SET) < 0) return common::IoResult::error(io_failure(errno));
    // The value is 0, not the new position.
    return common::IoResult::success(0);
}

common::IoResult HostPlatform::open_console_device() { return terminal().open_console_device(); }

// What reaches the terminal's screen is tracked; while the terminal is
// taken, a write that blocks still sees the end signals.
common::IoResult HostPlatform::write(common::Handle h, const void* bytes, std::size_t count) {
    if (terminal_ && terminal_->usable()) {
        if (terminal_->is_console_device(h) || (h == STDOUT_FILENO && stdout_is_console_))
            return terminal_->write_at_cursor(h, bytes, count);
        return terminal_->write_elsewhere(h, bytes, count);
    }
    for (;;) {
        ssize_t n = ::write(h, bytes, count);
        // A short write is a success too, with the smaller count.
        if (n >= 0) return common::IoResult::success(static_cast<std::size_t>(n));
        if (errno != EINTR) return common::IoResult::error(io_failure(errno));
    }
}

void HostPlatform::close(common::Handle h) {
    // Forgotten before the close, since the system may give the same number to the next file
    // opened.
    if (terminal_) terminal_->forget_console_device(h);
    ::close(h);
}

std::size_t HostPlatform::longest_command_line() {
    // Must choose as run_command does, or the limit would belong to the other interpreter.
    return comspec() ? longest_comspec_line() : longest_builtin_line();
}

common::RunOutcome HostPlatform::run_command(common::Bytes line) {
    std::string_view text(line.data, line.size);
    // Called ahead of the choice so that the root is tested for a comspec too, although only the
    // built-in interpreter is handed the drive.
    const Drive& on = drive();
    if (const char* named = comspec()) return run_comspec(named, text);
    return run_builtin(text, on);
}

void HostPlatform::direct_output(char c) { write(STDOUT_FILENO, &c, 1); }

void HostPlatform::flush_and_wait() {
    if (terminal_ && terminal_->usable()) return terminal_->flush_and_wait();
    wait_for_any_key();
}

common::ClockReading HostPlatform::system_time() {
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Hundredths come from microseconds: 987654 / 10000 gives 98. A leap second, 60, is reported
    // as 59.
    return {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
            static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
            static_cast<std::uint8_t>(now.tv_usec / 10000)};
}

// Checked before the drive is first used, so before any command runs: with a
// root that cannot be entered, the rebuild's "cd\" would fail and its index
// be written over a file wherever the user stood.
const Drive& HostPlatform::drive() {
    // Once passed, the test is not repeated for the rest of the run.
    if (!drive_checked_ && !drive_.root_can_be_entered()) common::fail(common::Failure::path_not_found);
    drive_checked_ = true;
    return drive_;
}

Terminal& HostPlatform::terminal() {
    if (!terminal_) terminal_ = std::make_unique<Terminal>();
    return *terminal_;
}

}  // namespace host
