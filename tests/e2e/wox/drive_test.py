"""The drive's root and its index as a user may have left them: a root that
cannot be entered, and a treeinfo.wox that is no plain file."""

import os
import re
import resource
import socket
import stat
import subprocess
import unittest

from support import WOX, DriveCase, without_file_access_override

REPORT = r"\A\r\n{} in module WOX      at address [0-9A-F]{{4}}:[0-9A-F]{{4}}\r\n\Z"
INDEX = b"Tree\r\nC:.\r\n+---TOOLS\r\n\\---ZIP\r\n"
USERS_FILE = b"a file of the user's, not an index\n"


def clear(path):
    if os.path.isdir(path) and not os.path.islink(path):
        os.rmdir(path)
    elif os.path.lexists(path):
        os.remove(path)


def bound_socket(path):
    """A Unix socket's file at `path`, left behind when the socket closes."""
    with socket.socket(socket.AF_UNIX) as s:
        s.bind(path)


class DriveRoot(DriveCase):
    """Each root below fails at start with "Path not found", before any
    command runs: the file in the directory where the user stands is left
    as it was, and a recording interpreter is handed nothing."""

    def setUp(self):
        super().setUp()
        self.here = os.path.join(self.root, "here")
        os.mkdir(self.here)
        with open(os.path.join(self.here, "treeinfo.wox"), "wb") as f:
            f.write(USERS_FILE)
        self.record = os.path.join(self.root, "record")
        self.recorder = os.path.join(self.root, "recorder")
        with open(self.recorder, "w") as f:
            f.write('#!/bin/sh\necho "$@" >>"$WOX_RECORD"\n')
        os.chmod(self.recorder, 0o755)

    def roots(self):
        missing = os.path.join(self.root, "no", "such")
        a_file = os.path.join(self.root, "a-file")
        with open(a_file, "wb") as f:
            f.write(b"")
        closed = os.path.join(self.root, "closed")
        os.mkdir(closed)
        os.chmod(closed, stat.S_IRUSR | stat.S_IWUSR)
        return [
            ("missing", {"WOX_ROOT": missing}),
            ("missing, HOME set", {"WOX_ROOT": missing, "HOME": self.root}),
            ("a file", {"WOX_ROOT": a_file}),
            ("no search permission", {"WOX_ROOT": closed}),
            ("HOME and WOX_ROOT unset", {}),
            ("HOME empty", {"HOME": ""}),
        ]

    def run_in(self, env, *args):
        full = {k: v for k, v in os.environ.items() if k not in ("WOX_ROOT", "HOME", "COMSPEC", "WOX_DIR_FILE")}
        full.update(env)
        return subprocess.run(without_file_access_override() + [WOX, *args], cwd=self.here, env=full,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=20)

    def test_a_root_that_cannot_be_entered_fails_before_anything_runs(self):
        for what, env in self.roots():
            for args in [(), ("zip",)]:
                for comspec in [{}, {"COMSPEC": self.recorder, "WOX_RECORD": self.record}]:
                    with self.subTest(what, args=args, comspec=bool(comspec)):
                        run = self.run_in(dict(env, **comspec), *args)
                        self.assertEqual(run.returncode, 255, run)
                        self.assertRegex(run.stdout, REPORT.format("Path not found").encode())
                        self.assertEqual(run.stderr, b"")
                        with open(os.path.join(self.here, "treeinfo.wox"), "rb") as f:
                            self.assertEqual(f.read(), USERS_FILE)
                        self.assertFalse(os.path.exists(self.record), "a command ran")

    def test_no_free_handle_is_too_many_files_not_a_missing_root(self):
        """`ulimit -n 3`: standard input, output and error take every handle."""
        drive = os.path.join(self.root, "drive")
        os.makedirs(os.path.join(drive, "TOOLS", "ZIP"))
        with open(os.path.join(drive, "treeinfo.wox"), "wb") as f:
            f.write(INDEX)

        def three_handles():
            resource.setrlimit(resource.RLIMIT_NOFILE, (3, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))

        env = {k: v for k, v in os.environ.items() if k != "COMSPEC"}
        env["WOX_ROOT"] = drive
        run = subprocess.run([WOX, "zip"], cwd=self.here, env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=20, preexec_fn=three_handles)
        self.assertEqual(run.returncode, 255, run)
        self.assertRegex(run.stdout, REPORT.format("Too many files").encode())

    def test_a_root_through_a_link_or_relative_is_the_drive(self):
        os.mkdir(os.path.join(self.root, "drive"))
        os.mkdir(os.path.join(self.root, "drive", "Zip"))
        os.symlink("drive", os.path.join(self.root, "linked"))
        for root in [os.path.join(self.root, "linked"), "../drive"]:
            with self.subTest(root):
                run = self.run_in({"WOX_ROOT": root})
                self.assertEqual((run.returncode, run.stdout), (0, b"Making A New Info Tree\n"), run)
                with open(os.path.join(self.root, "drive", "treeinfo.wox"), "rb") as f:
                    self.assertIn(b"C:.\r\n\\---ZIP\r\n", f.read())
                os.remove(os.path.join(self.root, "drive", "treeinfo.wox"))
                self.assertEqual(self.run_in({"WOX_ROOT": root}, "zip").returncode, 255, "no index: not found")
        with open(os.path.join(self.here, "treeinfo.wox"), "rb") as f:
            self.assertEqual(f.read(), USERS_FILE)


