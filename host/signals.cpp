#include "host/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace host {

namespace {

// Every signal whose default action ends the process, SIGKILL aside.
const int ending_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,
    SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,
};
const int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
const int other_noted[] = {SIGCONT, SIGWINCH};

// Signals the kernel sends for the instruction just run: returning from
// the handler runs it again.
bool is_fault(int signal) {
    return signal == SIGILL || signal == SIGTRAP || signal == SIGBUS || signal == SIGFPE ||
           signal == SIGSEGV || signal == SIGSYS;
}

bool is_stop(int signal) { return signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU; }

struct Found {
    bool known = false;
    struct sigaction action {};
};

Found found[NSIG];
sigset_t found_mask;
bool found_mask_known = false;
bool interrupt_quiet = false;
bool noting = false;
Noted noting_what = Noted::end_signals;
int wake_pipe[2] = {-1, -1};

volatile std::sig_atomic_t noted_end = 0;
volatile std::sig_atomic_t noted_stop = 0;
volatile std::sig_atomic_t noted_continue = 0;
volatile std::sig_atomic_t noted_resize = 0;

// What a fault gives back; set once the terminal is taken.
int fault_fd = -1;
termios fault_modes;
char fault_bytes[64];
std::size_t fault_bytes_length = 0;

void remember_mask() {
    if (found_mask_known) return;
    sigprocmask(SIG_SETMASK, nullptr, &found_mask);
    found_mask_known = true;
}

// Records the disposition found before the first change.
void remember(int signal) {
    remember_mask();
    if (found[signal].known) return;
    sigaction(signal, nullptr, &found[signal].action);
    found[signal].known = true;
}

bool found_ignored(int signal) {
    remember(signal);
    return found[signal].action.sa_handler == SIG_IGN && !(found[signal].action.sa_flags & SA_SIGINFO);
}

void put_back(int signal) {
    if (found[signal].known) sigaction(signal, &found[signal].action, nullptr);
}

void write_wake() {
    char byte = 1;
    // A full pipe already wakes its reader.
    [[maybe_unused]] ssize_t n = ::write(wake_pipe[1], &byte, 1);
}

void give_back_now() {
    if (fault_fd < 0) return;
    tcsetattr(fault_fd, TCSANOW, &fault_modes);
    [[maybe_unused]] ssize_t n = ::write(fault_fd, fault_bytes, fault_bytes_length);
}

void quiet(int) {}

// The one handler: notes, wakes, and keeps errno for whatever it broke into.
void note(int signal, siginfo_t* info, void*) {
    int saved_errno = errno;
    bool own_fault = (is_fault(signal) && info && info->si_code > 0) ||
                     (signal == SIGABRT && info && info->si_pid == getpid());
    if (own_fault) {
        give_back_now();
        put_back(signal);
    } else if (signal == SIGINT && interrupt_quiet) {
        // Ctrl-C does nothing.
    } else if (is_stop(signal)) {
        noted_stop = signal;
        write_wake();
    } else if (signal == SIGCONT) {
        noted_continue = 1;
        write_wake();
    } else if (signal == SIGWINCH) {
        noted_resize = 1;
        write_wake();
    } else {
        if (noted_end == 0) noted_end = signal;
        write_wake();
    }
    errno = saved_errno;
}

void install(int signal) {
    struct sigaction action {};
    action.sa_sigaction = note;
    sigemptyset(&action.sa_mask);
    // With job control no SA_RESTART: a blocking call returns, so its
    // caller looks (and a change of modes from the background stops with
    // SIGTTOU instead of trying again for ever).
    action.sa_flags = SA_SIGINFO | (noting_what == Noted::end_signals ? SA_RESTART : 0);
    sigaction(signal, &action, nullptr);
}

// A signal the user's shell had ignored stays ignored.
void note_unless_ignored(int signal) {
    if (!found_ignored(signal)) install(signal);
}

template <typename F>
void each_noted(F f, Noted what = Noted::with_job_control) {
    for (int s : ending_signals) f(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
    if (what == Noted::end_signals) return;
    for (int s : stop_signals) f(s);
    for (int s : other_noted) f(s);
}

bool open_wake_pipe() { return wake_pipe[0] >= 0 || pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) == 0; }

