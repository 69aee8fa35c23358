// The one home of signals, each case in a child process of its own: what
// it changes is the whole process's.
#include "host/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// Runs the body in a child; its exit status, or 128 and the signal.
int in_child(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

bool disposition_is(int signal, void (*handler)(int)) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return !(now.sa_flags & SA_SIGINFO) && now.sa_handler == handler;
}

TEST(Signals, NotedNotActedOnTheHandlerKeepsErrnoAndWakes) {
    EXPECT_EQ(in_child([] {
                  host::note_signals(host::Noted::with_job_control);
                  errno = EDOM;
                  raise(SIGTERM);
                  raise(SIGUSR1);
                  raise(SIGTSTP);
                  raise(SIGWINCH);
                  if (errno != EDOM) return 1;
                  pollfd woken{host::wake_fd(), POLLIN, 0};
                  if (poll(&woken, 1, 0) != 1) return 2;
                  // The first end signal is the one the process ends by.
                  if (host::end_signal() != SIGTERM) return 3;
                  if (host::take_stop() != SIGTSTP || host::take_stop() != 0) return 4;
                  if (!host::take_resized() || host::take_resized()) return 5;
                  host::end_by(host::end_signal());
              }),
              128 + SIGTERM);
}

TEST(Signals, CtrlCQuietUnlessTheProcessEndsByIt) {
    EXPECT_EQ(in_child([] {
                  host::quiet_interrupt();
                  host::note_signals(host::Noted::end_signals);
                  raise(SIGINT);
                  return host::end_signal();
              }),
              0);
    // A child of the program (a command it runs) ends by it.
    EXPECT_EQ(in_child([] {
                  host::quiet_interrupt();
                  host::signals_as_found();
                  host::note_signals(host::Noted::end_signals);
                  raise(SIGINT);
                  return host::end_signal() == SIGINT ? 0 : 1;
              }),
              0);
}

// nohup's ignored hang-up stays ignored, in the program and in its children.
TEST(Signals, WhatTheShellIgnoredStaysIgnored) {
    EXPECT_EQ(in_child([] {
                  signal(SIGHUP, SIG_IGN);
                  host::quiet_interrupt();
                  host::note_signals(host::Noted::with_job_control);
                  if (!disposition_is(SIGHUP, SIG_IGN)) return 1;
                  host::signals_as_found();
                  if (!disposition_is(SIGHUP, SIG_IGN)) return 2;
                  if (!disposition_is(SIGINT, SIG_DFL) || !disposition_is(SIGTERM, SIG_DFL)) return 3;
                  if (!disposition_is(SIGTSTP, SIG_DFL)) return 4;
                  return 0;
              }),
              0);
}

TEST(Signals, HeldAroundAForkAndTheChildGetsTheMaskFound) {
    EXPECT_EQ(in_child([] {
                  host::note_signals(host::Noted::with_job_control);
                  sigset_t before = host::hold_signals();
                  pid_t child = fork();
                  if (child == 0) {
                      host::signals_as_found();
                      sigset_t now;
                      sigprocmask(SIG_SETMASK, nullptr, &now);
                      _exit(sigismember(&now, SIGTERM) ? 1 : 0);
                  }
                  host::release_signals(before);
                  int status;
                  waitpid(child, &status, 0);
                  return WEXITSTATUS(status);
              }),
              0);
}

// A fault the program caused cannot wait for a main loop: the handler puts
// the terminal's modes back itself, and the process still dies of it.
TEST(Signals, OwnFaultGivesTheTerminalModesBack) {
    struct Case {
        int signal;
        void (*fault)();
    } cases[] = {
        {SIGSEGV, [] { *static_cast<volatile int*>(nullptr) = 1; }},
        {SIGABRT, [] { std::abort(); }},
    };
    for (const Case& c : cases) {
        // The sanitizers keep SIGSEGV for themselves.
        if (sanitized && c.signal == SIGSEGV) continue;
        int master, slave;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios found;
        tcgetattr(slave, &found);
        int ended = in_child([&] {
            host::note_signals(host::Noted::with_job_control);
            termios raw = found;
            cfmakeraw(&raw);
            tcsetattr(slave, TCSANOW, &raw);
            host::give_back_on_fault(slave, found, "");
            c.fault();
            return 0;
        });
        // A sanitizer's own handler, the one found, reports the fault and exits.
        EXPECT_TRUE(ended == 128 + c.signal || (sanitized && ended != 0)) << ended;
        termios after;
        tcgetattr(slave, &after);
        EXPECT_EQ(after.c_lflag, found.c_lflag) << c.signal;
        EXPECT_EQ(after.c_oflag, found.c_oflag) << c.signal;
        close(master);
        close(slave);
    }
}

}  // namespace