class IndexKinds(DriveCase):
    """treeinfo.wox as something other than a plain file: a lookup reads
    only a regular file, never waits and never reads on forever; a rebuild
    puts a whole new index in place of a link's final target, and leaves no
    temporary anywhere."""

    def setUp(self):
        super().setUp()
        self.index = os.path.join(self.root, "treeinfo.wox")
        self.elsewhere = os.path.join(self.root, "elsewhere")
        os.mkdir(self.elsewhere)
        os.mkdir(os.path.join(self.root, "Zip"))

    def entries(self):
        return sorted(os.listdir(self.root)) + sorted("elsewhere/" + n for n in os.listdir(self.elsewhere))

    def run_here(self, *args):
        env = dict(os.environ, WOX_ROOT=self.root)
        env.pop("COMSPEC", None)
        return subprocess.run([WOX, *args], cwd=self.root, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=10)

    def lookup(self):
        return self.run_here("zip")

    def rebuild(self):
        return self.run_here()

    def assert_failed_with(self, run, message):
        self.assertEqual(run.returncode, 255, run)
        self.assertRegex(run.stdout, REPORT.format(re.escape(message)).encode())

    def assert_drawn(self, path):
        with open(path, "rb") as f:
            self.assertIn(b"C:.\r\n+---ELSEWHERE\r\n\\---ZIP\r\n", f.read())

    def test_a_link_to_an_index_is_read_and_its_target_replaced_whole(self):
        target = os.path.join(self.elsewhere, "real.wox")
        with open(target, "wb") as f:
            f.write(INDEX)
        os.chmod(target, 0o640)
        os.symlink("elsewhere/real.wox", self.index)
        self.assertEqual(self.lookup().returncode, 0)

        before = self.entries()
        self.assertEqual(self.rebuild().returncode, 0)
        self.assertTrue(os.path.islink(self.index))
        self.assert_drawn(target)
        self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o640)
        self.assertEqual(self.entries(), before, "a temporary was left")

    def test_a_dangling_link_gets_its_target_made_where_its_directory_exists(self):
        os.symlink("elsewhere/later.wox", self.index)
        self.assert_failed_with(self.lookup(), "File not found")
        run = self.rebuild()
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        self.assertTrue(os.path.islink(self.index))
        self.assert_drawn(os.path.join(self.elsewhere, "later.wox"))

        os.remove(self.index)
        os.symlink("gone/later.wox", self.index)
        run = self.rebuild()
        self.assertEqual((run.returncode, run.stderr), (1, b"File creation error\n"))
        self.assertFalse(os.path.exists(os.path.join(self.root, "gone")))
        self.assertEqual(os.readlink(self.index), "gone/later.wox")

    def test_what_is_no_regular_file_is_refused_for_reading(self):
        kinds = [
            ("FIFO", lambda: os.mkfifo(self.index)),
            ("link to /dev/zero", lambda: os.symlink("/dev/zero", self.index)),
            ("link to a FIFO", lambda: (os.mkfifo(os.path.join(self.elsewhere, "fifo")),
                                        os.symlink("elsewhere/fifo", self.index))),
            ("directory", lambda: os.mkdir(self.index)),
            ("socket", lambda: bound_socket(self.index)),
        ]
        for what, make in kinds:
            with self.subTest(what):
                make()
                self.assert_failed_with(self.lookup(), "Path/File access error")
            clear(self.index)
            clear(os.path.join(self.elsewhere, "fifo"))

    def null_device(self):
        """A device to point links at. Root's rebuild with a fault in it
        could replace /dev/null itself: root gets a node of its own."""
        if os.geteuid() != 0:
            return "/dev/null"
        node = os.path.join(self.elsewhere, "null")
        if not os.path.exists(node):
            os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        return node

    def test_a_rebuild_onto_what_is_no_regular_file_changes_nothing(self):
        """Refused at once, never waited on, never written into: the message
        and status 1."""
        fifo = os.path.join(self.elsewhere, "fifo")
        kinds = [
            ("FIFO", lambda: os.mkfifo(self.index)),
            ("directory", lambda: os.mkdir(self.index)),
            ("link to a device", lambda: os.symlink(self.null_device(), self.index)),
            ("link to a FIFO", lambda: (os.mkfifo(fifo), os.symlink("elsewhere/fifo", self.index))),
        ]
        for what, make in kinds:
            with self.subTest(what):
                make()
                before = os.lstat(self.index), self.entries()
                reader = os.open(self.index, os.O_RDONLY | os.O_NONBLOCK) if what != "directory" else None
                run = self.rebuild()
                self.assertEqual((run.returncode, run.stderr), (1, b"File creation error\n"))
                if reader is not None:
                    self.assertEqual(os.read(reader, 100), b"")
                    os.close(reader)
                after = os.lstat(self.index), self.entries()
                self.assertEqual((after[0].st_ino, after[0].st_mode, after[1]),
                                 (before[0].st_ino, before[0].st_mode, before[1]))
            clear(self.index)
            clear(fifo)


