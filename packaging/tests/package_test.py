"""The Debian package: made by packaging/build_package.sh, it holds what
packaging/contents lists, lintian finds no error or warning in it that the
package does not explain, its units are sound, and wox's jump tests pass
with the program and shell files from its unpacked tree.

Usage: package_test.py BUILD_DIR   (where the package is made)"""
import os
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR = sys.argv.pop(1) if len(sys.argv) > 1 else "build/package"
PACKAGING = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOP = os.path.dirname(PACKAGING)
JUMP_SHELLS = ("bash", "zsh", "fish", "dash", "ksh93", "mksh", "busybox")


def expected_contents():
    """(mode, owner, path) of each file."""
    files = set()
    with open(os.path.join(PACKAGING, "contents")) as f:
        for line in f:
            fields = line.split()
            if fields and not fields[0].startswith("#"):
                files.add(tuple(fields))
    return files


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Made under the tightest umask a builder may have: the modes the
        # package gives must not come from it.
        made = subprocess.run(["sh", os.path.join(PACKAGING, "build_package.sh"), BUILD_DIR],
                              capture_output=True, text=True, umask=0o077)
        if made.returncode != 0:
            raise AssertionError(f"the package was not made:\n{made.stdout}{made.stderr}")
        cls.package = made.stdout.splitlines()[-1]
        cls.unpacked = tempfile.TemporaryDirectory()
        subprocess.run(["dpkg-deb", "-x", cls.package, cls.unpacked.name], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.unpacked.cleanup()

    def test_it_holds_the_listed_files_owned_by_root(self):
        listing = subprocess.run(["dpkg-deb", "-c", self.package], capture_output=True, text=True,
                                 check=True).stdout
        files, directories = set(), set()
        for line in listing.splitlines():
            mode, owner, _size, _date, _time, path = line.split(maxsplit=5)
            (directories if mode.startswith("d") else files).add((mode, owner, path.removeprefix(".")))
        expected = expected_contents()
        self.assertEqual(sorted(files - expected), [], "files the list does not have")
        self.assertEqual(sorted(expected - files), [], "files missing")
        self.assertEqual({(mode, owner) for mode, owner, _ in directories}, {("drwxr-xr-x", "root/root")})

    def test_lintian_finds_nothing_unexplained(self):
        done = subprocess.run(["lintian", "--fail-on", "error,warning", self.package], capture_output=True,
                              text=True)
        reported = [line for line in done.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual((done.returncode, reported), (0, []), done.stdout + done.stderr)

    def test_its_units_are_sound_and_run_its_program(self):
        units = os.path.join(self.unpacked.name, "usr", "lib", "systemd", "user")
        done = subprocess.run([sys.executable, os.path.join(PACKAGING, "tests", "rebuild_unit_test.py"), units,
                               self.unpacked.name], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr[-3000:])

    def test_jumps_from_its_tree(self):
        usr = os.path.join(self.unpacked.name, "usr")
        for shell in JUMP_SHELLS:
            with self.subTest(shell=shell):
                env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1", E2E_SHELL=shell,
                           WOX=os.path.join(usr, "bin", "wox"), WOX_SHELL_SOURCE=os.path.join(usr, "share", "wox"))
                done = subprocess.run([sys.executable, os.path.join(TOP, "tests", "e2e", "wox", "jump_test.py")],
                                      env=env, capture_output=True, text=True, timeout=600)
                self.assertEqual(done.returncode, 0, done.stderr[-3000:])

    def test_completes_from_its_tree(self):
        usr = os.path.join(self.unpacked.name, "usr")
        share = os.path.join(usr, "share")
        env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1", WOX=os.path.join(usr, "bin", "wox"),
                   WOX_SHELL_SOURCE=os.path.join(share, "wox"),
                   WOX_BASH_COMPLETION=os.path.join(share, "bash-completion", "completions", "wox"),
                   WOX_ZSH_COMPLETION_DIR=os.path.join(share, "zsh", "vendor-completions"),
                   WOX_FISH_COMPLETION=os.path.join(share, "fish", "vendor_completions.d", "wox.fish"))
        done = subprocess.run([sys.executable, os.path.join(TOP, "tests", "e2e", "wox", "completion_test.py")],
                              env=env, capture_output=True, text=True, timeout=600)
        self.assertEqual(done.returncode, 0, done.stderr[-3000:])


if __name__ == "__main__":
    unittest.main()
