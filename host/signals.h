// SIGTERM and SIGHUP, which end the program from outside. Their handler
// only notes the signal and wakes whoever waits on watch_fd(); the waiter
// gives the terminal back and then ends the process by the same signal, so
// the parent sees how it ended.
#pragma once

namespace host {

void watch_end_signals();

// Readable once an end signal has come; -1 before watch_end_signals().
int end_signal_fd();

// The end signal that came, 0 while none has.
int end_signal();

// Ends the process with the signal's default action.
[[noreturn]] void end_by(int signal);

}  // namespace host