class ProcessesOfARun(DriveCase):
    """A jump's CD runs in wox itself; the rebuild's commands keep their own
    processes. strace records every process wox makes."""

    def children(self, *args, status=0):
        trace = os.path.join(self.root, "..", os.path.basename(self.root) + ".trace")
        self.addCleanup(lambda: os.path.exists(trace) and os.remove(trace))
        env = dict(os.environ, WOX_ROOT=self.root)
        env.pop("COMSPEC", None)
        strace = ["strace", "-f", "-qq", "-e", "trace=clone,clone3,fork,vfork", "-o", trace]
        run = subprocess.run(strace + [WOX, *args], cwd=self.root, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
        self.assertEqual(run.returncode, status, run)
        with open(trace) as f:
            return [line for line in f if re.search(r"\b(clone3?|v?fork)\(", line) and "CLONE_THREAD" not in line]

    def test_a_jump_makes_no_process_and_a_rebuild_one_per_command(self):
        os.makedirs(os.path.join(self.root, "Tools", "Zip"))
        self.assertEqual(len(self.children()), 2, "the echo and the listing")
        self.assertEqual(self.children("zip"), [])
        self.assertEqual(len(self.children("nothing-like-it", status=1)), 1, "the echo")


if __name__ == "__main__":
    unittest.main()
