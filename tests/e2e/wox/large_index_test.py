"""The lookup on indexes of several megabytes, read in many blocks: a drawing
that often comes back to the root and one kept below a single top
directory, the match early, late, or nowhere. The path handed to $COMSPEC
is the one a plain reading of the drawing gives."""

import os
import random
import unittest

from support import DriveCase

LINES = 150_000


def drawing(top: int, at):
    """The index's bytes and the names of each line's directory and its
    ancestors; before line `at` (None: nowhere) stands TARGET."""
    rng = random.Random(top)
    out, paths, chain = [b"Tree\r\nC:.\r\n"], [], []

    def line(depth, name):
        del chain[depth - 1 :]
        chain.append(name)
        out.append(b"|   " * (depth - 1) + rng.choice((b"+---", b"\\---")) + name + b"\r\n")
        paths.append(list(chain))

    if top > 1:
        line(1, b"USERS")
    depth = top
    for i in range(LINES):
        depth = max(top, min(depth + rng.choice((-1, 0, 0, 1)), 12 + top))
        if i == at:
            line(depth, b"TARGET")
        line(depth, b"D%d" % i)
    return b"".join(out), paths


class LargeIndexes(DriveCase):
    def test_the_path_is_the_drawing_s_at_every_place(self):
        env, record = self.recording_comspec()
        for top in (1, 2):
            for at in (10, LINES // 2, LINES - 5, None):
                with self.subTest(top=top, at=at):
                    index, paths = drawing(top, at)
                    self.assertGreater(len(index), 4 << 20)
                    self.write_index(index)
                    run = self.run_wox("target", env=env)
                    with open(record, "rb") as f:
                        handed = f.read()
                    os.remove(record)
                    if at is None:  # the interpreter only says so
                        self.assertEqual(run.returncode, 1, run)
                        self.assertFalse(handed.startswith(b"cd"), handed)
                        continue
                    self.assertEqual(run.returncode, 0, run)
                    found = next(p for p in paths if p[-1] == b"TARGET")
                    self.assertEqual(handed, b"cd" + b"".join(b"\\" + n for n in found))


if __name__ == "__main__":
    unittest.main()
