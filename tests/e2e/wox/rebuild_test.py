"""The rebuild on a generated drive with the built-in interpreter, run as
a program on its own."""

import os
import re
import resource
import shutil
import subprocess
import unittest

from support import WOX, DriveCase, GeneratedDriveCase

HEADING_END = b"C:.\r\n"


class Rebuild(GeneratedDriveCase):
    def test_rebuild_writes_the_drawing_at_the_root(self):
        run = self.run_wox(cwd=self.deep)
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.stdout, b"Making A New Info Tree\n")
        with open(os.path.join(self.root, "treeinfo.wox"), "rb") as f:
            index = f.read()
        self.assertIn(HEADING_END, index)
        drawing = index[index.index(HEADING_END) + len(HEADING_END):]
        self.assertEqual(drawing, b"".join(line + b"\r\n" for line, _ in self.lines))
        self.assertEqual(self.run_wox(cwd=self.deep).returncode, 0)
        with open(os.path.join(self.root, "treeinfo.wox"), "rb") as f:
            self.assertEqual(f.read(), index, "the same drive gives the same index")
        self.assert_nothing_ran()

    def test_without_the_integration_wox_says_how_to_load_it_once(self):
        run = self.run_wox(cwd=self.deep, env={"SHELL": "/bin/zsh"})
        self.assertEqual(run.stderr.count(b"wox: "), 1, run.stderr)
        self.assertIn(b"~/.zshrc", run.stderr)
        self.assertIn(b"/wox.zsh'", run.stderr)
        self.assertEqual(self.run_wox("zzzz", cwd=self.root).stderr, b"", "no word when nothing moved")


class RebuildShortOfDescriptors(DriveCase):
    def test_a_walk_that_cannot_open_a_directory_keeps_the_old_index(self):
        # Deeper than a reader keeps open: with few descriptors to have, a
        # directory on the way down cannot be opened, which says nothing of
        # the tree, so the drawing would be cut short.
        path = self.root
        for _ in range(120):
            path = os.path.join(path, "d")
            os.mkdir(path)
        index = os.path.join(self.root, "treeinfo.wox")
        with open(index, "wb") as f:
            f.write(b"the old index\r\n")

        def few_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE, (24, 24))

        run = self.run_wox(preexec_fn=few_descriptors)
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"Too many open files", run.stderr)
        with open(index, "rb") as f:
            self.assertEqual(f.read(), b"the old index\r\n")


class Statuses(DriveCase):
    """A command that fails ends wox with 1 after its message, and leaves
    the earlier index as it was."""

    def setUp(self):
        super().setUp()
        self.index = os.path.join(self.root, "treeinfo.wox")

    def in_mounts_of_its_own(self, script):
        """`script` run by sh in a mount namespace of its own, with $WOX,
        $ROOT and $INDEX set; root only."""
        if os.geteuid() != 0 or not shutil.which("unshare"):
            self.skipTest("mounting needs root")
        env = dict(os.environ, WOX=os.path.abspath(WOX), ROOT=self.root, INDEX=self.index, WOX_ROOT=self.root)
        env.pop("COMSPEC", None)
        return subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-euc", script],
                              cwd=self.root, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)

    def test_a_jump_to_a_directory_gone_since_ends_with_1(self):
        os.mkdir(os.path.join(self.root, "Gone"))
        self.assertEqual(self.run_wox().returncode, 0)
        os.rmdir(os.path.join(self.root, "Gone"))
        run = self.run_wox("gone")
        self.assertEqual((run.returncode, run.stderr), (1, b"Invalid directory\n"))
        run = self.run_wox("nothing-like-it")
        self.assertEqual((run.returncode, run.stdout), (1, b"Mo Match Found\n"))

    def test_a_listing_that_cannot_be_written_ends_with_1(self):
        # (the root mounted, what the mount holds, the message)
        rows = [
            ("read-only", "mount -t tmpfs -o ro tmpfs \"$ROOT\"", "File creation error"),
            ("full", "mount -t tmpfs -o size=16k tmpfs \"$ROOT\"\n"
                     "printf 'the earlier index\\r\\n' >\"$INDEX\"\n"
                     "cd \"$ROOT\" && for i in $(seq 600); do mkdir \"a-name-long-enough-to-fill-the-disk-$i\"; done",
             "Insufficient disk space"),
        ]
        for what, mount, message in rows:
            with self.subTest(what):
                run = self.in_mounts_of_its_own(f"{mount}\nset +e\n\"$WOX\"\necho \"status $?\"\nls -a \"$ROOT\" | grep -c '^\\.treeinfo' || true\n"
                                                "cat \"$INDEX\" 2>/dev/null || true")
                self.assertEqual(run.stderr, message.encode() + b"\n", run)
                self.assertIn(b"status 1\n0\n", run.stdout, "wox's status, and no temporary left")
                if what == "full":
                    self.assertTrue(run.stdout.endswith(b"the earlier index\r\n"), run.stdout)

    def test_without_a_mount_table_the_rebuild_says_so_and_walks_nothing(self):
        os.mkdir(os.path.join(self.root, "Mounted"))
        mounted = "mount -t tmpfs tmpfs \"$ROOT/Mounted\"\nmkdir \"$ROOT/Mounted/Inside\"\n"
        run = self.in_mounts_of_its_own(mounted + "set +e\n\"$WOX\"\necho \"status $?\"\ncat \"$INDEX\"")
        self.assertEqual(run.stderr, b"", run)
        self.assertNotIn(b"INSIDE", run.stdout, "a pruned mount was walked")
        self.assertIn(b"status 0\n", run.stdout)

        with open(self.index, "wb") as f:
            f.write(b"the earlier index\r\n")
        run = self.in_mounts_of_its_own(mounted + "mount -t tmpfs tmpfs /proc\n"
                                        "set +e\n\"$WOX\"\necho \"status $?\"\ncat \"$INDEX\"")
        self.assertEqual(run.stderr, b"Mount table not readable - /proc/self/mountinfo\n", run)
        self.assertTrue(run.stdout.endswith(b"status 1\nthe earlier index\r\n"), run.stdout)


class CrashSafety(DriveCase):
    def test_the_new_index_is_flushed_before_its_rename_and_the_directory_after(self):
        if not shutil.which("strace"):
            self.skipTest("needs strace")
        os.mkdir(os.path.join(self.root, "Tools"))
        trace = self.root + ".trace"
        self.addCleanup(lambda: os.path.exists(trace) and os.remove(trace))
        env = dict(os.environ, WOX_ROOT=self.root)
        env.pop("COMSPEC", None)
        run = subprocess.run(["strace", "-f", "-qq", "-y", "-o", trace, "-e",
                              "trace=fsync,fdatasync,rename,renameat,renameat2", WOX],
                             cwd=self.root, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0, run)
        with open(trace) as f:
            # Those of the drive's files (descriptors shown with their paths),
            # not of what the rebuild keeps in the cache folder.
            lines = [line for line in f if f"<{self.root}>" in line or f"<{self.root}/" in line]
        # rename, renameat or renameat2: one replacement by any of them
        calls = [m.group(1) for line in lines for m in re.finditer(r"\b(fsync|fdatasync|rename)(?:at2?)?\(", line)]
        self.assertEqual(calls, ["fsync", "rename", "fsync"])


if __name__ == "__main__":
    unittest.main()
