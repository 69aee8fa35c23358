#!/usr/bin/env python3
"""With a person at the terminal, a failure report asks for a key.

Runs `wox` with no index in a pseudo-terminal: the report and "Hit any key
to return to system" appear, the program waits, and one key ends it with
status 255.
"""
import os
import pty
import select
import sys
import tempfile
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


def main():
    wox = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        pid, fd = pty.fork()
        if pid == 0:
            os.environ["WOX_ROOT"] = root
            os.environ.pop("COMSPEC", None)
            os.execv(wox, [wox, "zip"])
        shown = read_until(fd, b"Hit any key to return to system")
        assert b"\r\nFile not found in module WOX      at address " in shown, shown
        # Still waiting for the key.
        time.sleep(0.3)
        assert os.waitpid(pid, os.WNOHANG) == (0, 0), "ended without a key"
        os.write(fd, b"x")
        _, status = os.waitpid(pid, 0)
        assert os.waitstatus_to_exitcode(status) == 255, status
    print("key prompt: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
