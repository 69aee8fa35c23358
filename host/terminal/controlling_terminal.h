// Whether a file descriptor is the process's controlling terminal, the one
// /dev/tty opens: the console. Another terminal is a device like any other.
#pragma once

#include <termios.h>
#include <unistd.h>

namespace host {

// Only the controlling terminal tells its session to the process.
inline bool is_controlling_terminal(int fd) { return isatty(fd) == 1 && tcgetsid(fd) != -1; }

}  // namespace host
