#include "host/host_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "host/errors.h"
#include "host/interpreter/interpreter.h"
#include "host/signals.h"
#include "host/system_io.h"

namespace host {

namespace {

struct sigaction saved_interrupt;

// Untouched pages cost nothing, so the pool can be generous.
alignas(16) char text_pool[8u << 20];

void ignore_interrupt(int) {}

std::string join_arguments(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
}

// Until a byte can be read from the terminal, or an end signal has come.
void wait_for_input(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {end_signal_fd(), POLLIN, 0}};
    while (!end_signal() && ::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
}

// Reads one byte from the terminal without echo; whatever else is pending
// is dropped before and after. An end signal meanwhile gives the terminal
// back before the process ends by it.
void wait_for_one_key(int fd) {
    termios saved;
    if (tcgetattr(fd, &saved) != 0) return;
    watch_end_signals();
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    tcflush(fd, TCIFLUSH);
    wait_for_input(fd);
    if (!end_signal()) {
        char c;
        while (::read(fd, &c, 1) < 0 && errno == EINTR && !end_signal()) {
        }
        // A key that sends several bytes is taken whole.
        usleep(20000);
        tcflush(fd, TCIFLUSH);
    }
    tcsetattr(fd, TCSANOW, &saved);
    if (int signal = end_signal()) end_by(signal);
}

}  // namespace

HostPlatform::HostPlatform(int argc, char** argv, AtEnd at_end)
    : tail_(join_arguments(argc, argv)), drive_(Drive::from_environment()), at_end_(std::move(at_end)) {}

void HostPlatform::suspend_break() {
    struct sigaction quiet {};
    quiet.sa_handler = ignore_interrupt;
    sigemptyset(&quiet.sa_mask);
    sigaction(SIGINT, &quiet, &saved_interrupt);
}

bool HostPlatform::is_console(common::StdHandle h) {
    return isatty(h == common::StdHandle::input ? STDIN_FILENO : STDOUT_FILENO) == 1;
}

common::Memory HostPlatform::text_storage() { return {text_pool, sizeof text_pool}; }

void HostPlatform::end(std::uint8_t status) {
    if (terminal_) terminal_->restore();
    sigaction(SIGINT, &saved_interrupt, nullptr);
    if (at_end_) at_end_();
    _exit(status);
}

common::IoResult HostPlatform::open_read(const char* path) {
    int fd = open_regular_file(drive().resolve_file(path, working_directory()));
    if (fd < 0) return common::IoResult::error(open_failure(errno));
    return common::IoResult::success(static_cast<std::size_t>(fd));
}

common::IoResult HostPlatform::read(common::Handle h, void* buffer, std::size_t count) {
    for (;;) {
        ssize_t n = ::read(h, buffer, count);
        if (n >= 0) return common::IoResult::success(static_cast<std::size_t>(n));
        if (errno != EINTR) return common::IoResult::error(io_failure(errno));
    }
}

common::IoResult HostPlatform::open_console_device() { return terminal().open_console_device(); }

common::IoResult HostPlatform::write(common::Handle h, const void* bytes, std::size_t count) {
    return terminal().write_console_device(h, bytes, count);
}

void HostPlatform::close(common::Handle h) { ::close(h); }

common::RunOutcome HostPlatform::run_command(common::Bytes line) {
    std::string_view text(line.data, line.size);
    const Drive& on = drive();
    if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) return run_comspec(comspec, text);
    return run_builtin(text, on);
}

void HostPlatform::direct_output(char c) {
    if (terminal_) terminal_->before_foreign_output();
    while (::write(STDOUT_FILENO, &c, 1) < 0 && errno == EINTR) {
    }
}

void HostPlatform::flush_and_wait() {
    // The terminal already in use waits its own way, minding the end signals.
    if (terminal_) return terminal_->flush_and_wait();
    int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    wait_for_one_key(fd);
    ::close(fd);
}

common::ClockReading HostPlatform::system_time() {
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
            static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
            static_cast<std::uint8_t>(now.tv_usec / 10000)};
}

// Checked before the drive is first used, so before any command runs: with a
// root that cannot be entered, the rebuild's "cd\" would fail and its index
// be written over a file wherever the user stood.
const Drive& HostPlatform::drive() {
    if (!drive_checked_ && !drive_.root_can_be_entered()) common::fail(common::Failure::path_not_found);
    drive_checked_ = true;
    return drive_;
}

Terminal& HostPlatform::terminal() {
    if (!terminal_) terminal_ = std::make_unique<Terminal>();
    return *terminal_;
}

}  // namespace host
