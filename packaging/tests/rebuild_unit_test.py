"""The user units that rebuild the index: systemd accepts them as they
stand, and the service's command, run as the user manager runs it (no
terminal, nothing on standard input, standard output discarded), writes the
index and nothing else, and says nothing in the journal.

Usage: rebuild_unit_test.py UNIT_DIR [ROOT]
UNIT_DIR holds the units; ROOT, where a package was unpacked, holds what
they name under /usr."""
import os
import shlex
import subprocess
import sys
import tempfile
import unittest

UNIT_DIR = sys.argv.pop(1) if len(sys.argv) > 1 else "."
ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else ""
SERVICE = os.path.join(UNIT_DIR, "wox-rebuild.service")
TIMER = os.path.join(UNIT_DIR, "wox-rebuild.timer")


def exec_start(service):
    """The service's command line, as systemd splits it ($$ stands for $,
    %% for %)."""
    with open(service) as f:
        for line in f:
            if line.startswith("ExecStart="):
                words = shlex.split(line[len("ExecStart="):].replace("$$", "$").replace("%%", "%"))
                return [ROOT + w if ROOT and w.startswith("/usr/") else w for w in words]
    raise AssertionError(f"no ExecStart in {service}")


def files_under(top):
    return sorted(os.path.relpath(os.path.join(d, name), top)
                  for d, dirs, files in os.walk(top) for name in dirs + files)


class UnitsTest(unittest.TestCase):
    def test_systemd_accepts_the_units(self):
        with tempfile.TemporaryDirectory() as runtime:
            # A user manager needs a runtime directory, even to only verify.
            env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
            done = subprocess.run(["systemd-analyze", "verify", "--user", "--man=no", SERVICE, TIMER],
                                  env=env, capture_output=True, text=True)
        # A setting systemd cannot parse is only a warning to it.
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))

    def test_the_service_writes_the_index_and_its_cache_and_nothing_else(self):
        # (the drive root under the home directory, or None for the home
        # itself; whether $WOX_ROOT names it from the home directory)
        rows = [(None, False), ("drive", False), ("-a drive, with 'quotes'", False), ("drive", True)]
        for root_name, relative in rows:
            with self.subTest(root=root_name, relative=relative), tempfile.TemporaryDirectory() as home:
                root = os.path.join(home, root_name) if root_name else home
                os.makedirs(os.path.join(root, "Tools", "bin"))
                os.makedirs(os.path.join(home, "elsewhere"))
                before = files_under(home)
                env = {"HOME": home, "PATH": os.environ["PATH"]}
                if root_name:
                    env["WOX_ROOT"] = root_name if relative else root
                # The user manager runs its services from the home directory.
                done = subprocess.run(exec_start(SERVICE), cwd=home, env=env, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                      start_new_session=True, timeout=60)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                index = os.path.relpath(os.path.join(root, "treeinfo.wox"), home)
                # The record of the directories read, which completion uses.
                cache = [".cache", ".cache/wox", ".cache/wox/directories"]
                self.assertEqual(files_under(home), sorted(before + [index] + cache))
                with open(os.path.join(root, "treeinfo.wox"), "rb") as f:
                    self.assertIn(b"\\---TOOLS\r\n    \\---BIN\r\n", f.read())

    def test_the_service_leaves_out_what_the_users_configuration_excludes(self):
        # The user manager knows nothing of a shell's variables: the file in
        # the configuration folder is what reaches the timer's rebuild.
        for pattern in ("node_modules", "~/Tools/node_modules"):
            with self.subTest(pattern=pattern), tempfile.TemporaryDirectory() as home:
                os.makedirs(os.path.join(home, "Tools", "node_modules", "left-pad"))
                os.makedirs(os.path.join(home, "Tools", "bin"))
                os.makedirs(os.path.join(home, ".config", "wox"))
                with open(os.path.join(home, ".config", "wox", "exclude"), "w") as f:
                    f.write(pattern + "\n")
                env = {"HOME": home, "PATH": os.environ["PATH"]}
                done = subprocess.run(exec_start(SERVICE), cwd=home, env=env, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                      start_new_session=True, timeout=60)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                with open(os.path.join(home, "treeinfo.wox"), "rb") as f:
                    self.assertTrue(f.read().endswith(b"C:.\r\n\\---TOOLS\r\n    \\---BIN\r\n"))

    def test_a_drive_root_that_is_missing_fails_the_service_and_writes_nothing(self):
        with tempfile.TemporaryDirectory() as home:
            env = {"HOME": home, "PATH": os.environ["PATH"], "WOX_ROOT": os.path.join(home, "gone")}
            done = subprocess.run(exec_start(SERVICE), cwd=home, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  start_new_session=True, timeout=60)
            self.assertNotEqual(done.returncode, 0)
            self.assertEqual(files_under(home), [])

    def test_an_index_that_cannot_be_written_fails_the_service_with_its_message(self):
        with tempfile.TemporaryDirectory() as home:
            os.mkdir(os.path.join(home, "treeinfo.wox"))
            env = {"HOME": home, "PATH": os.environ["PATH"]}
            done = subprocess.run(exec_start(SERVICE), cwd=home, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  start_new_session=True, timeout=60)
            self.assertEqual((done.returncode, done.stderr), (1, b"File creation error\n"))
            self.assertEqual(files_under(home), ["treeinfo.wox"])


if __name__ == "__main__":
    unittest.main()
