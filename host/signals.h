// Every signal the programs meet, in one place.
//
// How Ctrl-C, end signals and children interact:
//
// - Ctrl-C (SIGINT) does nothing during a run, as on DOS with break checking
//   off: from start-up its handler returns at once. On the raw terminal the
//   key is not a signal at all but the byte 3, a key like any other.
// - While the program holds something it must give back (the terminal's
//   modes and cursor, a count shown on standard error), every other signal
//   whose default ends the process is only noted: the one handler records
//   it and writes a byte to the one self-pipe. Every wait and every blocking
//   write polls that pipe, so it wakes; the holder gives back what it holds
//   and ends the process by the same signal with its default action, so the
//   parent sees how it ended. SIGKILL cannot be caught: it leaves the
//   terminal as it is.
// - A fault the program caused itself (a SIGSEGV from the kernel, abort's
//   SIGABRT) cannot return to a main loop: the handler puts the terminal
//   modes back itself and lets the previous action follow.
// - Stops (SIGTSTP, SIGTTIN, SIGTTOU) are noted the same way; the holder
//   gives the terminal back, stops by the default action and takes it again
//   once continued. SIGCONT and SIGWINCH are noted so the screen is redrawn.
// - A child gets the dispositions and the mask the program found at start:
//   the defaults, unless the user's shell had a signal ignored (nohup, a
//   background job), which the child then ignores too. So Ctrl-C ends a
//   command the program runs, not the program.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <termios.h>

#include <system_error>
#include <thread>
#include <vector>

namespace host {

// Start-up: Ctrl-C does nothing from here on.
void quiet_interrupt();

// From here on the signals that end the process are noted instead of acted
// on (Ctrl-C among them unless quiet_interrupt() came first), and with
// `job_control` so are stops, continuing and resizing; without it the
// interrupted system calls carry on. forget_signals() goes back to what
// was found.
enum class Noted { end_signals, with_job_control };
void note_signals(Noted what);
void forget_signals();

// Readable once something was noted, or wake_waiters() was called.
int wake_fd();
// Empties the pipe; done by whoever then looks at every note.
void drain_wakes();
// Wakes whoever polls wake_fd(), without a signal.
void wake_waiters();

// The first end signal noted, 0 while none has come.
int end_signal();
// A stop signal noted since the last call, or 0.
int take_stop();
// Whether the process was continued, or the terminal resized, since the
// last call.
bool take_continued();
bool take_resized();

// What a fault puts back by itself: the modes of the terminal on fd, and
// bytes written to it (the cursor's look, a fresh line). fd -1: nothing.
void give_back_on_fault(int fd, const termios& modes, const char* bytes);

// Ends the process by the signal's default action.
[[noreturn]] void end_by(int signal);
// Stops the process by the default action of the stop signal; returns once
// it is continued.
void stop_by(int signal);

// Sets a terminal's modes even from the background, where the change
// would otherwise stop the process with SIGTTOU: for giving them back.
void set_modes_even_from_background(int fd, const termios& modes);

// Around a fork: every signal held back, so none reaches the child before
// its dispositions are reset; the mask to go back to is returned.
sigset_t hold_signals();
void release_signals(const sigset_t& mask);
// While one lives, no signal comes in: for steps that must not be parted.
class SignalsHeld {
public:
    SignalsHeld() : saved_(hold_signals()) {}
    ~SignalsHeld() { release_signals(saved_); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;
};

// While one lives, a write to a pipe nobody reads fails with EPIPE instead
// of ending the process: for writes whose failure costs only themselves.
class BrokenPipesFail {
public:
    BrokenPipesFail();
    ~BrokenPipesFail();
    BrokenPipesFail(const BrokenPipesFail&) = delete;
    BrokenPipesFail& operator=(const BrokenPipesFail&) = delete;

private:
    struct sigaction saved_;
};

// A helper thread takes no signal: a handler must run where the process's
// descriptors are, on the threads that share the program's table.
void keep_signals_off_this_thread();

// Starts a helper thread that runs `work` so, into `helpers`; false when the
// system gives no more threads, and then the caller's threads do its part.
template <class Work>
bool start_helper(std::vector<std::thread>& helpers, Work work) {
    try {
        helpers.emplace_back([work] {
            keep_signals_off_this_thread();
            work();
        });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// In a forked child: the dispositions and the mask found at start. The
// self-pipe is the parent's, so the child lets it go.
void signals_as_found();
// The same for a spawned child.
void spawn_with_signals_as_found(posix_spawnattr_t& attributes);

}  // namespace host
