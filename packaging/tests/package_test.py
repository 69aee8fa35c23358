"""The Debian packages: made by packaging/build_package.sh twice, bit for
bit the same; each holds what packaging/contents lists; lintian finds
nothing in them or in the source at any level up to pedantic, and every
override it is told of says why; wox's units are sound, and its jump and completion tests pass
with the program and shell files of its unpacked tree; and installed,
used by root and by an unprivileged user, and removed, they leave nothing.

Usage: package_test.py BUILD_DIR   (where the packages are made)"""
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import pexpect

BUILD_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/package")
PACKAGING = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOP = os.path.dirname(PACKAGING)
PACKAGES = ("wox", "zeltomar")
JUMP_SHELLS = ("bash", "zsh", "fish", "dash", "ksh93", "mksh", "busybox")
# apt waits this long for the package database's lock that another
# install may hold.
LOCK_WAIT = ["-o", "DPkg::Lock::Timeout=300"]


def expected_contents(package):
    """(mode, owner, path) of each file of the package."""
    files = set()
    with open(os.path.join(PACKAGING, "contents")) as f:
        for line in f:
            fields = line.split()
            if fields and not fields[0].startswith("#") and fields[0] == package:
                files.add(tuple(fields[1:]))
    return files


def build(directory, umask):
    made = subprocess.run(["sh", os.path.join(PACKAGING, "build_package.sh"), directory],
                          capture_output=True, text=True, umask=umask)
    if made.returncode != 0:
        raise AssertionError(f"the packages were not made:\n{made.stdout}{made.stderr}")
    return made.stdout.split()


def debs_by_name(paths):
    return {os.path.basename(p).split("_")[0]: p for p in paths if p.endswith(".deb")}


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def listing(deb):
    """(mode, owner, path) of each file, and the same of each directory."""
    out = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
    files, directories = set(), set()
    for line in out.splitlines():
        mode, owner, _size, _date, _time, path = line.split(maxsplit=5)
        path = path.removeprefix(".").split(" -> ")[0]
        (directories if mode.startswith("d") else files).add((mode, owner, path))
    return files, directories


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True, text=True, check=True).stdout.strip()


