"""wox with $COMSPEC naming a command interpreter that only records what it
is handed: the exact argument lists, and the failure report."""

import os
import re
import unittest

from support import DriveCase

HEADER = b"Directory tree of drive C:\r\nVolume serial 1234-ABCD\r\nC:.\r\n"
WORKED_EXAMPLE = HEADER + (
    b"+---LETTERS\r\n"
    b"+---TOOLS\r\n"
    b"|   +---SRC\r\n"
    b"|   |   \\---OLD\r\n"
    b"|   \\---BIN\r\n"
    b"|       +---X-RAY\r\n"
    b"|       \\---ZIP\r\n"
    b"\\---GAMES\r\n"
    b"    \\---CHESS\r\n"
)

RECORDER = """#!/bin/sh
printf '%s\\0' "$0" "$@" >>"$WOX_RECORD"
printf '\\n' >>"$WOX_RECORD"
"""


class RecordingComspec(DriveCase):
    def setUp(self):
        super().setUp()
        self.comspec = os.path.join(self.root, "recorder")
        self.record = os.path.join(self.root, "record")
        with open(self.comspec, "w") as f:
            f.write(RECORDER)
        os.chmod(self.comspec, 0o755)

    def run_recorded(self, *args):
        run = self.run_wox(*args, env={"COMSPEC": self.comspec, "WOX_RECORD": self.record})
        calls = []
        if os.path.exists(self.record):
            with open(self.record, "rb") as f:
                calls = [call.split(b"\0")[:-1] for call in f.read().split(b"\n")[:-1]]
            os.remove(self.record)
        return run, calls

    def test_the_worked_example_hands_over_one_line_each(self):
        with open(os.path.join(self.root, "treeinfo.wox"), "wb") as f:
            f.write(WORKED_EXAMPLE)
        rows = [
            ("let", b"cd\\LETTERS"),
            ("zip", b"cd\\TOOLS\\BIN\\ZIP"),
            ("s", b"cd\\TOOLS\\SRC"),
            ("ray", b"cd\\TOOLS\\BIN\\X-RAY"),
            ("old", b"cd\\TOOLS\\SRC\\OLD"),
            ("chess", b"cd\\GAMES\\CHESS"),
            ("xyz", b"Echo Mo Match Found"),
        ]
        for tail, line in rows:
            with self.subTest(tail=tail):
                run, calls = self.run_recorded(tail)
                self.assertEqual(run.returncode, 0)
                self.assertEqual(calls, [[self.comspec.encode(), b"/C", line]])

    def test_further_cases(self):
        rows = [
            ("first match wins", HEADER + b"+---A\r\n|   \---DOCS\r\n\\---DOCS\r\n", ["docs"], b"cd\\A\\DOCS"),
            ("small letters unreachable", HEADER + b"+---Work\r\n", ["work"], b"Echo Mo Match Found"),
            ("one letter finds them", HEADER + b"+---Work\r\n", ["w"], b"cd\\Work"),
            ("a path never matches", WORKED_EXAMPLE, ["tools\\bin"], b"Echo Mo Match Found"),
            ("trailing spaces stay", WORKED_EXAMPLE, ["tools", ""], b"Echo Mo Match Found"),
            ("Ctrl-Z ends the index", HEADER + b"+---A\r\n\x1a\\---ZIP\r\n", ["zip"], b"Echo Mo Match Found"),
            ("an empty last line", HEADER + b"\\---A\r\n\r\n", ["b"], b"Echo Mo Match Found"),
            ("a root line with spaces", b"Listing\r\n  C:.\r\n\\---ZIP\r\n", ["zip"], b"cd\\ZIP"),
        ]
        for what, index, args, line in rows:
            with self.subTest(what):
                with open(os.path.join(self.root, "treeinfo.wox"), "wb") as f:
                    f.write(index)
                run, calls = self.run_recorded(*args)
                self.assertEqual(run.returncode, 0)
                self.assertEqual(calls, [[self.comspec.encode(), b"/C", line]])

    def test_lf_only_lines_leave_nothing_after_the_header(self):
        with open(os.path.join(self.root, "treeinfo.wox"), "wb") as f:
            f.write(b"Tree\nC:.\n+---A\n")
        run, calls = self.run_recorded("a")
        self.assertEqual(run.returncode, 255)
        self.assertRegex(run.stdout, rb"\A\r\nInput past end of file in module WOX ")
        self.assertEqual(calls, [])

    def test_the_rebuild_hands_over_three_lines_in_order(self):
        run, calls = self.run_recorded()
        self.assertEqual(run.returncode, 0)
        lines = [b"echo Making A New Info Tree", b"cd\\", b"tree/a>treeinfo.wox"]
        self.assertEqual(calls, [[self.comspec.encode(), b"/C", line] for line in lines])

    def test_a_missing_index_is_reported_on_redirected_output(self):
        run, calls = self.run_recorded("zip")
        self.assertEqual(run.returncode, 255)
        self.assertRegex(run.stdout, re.compile(
            rb"\A\r\nFile not found in module WOX      at address [0-9A-F]{4}:[0-9A-F]{4}\r\n\Z"))
        self.assertEqual(calls, [])


if __name__ == "__main__":
    unittest.main()
