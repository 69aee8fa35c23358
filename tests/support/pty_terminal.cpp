#include "tests/support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace e2e {

namespace {

// libvterm hands back as `user` the pointer registered with the callbacks, here the PtyTerminal.
int on_termprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<PtyTerminal*>(user)->note_visibility(value->boolean);
    return 1;
}

// Writes into a pipe until it takes no more.
void fill(int fd) {
    // Without O_NONBLOCK the last write would hang instead of failing when the pipe is full.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    // The flag belongs to the open pipe, not to this descriptor, so the program would inherit it
    // and get an error where it is meant to block.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

// The stand-in shell's fg, asked for by SIGUSR1.
int front_terminal = -1;
// Globals, because a signal handler gets no argument of its own.
pid_t front_job = -1;

// The terminal is handed over before SIGCONT, or the job could touch it while still in the
// background and be stopped again. The negative pid addresses the whole process group.
void to_front(int) {
    tcsetpgrp(front_terminal, front_job);
    kill(-front_job, SIGCONT);
}

void report(int fd, int value) {
    while (::write(fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

// Runs in the forked job and leaves by execv or _exit, which skips the exit handlers and stdio
// buffers copied from the test. Status 126 means a redirection failed, 127 that the program could
// not be started.
[[noreturn]] void start_child(const Launch& launch) {
    // The signals that dump core are sent on purpose here.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (!launch.stdin_file.empty()) {
        int fd = ::open(launch.stdin_file.c_str(), O_RDONLY);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) _exit(126);
    }
    if (!launch.stdout_file.empty()) {
        int fd = ::open(launch.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
    }
    // Comes after the redirections, so a descriptor listed here ends up closed even if a file was
    // put on it.
    for (int fd : launch.closed) ::close(fd);
    setenv("TERM", "xterm", 1);
    // putenv keeps the pointer rather than a copy; the strings in launch live until execv replaces
    // the process.
    for (const std::string& e : launch.env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : launch.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

}  // namespace

PtyTerminal::PtyTerminal(const Launch& launch) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(launch.rows);
    size.ws_col = static_cast<unsigned short>(launch.columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
    tcgetattr(slave_, &original_);
    // The program gets the terminal through the dup2 copies on 0 to 2, which do not carry this
    // flag; the originals close at execv.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);

    vt_ = vterm_new(launch.rows, launch.columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm keeps the address of this struct, so it must outlive the constructor.
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = on_termprop;
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
    visibility_.clear();  // the reset's own

    start(launch);
}

// The stand-in shell: a session on the pseudo-terminal, the program its
// job in front; it passes the program's pid and then every change of its
// state on to the test.
void PtyTerminal::start(const Launch& launch) {
    int blocked[2] = {-1, -1};
    if (launch.stdout_blocked) {
        if (pipe2(blocked, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        fill(blocked[1]);
        // The read end stays open in the test; with no reader left, a write would fail with
        // SIGPIPE instead of blocking.
        blocked_reader_ = blocked[0];
    }
    int other_slave = -1;
    if (launch.stdout_terminal) {
        if (openpty(&other_master_, &other_slave, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        fcntl(other_master_, F_SETFD, FD_CLOEXEC);
        fcntl(other_slave, F_SETFD, FD_CLOEXEC);
    }
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    shell_ = fork();
    if (shell_ < 0) throw std::runtime_error("fork");
    if (shell_ == 0) {
        // Only the test holds the terminal's other end, so closing it hangs up.
        ::close(master_);
        if (blocked_reader_ >= 0) ::close(blocked_reader_);
        if (other_master_ >= 0) ::close(other_master_);
        // Only a session leader without a terminal can take one as its controlling terminal, so
        // this precedes TIOCSCTTY.
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        pid_t job = fork();
        if (job == 0) {
            // Done here and again by the shell, so the group exists whichever of the two runs
            // first.
            setpgid(0, 0);
            sigset_t quiet, saved;
            sigemptyset(&quiet);
            // The job is not yet the foreground group, and tcsetpgrp from the background would
            // stop it with SIGTTOU. The old mask is put back so the program does not inherit the
            // block.
            sigaddset(&quiet, SIGTTOU);
            sigprocmask(SIG_BLOCK, &quiet, &saved);
            if (!launch.background) tcsetpgrp(slave_, getpid());
            sigprocmask(SIG_SETMASK, &saved, nullptr);
            dup2(slave_, STDIN_FILENO);
            dup2(slave_, STDOUT_FILENO);
            dup2(slave_, STDERR_FILENO);
            if (blocked[1] >= 0) dup2(blocked[1], STDOUT_FILENO);
            if (other_slave >= 0) dup2(other_slave, STDOUT_FILENO);
            start_child(launch);
        }
        // The terminal's hang-up is for the job, not for its shell.
        signal(SIGHUP, SIG_IGN);
        setpgid(job, job);
        // Both are set before the SIGUSR1 handler that reads them is installed.
        front_terminal = slave_;
        front_job = job;
        // A shell in the background of its own terminal still hands it on.
        signal(SIGTTOU, SIG_IGN);
        signal(SIGUSR1, to_front);
        // The pid must be the first int in the pipe; start reads it as such, and reap takes those
        // after it as statuses.
        report(pipe_fds[1], job);
        int status;
        for (;;) {
            // The two flags make waitpid return for stops and continues as well, not just for the
            // end.
            pid_t r = waitpid(job, &status, WUNTRACED | WCONTINUED);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) _exit(0);
            report(pipe_fds[1], status);
            if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
        }
    }
    ::close(pipe_fds[1]);
    if (blocked[1] >= 0) ::close(blocked[1]);
    if (other_slave >= 0) ::close(other_slave);
    reports_ = pipe_fds[0];
    int job = -1;
    // This read blocks, so the pid is known when the constructor returns. After it the pipe is
    // made non-blocking, so that reap can look without waiting.
    while (::read(reports_, &job, sizeof job) < 0 && errno == EINTR) {
    }
    pid_ = job;
    fcntl(reports_, F_SETFL, O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() {
    // A pid of -1 would make kill signal every process it may reach, hence the test. The kill
    // precedes the wait because the shell ends only after its job has.
    if (!exited_ && pid_ > 0) kill(pid_, SIGKILL);
    if (shell_ > 0) waitpid(shell_, nullptr, 0);
    if (reports_ >= 0) ::close(reports_);
    if (blocked_reader_ >= 0) ::close(blocked_reader_);
    if (other_master_ >= 0) ::close(other_master_);
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    vterm_free(vt_);
}

void PtyTerminal::note_visibility(bool visible) {
    cursor_visible_ = visible;
    // Called while libvterm is working through output, so the row is as it stands at that point of
    // the stream.
    visibility_.push_back({visible, row(1)});
}

void PtyTerminal::type(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Gives up silently, for instance after hang_up, when there is no descriptor to write to.
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void PtyTerminal::scribble(int row, int column, const std::string& text) {
    // ESC 7 saves the cursor and ESC 8 restores it. The text goes straight to the emulator, so it
    // does not appear in output().
    std::string s = "\0337\033[" + std::to_string(row) + ";" + std::to_string(column) + "H" + text + "\0338";
    vterm_input_write(vt_, s.data(), s.size());
}

// True means that bytes were read and more may follow; a timeout, an error and the end of the
// terminal all give false.
bool PtyTerminal::pump(int timeout_ms) {
    if (other_master_ >= 0) {
        pollfd other{other_master_, POLLIN, 0};
        char buffer[4096];
        ssize_t n;
        while (poll(&other, 1, 0) > 0 && (n = ::read(other_master_, buffer, sizeof buffer)) > 0)
            other_output_.append(buffer, static_cast<std::size_t>(n));
    }
    if (master_ < 0) {
        // With the terminal gone, sleeping keeps wait_for from spinning while it waits for the
        // exit report.
        usleep(static_cast<useconds_t>(timeout_ms) * 1000);
        return false;
    }
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
    return true;
}

void PtyTerminal::reap() {
    int status;
    // The loop ends when no report is pending or the shell has closed the pipe. Later reports
    // override earlier ones, so a continue clears stopped_.
    while (!exited_ && ::read(reports_, &status, sizeof status) == sizeof status) {
        stopped_ = WIFSTOPPED(status);
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            status_ = status;
            exited_ = true;
        }
    }
}

bool PtyTerminal::wait_for(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The report of a stop or an end first: all the program wrote before
        // it is then readable, and read before the condition is looked at.
        reap();
        while (pump(0)) {
        }
        // Looked at before the deadline, so even a timeout of zero checks the condition once.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Sleeps at most 10 ms, so that an exit without output is noticed soon.
        pump(10);
    }
}

bool PtyTerminal::wait_for_exit(std::chrono::milliseconds timeout) {
    return wait_for([this] { return exited_; }, timeout);
}

// Returns without waiting for the shell to act; follow it with wait_for on the expected effect.
void PtyTerminal::bring_to_front() { kill(shell_, SIGUSR1); }

void PtyTerminal::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The emulator changes first, so that what the program redraws on SIGWINCH meets a screen of
    // the new size.
    vterm_set_size(vt_, rows, columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

std::string PtyTerminal::text(int r, int column, int length) const {
    std::string s;
    for (int c = column; c < column + length; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
        // A cell nothing was written to holds 0 and reads as a blank.
        s += cell.chars[0] ? static_cast<char>(cell.chars[0]) : ' ';
    }
    return s;
}

std::string PtyTerminal::row(int r) const {
    int columns = 0, rows = 0;
    vterm_get_size(vt_, &rows, &columns);
    std::string s = text(r, 1, columns);
    // On a blank row the search gives npos, and adding 1 wraps to 0, so the whole string is
    // erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

namespace {

// A system call that waits for input. A task preempted inside a write may
// show the state S too, so the state alone does not tell.
bool waits_for_input(long call) {
#ifdef SYS_poll
    if (call == SYS_poll) return true;
#endif
#ifdef SYS_select
    if (call == SYS_select) return true;
#endif
    return call == SYS_ppoll || call == SYS_pselect6 || call == SYS_read;
}

// A file that cannot be read gives an empty string, which asleep takes as not asleep.
std::string proc_file(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

bool PtyTerminal::asleep() const {
    std::string all = proc_file(pid_, "stat");
    // The process name stands in parentheses and may itself contain one, so the last is sought;
    // the state letter is two characters on.
    std::size_t after_name = all.rfind(')');
    if (after_name == std::string::npos || all.size() <= after_name + 2 || all[after_name + 2] != 'S')
        return false;
    // "running" while not in a system call, else the call's number first.
    std::string call = proc_file(pid_, "syscall");
    // The digit test also keeps std::stol from throwing on "running".
    return !call.empty() && std::isdigit(static_cast<unsigned char>(call[0])) &&
           waits_for_input(std::stol(call));
}

std::string PtyTerminal::picture() const {
    int columns = 0, rows = 0;
    vterm_get_size(vt_, &rows, &columns);
    std::string s = "cursor " + std::to_string(cursor_row()) + "," + std::to_string(cursor_column()) + "\n";
    for (int r = 1; r <= rows; ++r) ((s += '|') += row(r)) += '\n';
    return s;
}

int PtyTerminal::cursor_row() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int PtyTerminal::cursor_column() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

// Read from the test's own slave descriptor, so it works after the program has ended; after
// hang_up the result is all zeros.
termios PtyTerminal::modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

void PtyTerminal::hang_up() {
    ::close(slave_);
    // The -1 values keep the destructor from closing the descriptors twice and tell pump that
    // nothing is left to read.
    slave_ = -1;
    ::close(master_);
    master_ = -1;
}

bool same_modes(const termios& a, const termios& b) {
    // Of the control characters just VMIN and VTIME are compared.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace e2e
