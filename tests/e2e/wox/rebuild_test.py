"""The rebuild on a generated drive with the built-in interpreter, run as
a program on its own."""

import os
import resource
import unittest

from support import DriveCase, GeneratedDriveCase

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
        self.assertIn(b'/wox.zsh"', run.stderr)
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


if __name__ == "__main__":
    unittest.main()
