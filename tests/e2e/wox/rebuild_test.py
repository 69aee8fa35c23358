"""The rebuild on a generated drive with the built-in interpreter, run as
a program on its own."""

import os
import unittest

from support import GeneratedDriveCase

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


if __name__ == "__main__":
    unittest.main()
