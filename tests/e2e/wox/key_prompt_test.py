#!/usr/bin/env python3
"""With a person at the terminal, a failure report asks for a key.

Runs `wox` with no index in a pseudo-terminal: the report and "Hit any key
to return to system" appear, the program waits, and one key ends it with
status 255. Ended from outside while it waits, it gives the terminal back
as it found it and ends by the signal.
"""
import os
import pty
import select
import signal
import sys
import tempfile
import termios
import time


def read_until(fd, wanted, seconds=5.0):
    seen = b""
    deadline = time.monotonic() + seconds
    while wanted not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            sys.exit(f"timed out waiting for {wanted!r}; saw {seen!r}")
        try:
            seen += os.read(fd, 4096)
        except OSError:
            break
    return seen


def start_prompting(wox, root):
    """wox with no index, in a pseudo-terminal, up to its key prompt."""
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["WOX_ROOT"] = root
        os.environ.pop("COMSPEC", None)
        os.execv(wox, [wox, "zip"])
    return pid, fd, read_until(fd, b"Hit any key to return to system")


def ended_by_signal_while_waiting(wox, root, signal_number):
    pid, fd, _ = start_prompting(wox, root)
    time.sleep(0.3)
    os.kill(pid, signal_number)
    _, status = os.waitpid(pid, 0)
    assert os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal_number, status
    local_modes = termios.tcgetattr(fd)[3]
    assert local_modes & termios.ECHO and local_modes & termios.ICANON, "terminal left without echo"
    os.close(fd)


def main():
    wox = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        pid, fd, shown = start_prompting(wox, root)
        assert b"\r\nFile not found in module WOX      at address " in shown, shown
        # Still waiting for the key.
        time.sleep(0.3)
        assert os.waitpid(pid, os.WNOHANG) == (0, 0), "ended without a key"
        os.write(fd, b"x")
        _, status = os.waitpid(pid, 0)
        assert os.waitstatus_to_exitcode(status) == 255, status
        ended_by_signal_while_waiting(wox, root, signal.SIGTERM)
    print("key prompt: 2 passed, 0 failed")


if __name__ == "__main__":
    main()
