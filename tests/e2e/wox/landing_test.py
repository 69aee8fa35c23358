"""Where a jump lands, whoever wrote the index: only where a rebuild could
have drawn, by the names as the file system keeps them."""

import os
import pty
import pwd
import shutil
import subprocess
import tempfile
import unittest

from shells import fish_quote
from support import SHELL_SOURCE, WOX, DriveCase, as_user, read_terminal

OSC_52 = "\x1b]52;c;aGk=\x07"  # an escape that sets the terminal's clipboard


class JumpCase(DriveCase):
    def jump(self, *args, **kw):
        """wox run as the integration runs it: what it said and where it
        handed the shell, or None when it left the shell where it was."""
        run, back = super().jump(*args, **kw)
        return run, (back[:-1].decode(errors="surrogateescape") if back else None)

    def write_drawing(self, lines: bytes):
        self.write_index(b"Directory tree of drive C:\r\nC:.\r\n" + lines)


class RefusedNames(JumpCase):
    """An index line no rebuild would draw leads nowhere, as a directory
    that is gone does: "Invalid directory", and nothing of the name shown."""

    def setUp(self):
        super().setUp()
        self.outside = self.root + "-outside"
        os.mkdir(self.outside)
        self.addCleanup(os.rmdir, self.outside)
        names = ["PROJ", "EVIL" + OSC_52, "DEL\x7f", "C1\x9b2J", "TRAIL\n"]
        for name in names:
            os.mkdir(os.path.join(self.root, name))
        self.start = os.path.join(self.root, "PROJ")
        up = b"/.." * (self.root.count("/") + 1)
        self.write_drawing(b"+---GONE\r\n"
                           b"+---PROJ" + up + self.outside.encode() + b"\r\n"
                           b"+---EVIL" + OSC_52.encode() + b"\r\n"
                           b"+---DEL\x7f\r\n"
                           b"+---C1\xc2\x9b2J\r\n"
                           b"\\---TRAIL\n")  # a line end within a line, at the end of the file

    def test_a_jump_never_leaves_the_drive_nor_goes_through_a_name_no_listing_draws(self):
        gone, _ = self.jump("gone", cwd=self.start)
        self.assertEqual((gone.returncode, gone.stderr), (1, b"Invalid directory\n"))
        for tail in ["proj", "evil", "del", "c1", "trail"]:
            with self.subTest(tail=tail):
                run, handed = self.jump(tail, cwd=self.start)
                self.assertEqual((run.stdout, run.stderr), (b"", b"Invalid directory\n"))
                self.assertEqual(run.returncode, gone.returncode)
                self.assertIsNone(handed)

    @unittest.skipUnless(shutil.which("fish"), "needs fish")
    def test_nothing_of_a_refused_name_reaches_the_terminal(self):
        # fish shows the working directory in the terminal's title as it is.
        fish_data = tempfile.mkdtemp()  # its history, kept out of the user's
        self.addCleanup(shutil.rmtree, fish_data)
        pid, terminal = pty.fork()
        if pid == 0:
            try:
                env = dict(os.environ, WOX_ROOT=self.root, TERM="xterm", XDG_DATA_HOME=fish_data)
                env.pop("COMSPEC", None)
                env["PATH"] = os.path.dirname(os.path.abspath(WOX)) + os.pathsep + env["PATH"]
                os.chdir(self.start)
                source = os.path.join(SHELL_SOURCE, "wox.fish")
                os.execvpe("fish", ["fish", "--no-config", "-i", "-C", "source " + fish_quote(source)], env)
            finally:
                os._exit(127)
        self.addCleanup(os.close, terminal)
        os.write(terminal, b"wox evil; echo at-$PWD-end\r")
        there = f"at-{self.start}-end".encode()
        shown = read_terminal(terminal, until=there)
        os.write(terminal, b"exit\r")
        shown += read_terminal(terminal)
        os.waitpid(pid, 0)
        self.assertIn(b"Invalid directory", shown)
        self.assertIn(there, shown)
        self.assertNotIn(b"\x1b]52", shown)


