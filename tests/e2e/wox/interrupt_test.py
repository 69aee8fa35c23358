"""Ctrl-C on the terminal in the middle of a rebuild of a large drive: the
listing ends with its count of directories erased, wox ends normally, and
the earlier index stays whole."""

import os
import pty
import select
import time
import unittest

from support import WOX, DriveCase

SIGINT_BIT = 1 << 1  # signal 2 in the masks of /proc/PID/status


def make_large_tree(root: str):
    for a in range(30):
        for b in range(40):
            middle = os.path.join(root, f"d{a}", f"e{b}")
            os.makedirs(middle)
            for c in range(25):
                os.mkdir(os.path.join(middle, f"f{c}"))


def signal_masks(pid: int):
    with open(f"/proc/{pid}/status") as f:
        fields = dict(line.split(":\t", 1) for line in f if ":\t" in line)
    return int(fields["SigBlk"], 16), int(fields["SigCgt"], 16)


def listing_takes_ctrl_c(pid: int) -> bool:
    """The interpreter's child is made with Ctrl-C held back, lets it in
    once the default is back, and catches it while a count may show: the
    listing is under way then."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            children = [int(c) for c in f.read().split()]
        for child in children:
            blocked, caught = signal_masks(child)
            if not blocked & SIGINT_BIT and caught & SIGINT_BIT:
                return True
    except (FileNotFoundError, ProcessLookupError, KeyError):
        pass
    return False


def wait_until(condition, what: str, timeout=30.0):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(what)
        time.sleep(0.0005)


def read_terminal(terminal: int, until: bytes = None, timeout=30.0) -> bytes:
    """What the terminal shows, up to `until` or else to its end."""
    shown = b""
    deadline = time.monotonic() + timeout
    while until is None or until not in shown:
        if not select.select([terminal], [], [], max(0.0, deadline - time.monotonic()))[0]:
            raise AssertionError(f"the terminal fell silent: {shown!r}")
        try:
            chunk = os.read(terminal, 4096)
        except OSError:  # every writer has gone
            chunk = b""
        if not chunk:
            break
        shown += chunk
    return shown


def screen(shown: bytes):
    """The lines a terminal is left showing: a carriage return goes back to
    the start of the line, and what follows writes over what was there."""
    lines, column = [bytearray()], 0
    for byte in shown:
        if byte == ord("\r"):
            column = 0
        elif byte == ord("\n"):
            lines.append(bytearray())
            column = 0
        else:
            lines[-1][column : column + 1] = bytes([byte])
            column += 1
    return [bytes(line) for line in lines]


def count_on(shown: bytes):
    return [line for line in screen(shown) if b"directories" in line]


class CtrlC(DriveCase):
    def setUp(self):
        super().setUp()
        make_large_tree(self.root)
        self.index = os.path.join(self.root, "treeinfo.wox")

    def test_ctrl_c_ends_the_listing_and_keeps_the_earlier_index(self):
        with open(self.index, "wb") as f:
            f.write(b"the earlier index\r\n")
        wox, terminal = self.start_rebuild()
        # The output file is opened before the listing's child is made, and
        # after the echo and the cd have come and gone.
        wait_until(self.temporaries, "the rebuild never started its listing")
        wait_until(lambda: listing_takes_ctrl_c(wox), "no child took Ctrl-C")
        os.write(terminal, b"\x03")

        shown = read_terminal(terminal)
        self.assert_ended_normally(wox, shown)
        with open(self.index, "rb") as f:
            self.assertEqual(f.read(), b"the earlier index\r\n")
        self.assertEqual(self.temporaries(), [])
        self.assertEqual(count_on(shown), [], shown)

    def test_ctrl_c_erases_the_count_of_a_listing_held_up(self):
        # A walk of this tree is over before its count would show; written
        # into a pipe that nobody reads, the listing waits in the middle.
        os.mkfifo(self.index)
        unread = os.open(self.index, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, unread)
        wox, terminal = self.start_rebuild()
        shown = read_terminal(terminal, until=b" directories")
        self.assertNotEqual(count_on(shown), [], shown)

        os.write(terminal, b"\x03")
        shown += read_terminal(terminal)
        self.assert_ended_normally(wox, shown)
        self.assertEqual(count_on(shown), [], shown)

    def start_rebuild(self):
        """wox run alone on a terminal: its pid and the terminal."""
        pid, terminal = pty.fork()
        if pid == 0:
            os.chdir(self.root)
            env = dict(os.environ, WOX_ROOT=self.root)
            env.pop("COMSPEC", None)
            os.execve(WOX, [WOX], env)
        self.addCleanup(os.close, terminal)
        return pid, terminal

    def assert_ended_normally(self, wox: int, shown: bytes):
        _, status = os.waitpid(wox, 0)
        self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, (status, shown))
        self.assertIn(b"Making A New Info Tree", shown)

    def temporaries(self):
        return [n for n in os.listdir(self.root) if n.startswith(".treeinfo.wox.")]


if __name__ == "__main__":
    unittest.main()
