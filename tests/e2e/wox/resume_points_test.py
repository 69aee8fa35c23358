"""The rebuild's resume points on a real tree large enough to have some:
jumps from them go where a plain reading of the index goes, and an index
edited by hand right after its rebuild is read as it now is."""

import os
import shutil
import stat
import tempfile
import unittest

from support import SCRATCH, DriveCase, first_match, listing


def make_wide_tree(root: str):
    """About 12,000 directories three levels deep, with long names: an index
    of some 700 KB, two resume points."""
    for a in range(24):
        for b in range(20):
            for c in range(25):
                leaf = f"leaf{a:02}x{b:02}x{c:02} and a name long enough to fill"
                os.makedirs(os.path.join(root, f"top{a:02}", f"mid{a:02}x{b:02}", leaf))


class ResumePoints(DriveCase):
    def setUp(self):
        super().setUp()
        self.cache = tempfile.mkdtemp(prefix="wox-cache-", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, self.cache, True)
        self.points = os.path.join(self.cache, "wox", "resume-points")
        make_wide_tree(self.root)
        self.index = os.path.join(self.root, "treeinfo.wox")

    def run_here(self, *args):
        return self.jump(*args, env={"XDG_CACHE_HOME": self.cache})

    def assert_jumps(self, names):
        lines = listing(self.root.encode())
        for name in names:
            with self.subTest(name=name):
                run, handed = self.run_here(name)
                target = first_match(lines, name.encode())
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(handed, target + b"/")

    def test_jumps_from_the_points_and_after_a_hand_edit(self):
        run, _ = self.run_here()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertGreater(os.path.getsize(self.index), 2 * 256 * 1024)
        self.assertEqual(stat.S_IMODE(os.stat(self.points).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(self.points)).st_mode), 0o700)
        # Leaves all over the tree, so also right after each point, where
        # lines read from a wrong place would give wrong parents.
        deep_names = [f"leaf{a:02}x{b:02}x{c:02}" for a in range(24) for b in range(0, 20, 4) for c in (0, 24)]
        deep_names += ["mid11x07", "top23"]
        self.assert_jumps(deep_names)

        # At once, so in the same second as the rebuild: a line appended,
        # for a directory made since.
        os.mkdir(os.path.join(self.root, "APPENDED"))
        with open(self.index, "ab") as f:
            f.write(b"\\---APPENDED\r\n")
        self.assert_jumps(["appended"] + deep_names)

        # Made afresh, then every line after the first leaf moved back by
        # half a line, the size and the times as they were: the points
        # would now lead into the middle of names.
        os.remove(self.index)
        self.assertEqual(self.run_here()[0].returncode, 0)
        before = os.stat(self.index)
        with open(self.index, "rb") as f:
            index = f.read()
        long, short = "leaf00x00x00 and a name long enough to fill", "leaf00x00x00-short"
        cut = len(long) - len(short)
        index = index.replace(long.upper().encode(), short.upper().encode(), 1) + b" " * (cut - 2) + b"\r\n"
        os.rename(os.path.join(self.root, "top00", "mid00x00", long), os.path.join(self.root, "top00", "mid00x00", short))
        self.assertEqual(len(index), before.st_size)
        with open(self.index, "r+b") as f:
            f.write(index)
        os.utime(self.index, ns=(before.st_atime_ns, before.st_mtime_ns))
        self.assert_jumps(deep_names)

    def test_a_resume_file_of_another_user_is_not_used(self):
        if os.geteuid() != 0:
            self.skipTest("only root can give a file to another user")
        self.assertEqual(self.run_here()[0].returncode, 0)
        with open(self.points, "rb") as f:
            good = f.read()
        # Points that would lead a lookup astray, were they taken.
        spoiled = good.replace(b"---TOP", b"---XXX")
        self.assertNotEqual(spoiled, good)
        with open(self.points, "wb") as f:
            f.write(spoiled)
        # Readable, so that only its owner keeps it from being used.
        os.chmod(self.points, 0o644)
        os.chown(self.points, 54321, 54321)
        self.assert_jumps([f"leaf{a:02}x{b:02}x00" for a in range(24) for b in range(0, 20, 4)])


if __name__ == "__main__":
    unittest.main()
