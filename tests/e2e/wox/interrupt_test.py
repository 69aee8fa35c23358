"""Ctrl-C on the terminal in the middle of a rebuild of a large drive: the
listing ends with its count of directories erased, wox ends normally, and
the earlier index stays whole. A signal that ends wox itself mid-way ends
the listing with it, and leaves the earlier index whole and no temporary."""

import os
import pty
import shutil
import signal
import subprocess
import time
import unittest

from support import WOX, DriveCase, read_terminal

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
        self.before = sorted(os.listdir(self.root))
        wox, terminal = self.start_rebuild()
        wait_until(lambda: listing_takes_ctrl_c(wox), "no child took Ctrl-C")
        os.write(terminal, b"\x03")

        shown = read_terminal(terminal)
        self.assert_ended_normally(wox, shown)
        with open(self.index, "rb") as f:
            self.assertEqual(f.read(), b"the earlier index\r\n")
        self.assertEqual(sorted(os.listdir(self.root)), self.before, "a temporary was left")
        self.assertEqual(count_on(shown), [], shown)

    def test_ctrl_c_erases_the_count_of_a_listing_held_up(self):
        # A walk of this tree is over before its count would show; with every
        # read of a directory slowed down, the listing is still in the middle.
        slowed = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=getdents64",
                  "-e", "inject=getdents64:delay_enter=20000"]
        wox, terminal = self.start_rebuild(slowed)
        shown = read_terminal(terminal, until=b" directories")
        self.assertNotEqual(count_on(shown), [], shown)

        os.write(terminal, b"\x03")
        shown += read_terminal(terminal)
        self.assert_ended_normally(wox, shown)
        self.assertEqual(count_on(shown), [], shown)

    def start_rebuild(self, launcher=()):
        """wox run alone on a terminal: its pid (or its launcher's, which
        ends as wox does) and the terminal."""
        pid, terminal = pty.fork()
        if pid == 0:
            os.chdir(self.root)
            env = dict(os.environ, WOX_ROOT=self.root)
            env.pop("COMSPEC", None)
            command = [*launcher, WOX]
            os.execve(shutil.which(command[0]), command, env)
        self.addCleanup(os.close, terminal)
        return pid, terminal

    def assert_ended_normally(self, wox: int, shown: bytes):
        """wox ended by itself, saying by its status that no index was drawn."""
        _, status = os.waitpid(wox, 0)
        self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1, (status, shown))
        self.assertIn(b"Making A New Info Tree", shown)


def children_of(pid: int):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(c) for c in f.read().split()]
    except (FileNotFoundError, ProcessLookupError):
        return []


def writes_into(pid: int, directory: str) -> bool:
    """The listing's child: its standard output is the new index."""
    try:
        return os.readlink(f"/proc/{pid}/fd/1").startswith(directory + "/")
    except OSError:
        return False


def ended(pid: int) -> bool:
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except (FileNotFoundError, ProcessLookupError):
        return True


class EndSignals(DriveCase):
    SIGNALS = [signal.SIGTERM, signal.SIGHUP, signal.SIGKILL, signal.SIGUSR1]

    def setUp(self):
        super().setUp()
        make_large_tree(self.root)
        self.index = os.path.join(self.root, "treeinfo.wox")

    def test_a_signal_to_wox_alone_ends_the_listing_and_keeps_the_earlier_index(self):
        self.each_signal(self.SIGNALS, [])

    def test_without_unnamed_files_the_named_temporary_goes_on_a_signal_wox_watches(self):
        launcher = os.environ.get("WITHOUT_UNNAMED_FILES")
        if not launcher:
            self.skipTest("run through ctest, which builds the launcher")
        self.each_signal([signal.SIGTERM, signal.SIGHUP], [launcher])

    def each_signal(self, signals, launcher):
        earlier = b"the earlier index\r\n"
        elsewhere = os.path.join(self.root, "elsewhere")
        os.mkdir(elsewhere)
        target = os.path.join(elsewhere, "index")
        for kind in ["no index yet", "an index", "a link to an index"]:
            for sig in signals:
                with self.subTest(kind, signal=sig.name):
                    if kind != "no index yet":
                        with open(target if kind.startswith("a link") else self.index, "wb") as f:
                            f.write(earlier)
                    if kind.startswith("a link"):
                        os.symlink("elsewhere/index", self.index)
                    before = sorted(os.listdir(self.root)), os.listdir(elsewhere)
                    listing = self.signal_mid_listing(sig, launcher)
                    self.assertEqual((sorted(os.listdir(self.root)), os.listdir(elsewhere)), before,
                                     "a temporary was left")
                    wait_until(lambda: ended(listing), f"the listing outlived wox ({sig.name})", timeout=10)
                    if kind != "no index yet":
                        with open(self.index, "rb") as f:
                            self.assertEqual(f.read(), earlier)
                    for made in [self.index, target]:
                        if os.path.lexists(made):
                            os.remove(made)

    def signal_mid_listing(self, sig, launcher) -> int:
        """Runs a rebuild, holds its listing still, sends `sig` to wox alone
        and sees wox end by it; the listing's pid."""
        for _ in range(5):
            env = dict(os.environ, WOX_ROOT=self.root)
            env.pop("COMSPEC", None)
            wox = subprocess.Popen(launcher + [WOX], cwd=self.root, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            listing = None
            while listing is None and wox.poll() is None:
                listing = next((c for c in children_of(wox.pid) if writes_into(c, self.root)), None)
            if listing is None:
                continue  # the listing was over before it was seen
            os.kill(listing, signal.SIGSTOP)
            self.addCleanup(lambda pid=listing: ended(pid) or os.kill(pid, signal.SIGKILL))
            if ended(listing) or wox.poll() is not None:
                continue
            wox.send_signal(sig)
            self.assertEqual(wox.wait(timeout=10), -sig)
            return listing
        self.fail("no listing was caught under way")


if __name__ == "__main__":
    unittest.main()
