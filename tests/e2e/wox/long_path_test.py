"""Paths far longer than DOS's 122 characters: on Linux the command line is
as long as the interpreter takes (a path the system takes for the built-in
one, a program's argument for $COMSPEC), so deep directories are reached,
completion offers them, and only a line past that limit is refused."""

import os
import unittest

from support import DriveCase

REPORT = r"\A\r\nIllegal function call in module WOX      at address [0-9A-F]{4}:[0-9A-F]{4}\r\n\Z"
PATH_MAX = os.pathconf("/", "PC_PATH_MAX")
LONGEST_ARGUMENT = min(32 * os.sysconf("SC_PAGESIZE") - 1, 32767)


def chain(*names: bytes) -> bytes:
    """An index of one directory in each: a chain of the names given."""
    lines = b"".join(b"    " * i + b"\\---" + name + b"\r\n" for i, name in enumerate(names))
    return b"Tree\r\nC:.\r\n" + lines


def names_for(path_length: int, count: int):
    """`count` names whose DOS path ("\\A\\B") is `path_length` long."""
    each = path_length // count - 1
    names = [(b"N%d" % i).ljust(each, b"X") for i in range(count)]
    names[-1] += b"Y" * (path_length - sum(len(n) + 1 for n in names))
    made = sum(len(n) + 1 for n in names)
    if made != path_length:  # an assert would go under python -O
        raise ValueError(f"names for a path of {path_length} make one of {made}")
    return names


class LongPaths(DriveCase):
    def test_the_built_in_interpreter_reaches_a_deep_directory(self):
        # Three names of 200 characters: a path of 603, built by a rebuild.
        names = [(b"%c" % letter) * 200 for letter in b"abc"]
        deep = os.path.join(self.root.encode(), *names)
        os.makedirs(deep)
        self.assertEqual(self.run_wox().returncode, 0)
        run, handed = self.jump("ccc")
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(handed, deep + b"/")

    def test_the_built_in_interpreter_takes_a_line_as_long_as_a_path(self):
        # "cd" and the path: PATH_MAX - 1 characters reach the interpreter,
        # whose CD then says it cannot go there; one more is refused unrun.
        for path_length, refused in ((PATH_MAX - 3, False), (PATH_MAX - 2, True)):
            with self.subTest(path_length=path_length):
                self.write_index(chain(*names_for(path_length, 20)))
                run, handed = self.jump("n19")
                self.assertEqual(handed, b"")
                if refused:
                    self.assertEqual(run.returncode, 255)
                    self.assertRegex(run.stdout.decode(), REPORT)
                else:
                    self.assertEqual(run.stdout, b"")
                    self.assertIn(b"Invalid directory", run.stderr)

    def test_comspec_is_handed_a_line_as_long_as_an_argument_may_be(self):
        env, record = self.recording_comspec()
        for path_length, refused in ((5000, False), (LONGEST_ARGUMENT - 2, False), (LONGEST_ARGUMENT - 1, True)):
            with self.subTest(path_length=path_length):
                names = names_for(path_length, path_length // 250 + 1)
                self.write_index(chain(*names))
                run = self.run_wox(names[-1].decode(), env=env)
                if refused:
                    self.assertEqual(run.returncode, 255)
                    self.assertRegex(run.stdout.decode(), REPORT)
                    self.assertFalse(os.path.exists(record))
                else:
                    self.assertEqual(run.returncode, 0, run.stdout)
                    with open(record, "rb") as f:
                        self.assertEqual(f.read(), b"cd" + b"".join(b"\\" + n for n in names))
                    os.remove(record)

    def test_completion_offers_a_name_whose_path_is_long(self):
        names = names_for(600, 3)
        self.write_index(chain(*names) + b"\\---N2SHORT\r\n")
        root = self.root.encode()
        deep = os.path.join(root, *names)
        os.makedirs(deep)
        os.mkdir(os.path.join(root, b"N2SHORT"))
        run = self.run_wox("n2", env={"WOX_COMPLETE": "1", "HOME": self.root})
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.stdout, names[2] + b"\t~/" + b"/".join(names) + b"\nN2SHORT\t~/N2SHORT\n")


if __name__ == "__main__":
    unittest.main()
