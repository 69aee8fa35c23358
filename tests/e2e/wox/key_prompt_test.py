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
import termios
import time
import unittest

from support import WOX, DriveCase


def read_until(fd, wanted, seconds=5.0):
    seen = b""
    deadline = time.monotonic() + seconds
    while wanted not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise AssertionError(f"timed out waiting for {wanted!r}; saw {seen!r}")
        try:
            seen += os.read(fd, 4096)
        except OSError:
            break
    return seen


class KeyPromptTest(DriveCase):
    def start_prompting(self):
        """wox with no index, in a pseudo-terminal, up to its key prompt."""
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.environ["WOX_ROOT"] = self.root
                os.environ.pop("COMSPEC", None)
                os.execv(WOX, [WOX, "zip"])
            finally:
                os._exit(127)
        self.addCleanup(os.close, fd)
        return pid, fd, read_until(fd, b"Hit any key to return to system")

    def test_waits_for_one_key_then_ends_with_255(self):
        pid, fd, shown = self.start_prompting()
        self.assertIn(b"\r\nFile not found in module WOX      at address ", shown)
        time.sleep(0.3)
        self.assertEqual(os.waitpid(pid, os.WNOHANG), (0, 0), "ended without a key")
        os.write(fd, b"x")
        _, status = os.waitpid(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 255)

    def test_ended_by_a_signal_while_waiting_gives_the_terminal_back(self):
        pid, fd, _ = self.start_prompting()
        time.sleep(0.3)
        os.kill(pid, signal.SIGTERM)
        _, status = os.waitpid(pid, 0)
        self.assertTrue(os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGTERM, status)
        local_modes = termios.tcgetattr(fd)[3]
        self.assertTrue(local_modes & termios.ECHO and local_modes & termios.ICANON, "terminal left without echo")


if __name__ == "__main__":
    unittest.main()
