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

    def test_an_interpreter_that_says_a_line_failed_makes_the_run_not_done(self):
        """Its status is its word: a line it fails, or one it is killed
        during, ends the run with 1; the rebuild still hands over all three
        lines, whichever fails."""
        failing = RECORDER + '[ "$2" = "$WOX_FAIL_ON" ] && { [ "$WOX_FAIL_BY" = kill ] && kill -9 $$; exit 3; }\nexit 0\n'
        self.recorder_env, self.record = self.recording_comspec(failing)
        shutil.copy(TOOLS_TREE, os.path.join(self.root, "treeinfo.wox"))
        rebuild = [b"echo Making A New Info Tree", b"cd\\", b"tree/a>treeinfo.wox"]
        rows = [(["zip"], b"cd\\TOOLS\\BIN\\ZIP", [b"cd\\TOOLS\\BIN\\ZIP"], "exit")]
        rows += [(["zip"], b"cd\\TOOLS\\BIN\\ZIP", [b"cd\\TOOLS\\BIN\\ZIP"], "kill")]
        rows += [([], line, rebuild, "exit") for line in rebuild]
        for args, fail_on, handed, how in rows:
            with self.subTest(args=args, fail_on=fail_on, how=how):
                self.recorder_env.update(WOX_FAIL_ON=fail_on.decode(), WOX_FAIL_BY=how)
                run, calls = self.run_recorded(*args)
                self.assertEqual(run.returncode, 1)
                self.assertEqual([call[2] for call in calls], handed)
                shutil.copy(TOOLS_TREE, os.path.join(self.root, "treeinfo.wox"))
        self.recorder_env.update(WOX_FAIL_ON="no such line")
        for args in [["zip"], []]:
            with self.subTest(args=args, fail_on=None):
                self.assertEqual(self.run_recorded(*args)[0].returncode, 0)

    def test_a_missing_index_is_reported_on_redirected_output(self):
        run, calls = self.run_recorded("zip")
        self.assertEqual(run.returncode, 255)
        self.assertRegex(run.stdout, re.compile(
            rb"\A\r\nFile not found in module WOX      at address [0-9A-F]{4}:[0-9A-F]{4}\r\n\Z"))
        self.assertEqual(calls, [])


if __name__ == "__main__":
    unittest.main()
