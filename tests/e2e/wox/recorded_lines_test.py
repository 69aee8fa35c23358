"""wox with $COMSPEC naming a command interpreter that only records what it
is handed: the exact argument lists, and the failure report."""

import os
import re
import shutil
import unittest

from support import DriveCase

TOOLS_TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures", "tools_tree.wox")

RECORDER = """#!/bin/sh
printf '%s\\0' "$0" "$@" >>"$WOX_RECORD"
printf '\\n' >>"$WOX_RECORD"
"""


class RecordingComspec(DriveCase):
    def setUp(self):
        super().setUp()
        self.recorder_env, self.record = self.recording_comspec(RECORDER)
        self.comspec = self.recorder_env["COMSPEC"]

    def run_recorded(self, *args):
        run = self.run_wox(*args, env=self.recorder_env)
        calls = []
        if os.path.exists(self.record):
            with open(self.record, "rb") as f:
                calls = [call.split(b"\0")[:-1] for call in f.read().split(b"\n")[:-1]]
            os.remove(self.record)
        return run, calls

    def test_a_lookup_hands_over_one_line(self):
        shutil.copy(TOOLS_TREE, os.path.join(self.root, "treeinfo.wox"))
        rows = [
            (["zip"], b"cd\\TOOLS\\BIN\\ZIP", 0),
            (["xyz"], b"Echo Mo Match Found", 1),
            # The arguments are joined by single spaces, the trailing one kept.
            (["tools", ""], b"Echo Mo Match Found", 1),
        ]
        for args, line, status in rows:
            with self.subTest(args=args):
                run, calls = self.run_recorded(*args)
                self.assertEqual(run.returncode, status)
                self.assertEqual(calls, [[self.comspec.encode(), b"/C", line]])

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