// The signal's default action, now: unblocked and raised.
void take_default_action(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

}  // namespace

void quiet_interrupt() {
    interrupt_quiet = true;
    // Ignored already does nothing, and a child keeps ignoring it; and the
    // one handler, once noting, already keeps it quiet.
    if (found_ignored(SIGINT) || noting) return;
    struct sigaction action {};
    action.sa_handler = quiet;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void note_signals(Noted what) {
    if (noting || !open_wake_pipe()) return;
    noting = true;
    noting_what = what;
    each_noted(note_unless_ignored, what);
}

void forget_signals() {
    if (!noting) return;
    noting = false;
    each_noted([](int s) {
        if (s == SIGINT && interrupt_quiet)
            quiet_interrupt();
        else
            put_back(s);
    });
}

int wake_fd() { return wake_pipe[0]; }

void drain_wakes() {
    char bytes[64];
    while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

void wake_waiters() {
    if (wake_pipe[1] >= 0) write_wake();
}

int end_signal() { return noted_end; }

int take_stop() {
    int s = noted_stop;
    noted_stop = 0;
    return s;
}

bool take_continued() {
    bool c = noted_continue;
    noted_continue = 0;
    return c;
}

bool take_resized() {
    bool r = noted_resize;
    noted_resize = 0;
    return r;
}

void give_back_on_fault(int fd, const termios& modes, const char* bytes) {
    fault_fd = -1;
    fault_modes = modes;
    fault_bytes_length = bytes ? std::min(std::strlen(bytes), sizeof fault_bytes) : 0;
    if (fault_bytes_length) std::memcpy(fault_bytes, bytes, fault_bytes_length);
    fault_fd = fd;
}

void end_by(int signal) {
    take_default_action(signal);
    _exit(128 + signal);
}

void stop_by(int signal) {
    take_default_action(signal);
    // Here once continued.
    if (noting) install(signal);
}

void set_modes_even_from_background(int fd, const termios& modes) {
    sigset_t job_control, saved;
    sigemptyset(&job_control);
    sigaddset(&job_control, SIGTTOU);
    sigprocmask(SIG_BLOCK, &job_control, &saved);
    tcsetattr(fd, TCSANOW, &modes);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
}

sigset_t hold_signals() {
    remember_mask();
    sigset_t all, saved;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved);
    return saved;
}

void release_signals(const sigset_t& mask) { sigprocmask(SIG_SETMASK, &mask, nullptr); }

BrokenPipesFail::BrokenPipesFail() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved_);
}

BrokenPipesFail::~BrokenPipesFail() { sigaction(SIGPIPE, &saved_, nullptr); }

void keep_signals_off_this_thread() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

void signals_as_found() {
    each_noted(put_back);
    if (wake_pipe[0] >= 0) {
        ::close(wake_pipe[0]);
        ::close(wake_pipe[1]);
        wake_pipe[0] = wake_pipe[1] = -1;
    }
    noting = interrupt_quiet = false;
    noted_end = 0;
    noted_stop = 0;
    noted_continue = 0;
    noted_resize = 0;
    fault_fd = -1;
    for (Found& f : found) f.known = false;
    if (found_mask_known) sigprocmask(SIG_SETMASK, &found_mask, nullptr);
}

void spawn_with_signals_as_found(posix_spawnattr_t& attributes) {
    // Handlers become defaults at exec anyway; ignored ones stay ignored.
    // What a spawn must be told is the mask, and the defaults of the
    // signals the program ignores itself.
    sigset_t defaults;
    sigemptyset(&defaults);
    each_noted([&](int s) {
        if (found[s].known && found[s].action.sa_handler == SIG_DFL) sigaddset(&defaults, s);
    });
    remember_mask();
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &found_mask);
    short flags = 0;
    posix_spawnattr_getflags(&attributes, &flags);
    posix_spawnattr_setflags(&attributes,
                             static_cast<short>(flags | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
}

}  // namespace host
