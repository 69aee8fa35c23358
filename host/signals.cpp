#include "host/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace host {

namespace {

volatile std::sig_atomic_t noted = 0;
int wake_pipe[2] = {-1, -1};

// A signal ignored at start (nohup) stays ignored.
void watch(int signal, const struct sigaction& action) {
    struct sigaction found {};
    sigaction(signal, nullptr, &found);
    if (found.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
}

void note(int signal) {
    noted = signal;
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_pipe[1], &byte, 1);
}

}  // namespace

void watch_end_signals() {
    if (wake_pipe[0] >= 0 || pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read returns, so its caller looks.
    action.sa_flags = 0;
    watch(SIGTERM, action);
    watch(SIGHUP, action);
    // A closed pipe on standard output ends the run too, with the terminal
    // given back first.
    watch(SIGPIPE, action);
}

int end_signal_fd() { return wake_pipe[0]; }

int end_signal() { return noted; }

void end_by(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace host
