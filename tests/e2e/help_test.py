"""--help and --version of both programs, as a Linux user types them: only a
command line that is exactly one of them is taken so, and nothing else runs."""

import os
import re
import subprocess
import tempfile
import unittest

WOX = os.environ["WOX"]
ZELTOMAR = os.environ["ZELTOMAR"]
VERSION = os.environ["PROJECT_VERSION"]
DOCS = os.environ["DOCS"]

RECORDER = '#!/bin/sh\nprintf "%s\\n" "$2" >>"$RECORD"\n'
INDEX = b"Tree\r\nC:.\r\n+-----HELP\r\n\\-----VERSION\r\n"


class HelpAndVersion(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory(prefix="wox-help-")
        self.addCleanup(self.root.cleanup)
        with open(os.path.join(self.root.name, "treeinfo.wox"), "wb") as f:
            f.write(INDEX)
        self.record = os.path.join(self.root.name, "record")
        comspec = os.path.join(self.root.name, "recorder")
        with open(comspec, "w") as f:
            f.write(RECORDER)
        os.chmod(comspec, 0o755)
        self.env = dict(os.environ, WOX_ROOT=self.root.name, COMSPEC=comspec, RECORD=self.record, TERM="dumb")
        self.env.pop("WOX_COMPLETE", None)
        self.env.pop("WOX_DIR_FD", None)

    def run_program(self, program, *args):
        run = subprocess.run([program, *args], env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                             timeout=30)
        handed = b""
        if os.path.exists(self.record):
            with open(self.record, "rb") as f:
                handed = f.read()
            os.remove(self.record)
        return run, handed

    def test_help_shows_the_synopsis_on_standard_output(self):
        for program, synopsis in ((WOX, b"Usage: wox [NAME]\n"), (ZELTOMAR, b"Usage: zeltomar [LETTERS]\n")):
            with self.subTest(program=program):
                run, handed = self.run_program(program, "--help")
                self.assertEqual(run.returncode, 0, run)
                self.assertTrue(run.stdout.startswith(synopsis), run.stdout)
                self.assertIn(b"--version", run.stdout)
                self.assertEqual(run.stderr, b"")
                self.assertEqual(handed, b"")

    def test_version_is_the_projects(self):
        for program, name in ((WOX, "wox"), (ZELTOMAR, "zeltomar")):
            with self.subTest(program=program):
                run, handed = self.run_program(program, "--version")
                self.assertEqual((run.returncode, run.stdout, run.stderr), (0, f"{name} {VERSION}\n".encode(), b""))
                self.assertEqual(handed, b"")

    def test_the_manual_pages_name_the_same_version(self):
        for page, name in (("wox.1", "WOX"), ("zeltomar.1", "ZELTOMAR")):
            with open(os.path.join(DOCS, page)) as f:
                heading = f.readline()
            self.assertRegex(heading, rf'^\.TH {name} 1 .*"{name.lower()} {re.escape(VERSION)}"')

    def test_any_other_command_line_keeps_its_meaning(self):
        # Each is a name to look for, handed over as the lookup's own cd.
        rows = [
            (["-x"], b"Echo Mo Match Found\n"),
            (["--HELP"], b"cd\\--HELP\n"),
            (["--help", ""], b"Echo Mo Match Found\n"),  # a blank at the end counts
            (["--help", "--version"], b"Echo Mo Match Found\n"),
            (["--h"], b"cd\\--HELP\n"),
            (["--version", "x"], b"Echo Mo Match Found\n"),
            (["--versio"], b"cd\\--VERSION\n"),
        ]
        for args, line in rows:
            with self.subTest(args=args):
                run, handed = self.run_program(WOX, *args)
                self.assertEqual(handed, line)
                self.assertNotIn(b"Usage", run.stdout)

    def test_zeltomar_with_other_letters_runs_the_stopwatch(self):
        # Without a terminal that can place the cursor it fails at start,
        # which shows the stopwatch, not the help, took the command line.
        run, _ = self.run_program(ZELTOMAR, "--helpd")
        self.assertNotEqual(run.returncode, 0)
        self.assertNotIn(b"Usage", run.stdout)


if __name__ == "__main__":
    unittest.main()