def installed(package):
    done = subprocess.run(["dpkg-query", "-W", "-f", "${Status}", package], capture_output=True, text=True)
    return "install ok installed" in done.stdout


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The first under the tightest umask a builder may have (the modes
        # the packages give must not come from it), the second in another
        # directory under the usual one: neither may show in the packages.
        first = build(os.path.join(BUILD_DIR, "first"), 0o077)
        second = build(os.path.join(BUILD_DIR, "second"), 0o022)
        cls.debs, cls.second_debs = debs_by_name(first), debs_by_name(second)
        cls.changes = next(p for p in first if p.endswith(".changes"))
        cls.unpacked = tempfile.TemporaryDirectory()
        subprocess.run(["dpkg-deb", "-x", cls.debs["wox"], cls.unpacked.name], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.unpacked.cleanup()

    def test_a_second_build_is_bit_for_bit_the_same(self):
        self.assertEqual(sorted(self.debs), ["wox", "wox-dbgsym", "zeltomar", "zeltomar-dbgsym"])
        self.assertEqual({name: digest(p) for name, p in self.debs.items()},
                         {name: digest(p) for name, p in self.second_debs.items()})

    def test_each_package_holds_its_listed_files_owned_by_root(self):
        for package in PACKAGES:
            with self.subTest(package=package):
                files, directories = listing(self.debs[package])
                expected = expected_contents(package)
                self.assertEqual(sorted(files - expected), [], "files the list does not have")
                self.assertEqual(sorted(expected - files), [], "files missing")
                self.assertEqual({(mode, owner) for mode, owner, _ in directories}, {("drwxr-xr-x", "root/root")})
            with self.subTest(package=package + "-dbgsym"):
                files, _ = listing(self.debs[package + "-dbgsym"])
                symbols = [path for _, _, path in files if path.startswith("/usr/lib/debug/.build-id/")]
                self.assertEqual(len(symbols), 1, files)
                self.assertTrue(symbols[0].endswith(".debug"), symbols)

    def test_what_wox_holds_of_the_cxx_runtime_is_declared(self):
        # Linked into wox, not loaded: so its source is named in Built-Using.
        wox = os.path.join(self.unpacked.name, "usr", "bin", "wox")
        needed = subprocess.run(["objdump", "-p", wox], capture_output=True, text=True, check=True).stdout
        self.assertNotIn("libstdc++", needed)
        archive = os.path.realpath(subprocess.run(["g++", "-print-file-name=libstdc++.a"], capture_output=True,
                                                  text=True, check=True).stdout.strip())
        owner = subprocess.run(["dpkg", "-S", archive], capture_output=True, text=True, check=True).stdout
        source = subprocess.run(["dpkg-query", "-W", "-f", "${source:Package} (= ${source:Version})",
                                 owner.split(":")[0]], capture_output=True, text=True, check=True).stdout
        self.assertIn(source, field(self.debs["wox"], "Built-Using").split(", "))
        self.assertEqual(field(self.debs["zeltomar"], "Built-Using"), "")

    def test_lintian_finds_nothing_and_every_override_says_why(self):
        done = subprocess.run(["lintian", "-EvIL", "+pedantic", "--fail-on", "error,warning,pedantic",
                               self.changes], capture_output=True, text=True)
        reported = [line for line in done.stdout.splitlines() if line[:2] in ("E:", "W:", "P:")]
        self.assertEqual((done.returncode, reported), (0, []), done.stdout + done.stderr)
        for overrides in glob.glob(os.path.join(TOP, "debian", "*lintian-overrides")):
            with open(overrides) as f:
                lines = [line.strip() for line in f if line.strip()]
            for before, line in zip([""] + lines, lines):
                if not line.startswith("#"):
                    self.assertTrue(before.startswith("#"), f"{overrides}: {line} has no reason above it")

    def test_lintian_finds_nothing_in_the_source_either(self):
        with tempfile.TemporaryDirectory() as top:
            tree = os.path.join(top, "wox-1.0")
            shutil.copytree(TOP, tree, symlinks=True,
                            ignore=lambda d, names: {"build", ".git", "__pycache__"} & set(names) if d == TOP else ())
            made = subprocess.run(["dpkg-source", "-b", "."], cwd=tree, capture_output=True, text=True)
            self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
            done = subprocess.run(["lintian", "-EvIL", "+pedantic", "--fail-on", "error,warning,pedantic",
                                   *glob.glob(os.path.join(top, "*.dsc"))], capture_output=True, text=True)
            reported = [line for line in done.stdout.splitlines() if line[:2] in ("E:", "W:", "P:")]
            self.assertEqual((done.returncode, reported), (0, []), done.stdout + done.stderr)

    def test_the_source_asks_for_what_the_build_needs(self):
        # What scripts/deps.sh installs to build, less what every Debian
        # build has (build-essential).
        with open(os.path.join(TOP, "scripts", "deps.sh")) as f:
            script = f.read()
        needed = set(script.split('build_packages="', 1)[1].split('"', 1)[0].split()) - {"g++"}
        with open(os.path.join(TOP, "debian", "control")) as f:
            source = f.read().split("\n\n", 1)[0]
        asked = source.split("Build-Depends:", 1)[1].split("\n")[0]
        named = {word.split("(")[0].strip() for word in asked.split(",")}
        self.assertEqual(sorted(needed - named), [])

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


class RoundTrip(unittest.TestCase):
    """Installed with apt, used by root and by nobody, each in a home of
    their own, and purged: the daily rebuild stays off until a user turns
    it on, and nothing of the packages is left."""

    USERS = ("root", "nobody")

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("installing the packages needs root")
        for package in PACKAGES:
            if installed(package):
                raise unittest.SkipTest(f"{package} is installed here already; the test would remove it")
        debs = debs_by_name(glob.glob(os.path.join(BUILD_DIR, "first", "*.deb")))
        cls.debs = [debs[package] for package in PACKAGES]

    def apt(self, *words):
        done = subprocess.run(["apt-get", "-y", "-q", *LOCK_WAIT, *words], capture_output=True, text=True,
                              env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"), stdin=subprocess.DEVNULL)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_install_use_and_remove(self):
        self.apt("install", "--no-install-recommends", *self.debs)
        try:
            for package in PACKAGES:
                self.assertTrue(installed(package), package)
            self.assertFalse(glob.glob("/etc/systemd/user/*/wox-rebuild.timer"), "the timer was enabled")
            for user in self.USERS:
                with self.subTest(user=user):
                    self.check_use(user)
        finally:
            self.apt("purge", *PACKAGES)
        for package in PACKAGES:
            self.assertFalse(installed(package), package)
        left = [path for path in ("/usr/bin/wox", "/usr/bin/zeltomar", "/usr/share/wox", "/usr/share/doc/wox",
                                  "/usr/share/doc/zeltomar", "/usr/lib/systemd/user/wox-rebuild.timer",
                                  "/usr/share/man/man1/wox.1.gz") if os.path.lexists(path)]
        self.assertEqual(left, [])

    def check_use(self, user):
        home = tempfile.mkdtemp(prefix="wox-round-trip-")
        try:
            shutil.chown(home, user)
            as_user = [] if user == "root" else ["runuser", "-u", user, "--"]
            env = ["env", "-i", f"HOME={home}", "PATH=/usr/bin:/bin", "TERM=xterm", "LANG=C.UTF-8"]
            subprocess.run(as_user + ["mkdir", "-p", os.path.join(home, "Tools", "Bin")], cwd=home, check=True)
            # The integration as a user's start-up file loads it; the first
            # wox draws the index, the second jumps.
            jump = '. /usr/share/wox/wox.bash && cd && wox >/dev/null && wox bin && pwd'
            done = subprocess.run(as_user + env + ["bash", "-c", jump], capture_output=True, text=True,
                                  stdin=subprocess.DEVNULL, cwd=home, timeout=60)
            self.assertEqual((done.returncode, done.stdout), (0, os.path.join(home, "Tools", "Bin") + "\n"),
                             done.stderr)
            self.assertEqual(os.stat(os.path.join(home, "treeinfo.wox")).st_uid,
                             int(subprocess.run(["id", "-u", user], capture_output=True, text=True).stdout))
            self.check_stopwatch(as_user + env, home)
        finally:
            shutil.rmtree(home)

    def check_stopwatch(self, command, home):
        # One timing, then e to leave: the menu has to have been drawn.
        watch = pexpect.spawn(command[0], command[1:] + ["zeltomar"], dimensions=(25, 80), cwd=home, timeout=20)
        try:
            watch.expect("space bar to start")
            watch.send(" ")
            watch.expect("space bar to stop")
            time.sleep(0.2)
            watch.send(" ")
            watch.expect("Press e or esc to exit")
            watch.send("e")
            watch.expect(pexpect.EOF)
        finally:
            watch.close()
        self.assertEqual(watch.exitstatus, 0)


if __name__ == "__main__":
    unittest.main()