class HandedPaths(JumpCase):
    def test_a_root_named_with_dots_hands_the_shell_a_plain_path(self):
        # The drive is a folder below where wox starts, which holds no index
        # of its own: a root that went unused fails.
        drive = os.path.join(self.root, "drive")
        os.makedirs(os.path.join(drive, "Tools", "bin"))
        with open(os.path.join(drive, "treeinfo.wox"), "wb") as f:
            f.write(b"Directory tree of drive C:\r\nC:.\r\n\\---TOOLS\r\n    \\---BIN\r\n")
        for root in ["drive/.", "drive/Tools/..", self.root + "/./drive/Tools/.."]:
            with self.subTest(root=root):
                run, handed = self.jump("bin", env={"WOX_ROOT": root})
                self.assertEqual((run.returncode, run.stderr), (0, b""))
                self.assertEqual(handed, os.path.join(drive, "Tools", "bin"))

    def test_a_jump_the_shell_cannot_be_told_of_is_not_done(self):
        """With the shell gone (its end of the pipe closed), the jump ends
        with status 1 and nothing on standard error, not with 0."""
        os.makedirs(os.path.join(self.root, "Tools", "bin"))
        self.write_drawing(b"\\---TOOLS\r\n    \\---BIN\r\n")
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            run = self.run_wox("bin", env={"WOX_DIR_FD": str(write_end)}, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        self.assertEqual((run.returncode, run.stderr), (1, b""))


def run_quietly(*command):
    """Runs a system tool: its failure as text, or "" when it went well."""
    if not shutil.which(command[0]):
        return f"no {command[0]}"
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    return "" if done.returncode == 0 else f"{' '.join(command)}: {done.stderr.decode(errors='replace').strip()}"


# The kinds of disk that ignore case, each as an image to make and mount;
# the step that gives a directory case folding, where one is needed.
IGNORING_CASE = {
    "vfat": (["mkfs.vfat"], [["mount", "-o", "loop", "-t", "vfat"]], None),
    "exfat": (["mkfs.exfat"], [["mount", "-o", "loop", "-t", "exfat"], ["mount.exfat-fuse"]], None),
    "ext4 with case folding": (["mkfs.ext4", "-q", "-O", "casefold"], [["mount", "-o", "loop", "-t", "ext4"]],
                               ["chattr", "+F"]),
}


class RealSpellings(JumpCase):
    """Where case is ignored, the capitals of the index open any spelling;
    the shell must still end up in the directory by the name it has."""

    def mount(self, kind):
        """A fresh disk of that kind mounted as the drive, and the directory
        to make the tree in; or why it cannot be had here."""
        if os.geteuid() != 0:
            return None, "mounting needs root"
        make, mounts, fold = IGNORING_CASE[kind]
        if fold and not os.path.exists("/sys/fs/ext4/features/casefold"):
            return None, "this kernel's ext4 has no case folding"
        slug = kind.split()[0]
        image = self.root + f"-{slug}.img"
        with open(image, "wb") as f:
            f.truncate(64 << 20)
        self.addCleanup(os.remove, image)
        if why := run_quietly(*make, image):
            return None, why
        point = os.path.join(self.root, slug)
        os.mkdir(point)
        reasons = []
        for mount in mounts:
            if mount[0] == "mount":
                why = run_quietly(*mount, image, point)
            else:  # a file system in user space takes a block device
                device = subprocess.run(["losetup", "-f", "--show", image], capture_output=True, text=True)
                if device.returncode != 0:
                    reasons.append(f"losetup: {device.stderr.strip()}")
                    continue
                why = run_quietly(*mount, device.stdout.strip(), point)
                if why:
                    run_quietly("losetup", "-d", device.stdout.strip())
                else:
                    self.addCleanup(run_quietly, "losetup", "-d", device.stdout.strip())
            if not why:
                self.addCleanup(run_quietly, "umount", point)
                break
            reasons.append(why)
        else:
            return None, "; ".join(reasons)
        tree = point
        if fold:
            tree = os.path.join(point, "folded")
            os.mkdir(tree)
            if why := run_quietly(*fold, tree):
                return None, why
        return tree, ""

    def test_the_shell_ends_in_the_directory_by_its_stored_name(self):
        for kind in IGNORING_CASE:
            with self.subTest(kind=kind):
                tree, why = self.mount(kind)
                if not tree:
                    self.skipTest(f"{kind} cannot be mounted here: {why}")
                for made in ["Proj/sub", "My Docs/Notes", "mixed-Case"]:
                    os.makedirs(os.path.join(tree, made))
                env = {"WOX_ROOT": tree}
                self.assertEqual(self.jump(cwd=tree, env=env)[0].returncode, 0)
                for tail, stored in [("sub", "Proj/sub"), ("notes", "My Docs/Notes"), ("case", "mixed-Case")]:
                    run, handed = self.jump(tail, cwd=tree, env=env)
                    self.assertEqual(run.stderr, b"", tail)
                    self.assertEqual(handed, os.path.join(tree, stored))


class AnotherUser(JumpCase):
    """An index built by root, a jump by someone else below a directory
    they may enter but not read (mode 711)."""

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("making a second user needs root")
        self.user = f"woxe2e{os.getpid()}"
        if why := run_quietly("useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                              self.user):
            self.skipTest(why)
        self.addCleanup(run_quietly, "userdel", self.user)

    def test_a_jump_below_a_directory_that_cannot_be_read_tries_the_spellings(self):
        made_dirs = ["Shared/Data/Deep", "Shared/Documentation", "Shared/Mixed-CaseName/In",
                     "Shared/Very-LongCamelCaseName/Far", "Shared/Another-Long-Name-Of-Words/Near",
                     "Shared/MixedCaseNameX/Top"]
        for made in made_dirs:
            os.makedirs(os.path.join(self.root, made))
        os.chmod(self.root, 0o755)
        self.assertEqual(self.jump()[0].returncode, 0)  # the index, as root
        os.chmod(os.path.join(self.root, "treeinfo.wox"), 0o644)
        os.chmod(os.path.join(self.root, "Shared"), 0o711)
        # Every spelling is tried up to 14 letters; beyond, only the usual
        # ones (small letters, words begun with capitals), so a long name in
        # mixed case cannot be found.
        for tail, reached in [("deep", "Shared/Data/Deep"), ("documentation", "Shared/Documentation"),
                              ("in", "Shared/Mixed-CaseName/In"), ("near", "Shared/Another-Long-Name-Of-Words/Near"),
                              ("top", "Shared/MixedCaseNameX/Top"),  # 14 letters, each spelling tried
                              ("far", None)]:
            with self.subTest(tail=tail):
                read_end, write_end = os.pipe()
                env = {"PATH": os.environ["PATH"], "WOX_ROOT": self.root, "WOX_DIR_FD": str(write_end)}
                run = subprocess.run(as_user(pwd.getpwnam(self.user)) + [WOX, tail], cwd="/", env=env,
                                     pass_fds=(write_end,),
                                     stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                os.close(write_end)
                with os.fdopen(read_end, "rb") as handed:
                    back = handed.read()
                if reached is None:
                    self.assertEqual((run.returncode, run.stderr, back), (1, b"Invalid directory\n", b""))
                    continue
                self.assertEqual((run.returncode, run.stderr), (0, b""))
                self.assertEqual(back, os.path.join(self.root, reached).encode() + b"/")

if __name__ == "__main__":
    unittest.main()
