"""Ctrl-C on the terminal in the middle of a rebuild of a large drive: the
listing ends, wox ends normally, the earlier index stays whole."""

import os
import pty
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


def wait_for_interruptible_child(pid: int, timeout=30.0):
    """The interpreter's child once Ctrl-C would end it: its handler is the
    default again and the signal no longer held back."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                children = [int(c) for c in f.read().split()]
            for child in children:
                blocked, caught = signal_masks(child)
                if not (blocked | caught) & SIGINT_BIT:
                    return
        except (FileNotFoundError, ProcessLookupError, KeyError):
            pass
        time.sleep(0.0005)
    raise AssertionError("no child took Ctrl-C")


class CtrlC(DriveCase):
    def test_ctrl_c_ends_the_listing_and_keeps_the_earlier_index(self):
        make_large_tree(self.root)
        index = os.path.join(self.root, "treeinfo.wox")
        with open(index, "wb") as f:
            f.write(b"the earlier index\r\n")

        pid, terminal = pty.fork()
        if pid == 0:
            os.chdir(self.root)
            env = dict(os.environ, WOX_ROOT=self.root)
            env.pop("COMSPEC", None)
            os.execve(WOX, [WOX], env)

        # The output file is opened before the listing's child is made, and
        # after the echo and the cd have come and gone.
        self.wait_until(self.temporaries)
        wait_for_interruptible_child(pid)
        os.write(terminal, b"\x03")

        shown = b""
        while True:
            try:
                chunk = os.read(terminal, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        _, status = os.waitpid(pid, 0)

        self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, (status, shown))
        self.assertIn(b"Making A New Info Tree", shown)
        with open(index, "rb") as f:
            self.assertEqual(f.read(), b"the earlier index\r\n")
        self.assertEqual(self.temporaries(), [])

    def temporaries(self):
        return [n for n in os.listdir(self.root) if n.startswith(".treeinfo.wox.")]

    @staticmethod
    def wait_until(condition, timeout=30.0):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError("the rebuild never started its listing")
            time.sleep(0.0005)


if __name__ == "__main__":
    unittest.main()
