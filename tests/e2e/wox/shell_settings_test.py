"""The integration under every setting a user's shell may have: each row
runs one session in a real shell and checks each call's status and
directory, that cd - goes back, that a failing call returns wox's own
status (and ends a shell that exits on errors, as any failing command
does), that an ERR trap fires for the failures alone, and that nothing is
left behind. The sessions find nothing on $PATH but wox, so no call can
lean on a helper program."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from shells import ALL_SHELLS, SHELLS
from support import WOX, DriveCase

# Functions a user may have that take the names of the builtins the
# integration uses; each one fails loudly if it is called.
SHADOWING_FUNCTIONS = "; ".join(f"{name}() {{ echo ALIAS >&2; false; }}"
                                for name in ("exec", "command", "test", "local", "read", "printf", "return"))

# (shell, what the row sets, lines run before the integration is loaded,
# whether a failure ends the session, whether an ERR trap records it).
ROWS = [
    ("bash", "defaults", [], False, False),
    ("bash", "set -euo pipefail", ["set -euo pipefail"], True, False),
    ("bash", "set -eE and an ERR trap", ["set -eE -o pipefail", "trap 'record ERR' ERR"], True, True),
    ("bash", "an ERR trap", ["trap 'record ERR' ERR"], False, True),
    ("bash", "noclobber, nounset, failglob", ["set -Cu", "shopt -s failglob nullglob"], False, False),
    ("bash", "an alias named wox", ["shopt -s expand_aliases", "alias wox='echo ALIAS >&2; false'"], False, False),
    ("bash", "posix mode", ["set -o posix -eu"], True, False),
    ("bash", "functions named as builtins", [SHADOWING_FUNCTIONS], False, False),
    ("zsh", "defaults", [], False, False),
    ("zsh", "ERR_EXIT", ["setopt err_exit pipe_fail"], True, False),
    ("zsh", "ERR_RETURN", ["setopt err_return"], True, False),
    ("zsh", "NO_UNSET, NO_CLOBBER", ["setopt no_unset no_clobber warn_create_global"], False, False),
    ("zsh", "TRAPZERR", ["TRAPZERR() { record ERR }"], False, True),
    ("zsh", "ksh and sh emulation options",
     ["setopt ksh_arrays sh_word_split glob_subst rc_expand_param no_multios auto_pushd posix_builtins",
      "setopt ignore_braces no_glob rc_quotes c_bases octal_zeroes"],
     False, False),
    ("zsh", "an alias named wox", ["alias wox='echo ALIAS >&2; false'"], False, False),
    ("zsh", "functions named as builtins", [SHADOWING_FUNCTIONS], False, False),
    ("fish", "defaults", [], False, False),
    ("fish", "TMPDIR set but empty", ["set -gx TMPDIR ''"], False, False),
    ("fish", "TMPDIR unwritable", ["set -gx TMPDIR /proc"], False, False),
    ("fish", "an alias named wox", ["alias wox='echo ALIAS >&2; false'"], False, False),
]
for posix in ("dash", "ksh93", "mksh", "busybox"):
    ROWS += [
        (posix, "defaults", [], False, False),
        (posix, "set -eu", ["set -eu"], True, False),
        (posix, "noclobber", ["set -C"], False, False),
        (posix, "an alias named wox", ["alias wox='echo ALIAS >&2; false'"], False, False),
    ]
ROWS.append(("ksh93", "an ERR trap", ["trap 'record ERR' ERR"], False, True))
# What the completion files set for their own call, left exported.
for name in ("bash", "zsh", "dash", "ksh93", "mksh", "busybox"):
    ROWS.append((name, "WOX_COMPLETE exported", ["export WOX_COMPLETE=1"], False, False))
ROWS.append(("fish", "WOX_COMPLETE exported", ["set -gx WOX_COMPLETE 1"], False, False))
ROWS.append(("mksh", "an ERR trap", ["trap 'record ERR' ERR"], False, True))

SHELL_NAMED = {s.name: s for s in ALL_SHELLS}
WANTED = {s.name for s in SHELLS}


def record_function(shell, results):
    """A function `record` that appends its arguments, each ended by NUL."""
    if shell.name == "fish":
        return f"function record; printf '%s\\0' $argv >>{shell.quote(results)}; end"
    if shell.name == "mksh":  # no printf built in
        return f"record() {{ for f; do print -nr -- \"$f\"; print -n '\\0'; done >>{shell.quote(results)}; }}"
    if shell.name in ("bash", "zsh"):  # past any function named printf
        return f"record() {{ builtin printf '%s\\0' \"$@\" >>{shell.quote(results)}; }}"
    return f"record() {{ printf '%s\\0' \"$@\" >>{shell.quote(results)}; }}"


class HostileSettings(DriveCase):
    def setUp(self):
        super().setUp()
        os.makedirs(os.path.join(self.root, "Tools", "bin"))
        os.makedirs(os.path.join(self.root, "Start"))
        self.start = os.path.join(self.root, "Start")
        self.target = os.path.join(self.root, "Tools", "bin")
        self.assertEqual(self.run_wox().returncode, 0)
        self.no_index = os.path.join(self.root, "Start")
        self.scratch = tempfile.mkdtemp(prefix="wox-settings-")
        self.addCleanup(shutil.rmtree, self.scratch)
        # Nothing on $PATH but wox: no mktemp, no rm, no cat.
        self.bin = os.path.join(self.scratch, "bin")
        os.mkdir(self.bin)
        os.symlink(os.path.abspath(WOX), os.path.join(self.bin, "wox"))
        self.tmpdir = os.path.join(self.scratch, "tmp")
        os.mkdir(self.tmpdir)
        self.home = os.path.join(self.scratch, "home")
        os.mkdir(self.home)

    def session(self, shell, preamble, root, start, wanted="bin"):
        results = os.path.join(self.scratch, "results")
        open(results, "wb").close()
        q = shell.quote
        lines = [record_function(shell, results), *preamble, shell.source_line(),
                 shell.export("WOX_ROOT", root), f"{shell.cd} {q(start)}",
                 f"wox {wanted}", f"record {shell.status} \"$PWD\"",
                 "cd - >/dev/null", f"record {shell.status} \"$PWD\"",
                 "wox zzzz", f"record {shell.status} \"$PWD\"",
                 shell.export("WOX_ROOT", self.no_index),
                 "wox bin", f"record {shell.status} \"$PWD\""]
        return self.run_session(shell, lines, results)

    def run_session(self, shell, lines, results):
        script = os.path.join(self.scratch, "session")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        env = {"PATH": self.bin, "HOME": self.home, "TMPDIR": self.tmpdir, "TERM": "dumb"}
        shell_path = shutil.which(shell.command[0])
        run = subprocess.run([shell_path, *shell.command[1:], script], env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=60)
        with open(results, "rb") as f:
            fields = f.read().split(b"\0")[:-1]
        return run, [x.decode() for x in fields]

    def check(self, shell, preamble, exits, traps, root, start, target):
        run, fields = self.session(shell, preamble, root, start)
        # No match (1) is the first failing call, no index (255) the second.
        expected = ["0", target, "0", start]
        if exits:
            expected += ["ERR"] if traps else []
            self.assertEqual(run.returncode, 1, run.stderr)
        else:
            for status in ("1", "255"):
                expected += (["ERR"] if traps else []) + [status, start]
        self.assertEqual(fields, expected, run.stderr.decode(errors="replace"))
        self.assertNotIn(b"ALIAS", run.stderr)
        self.assertNotIn(b"wox: ", run.stderr, "the integration was not seen")
        self.assertEqual(os.listdir(self.tmpdir), [], "a temporary was left")
        self.assertEqual(sorted(os.listdir(self.root)), ["Start", "Tools", "treeinfo.wox"], "something was left")

    def test_every_call_keeps_status_directory_and_cd_minus(self):
        for name, setting, preamble, exits, traps in ROWS:
            if name not in WANTED:
                continue
            with self.subTest(shell=name, setting=setting):
                self.check(SHELL_NAMED[name], preamble, exits, traps, self.root, self.start, self.target)

    def test_an_unset_pwd_under_nounset_still_jumps(self):
        for shell in SHELLS:
            if shell.name == "fish":  # its PWD cannot be unset
                continue
            with self.subTest(shell=shell.name):
                results = os.path.join(self.scratch, "results")
                open(results, "wb").close()
                lines = [record_function(shell, results), shell.source_line(), shell.export("WOX_ROOT", self.root),
                         f"{shell.cd} {shell.quote(self.start)}", "set -u", "unset PWD", "wox bin",
                         'record $? "$(pwd)"']
                run, fields = self.run_session(shell, lines, results)
                self.assertEqual(fields, ["0", self.target], run.stderr)

    @unittest.skipUnless("bash" in WANTED, "bash not asked for")
    def test_bash_nocasematch_tells_names_that_differ_in_case(self):
        case = os.path.join(self.root, "Case")
        for name in ("Foo", "foo"):
            os.makedirs(os.path.join(case, name))
        self.assertEqual(self.run_wox().returncode, 0)
        bash = SHELL_NAMED["bash"]
        # Where the jump lands is the drive's choice; the start is the other.
        _, fields = self.session(bash, [], self.root, self.root, wanted="foo")
        landed = fields[1]
        other = os.path.join(case, "foo" if landed.endswith("Foo") else "Foo")
        run, fields = self.session(bash, ["shopt -s nocasematch"], self.root, other, wanted="foo")
        self.assertEqual(fields[:2], ["0", landed], run.stderr)

    @unittest.skipUnless("fish" in WANTED, "fish not asked for")
    def test_fish_history_knows_the_jump(self):
        fish = SHELL_NAMED["fish"]
        results = os.path.join(self.scratch, "results")
        open(results, "wb").close()
        script = os.path.join(self.scratch, "session.fish")
        with open(script, "w") as f:
            f.write("\n".join([record_function(fish, results), fish.source_line(),
                               fish.export("WOX_ROOT", self.root), f"cd {fish.quote(self.start)}", "wox bin",
                               "prevd", 'record "$PWD"', "nextd", 'record "$PWD"',
                               'record (dirh | string match -q -- "*$PWD*"; and echo listed)']) + "\n")
        run = subprocess.run([shutil.which("fish"), "--no-config", script], env={"PATH": self.bin, "HOME": self.home},
                             capture_output=True, timeout=60)
        with open(results, "rb") as f:
            fields = [x.decode() for x in f.read().split(b"\0")[:-1]]
        self.assertEqual(fields, [self.start, self.target, "listed"], run.stderr)

    def test_a_root_through_a_link_keeps_the_linked_path(self):
        link = os.path.join(self.scratch, "home-link")
        os.symlink(self.root, link)
        for shell in SHELLS:
            with self.subTest(shell=shell.name):
                self.check(shell, [], False, False, link, os.path.join(link, "Start"),
                           os.path.join(link, "Tools", "bin"))
        # Where the shell's own cd resolves links, so does the jump.
        physical = [("bash", ["set -P"]), ("zsh", ["setopt chase_links"])]
        for name, preamble in physical:
            if name in WANTED:
                with self.subTest(shell=name, setting=preamble[0]):
                    self.check(SHELL_NAMED[name], preamble, False, False, link, self.start, self.target)


class StrayDescriptor(DriveCase):
    """A WOX_DIR_FD left in the environment by chance, naming a user's file,
    gets no path written into that file."""

    def test_only_a_substitutions_pipe_is_written(self):
        os.makedirs(os.path.join(self.root, "Tools"))
        self.assertEqual(self.run_wox().returncode, 0)
        kept = os.path.join(self.root, "notes.txt")
        with open(kept, "w") as f:
            f.write("mine\n")
        with open(kept, "a") as f:
            fd = f.fileno()
            run = self.run_wox("tools", env={"WOX_DIR_FD": str(fd)}, pass_fds=(fd,))
        with open(kept) as f:
            self.assertEqual(f.read(), "mine\n")
        self.assertIn(b"wox: your shell stays where it was", run.stderr)


class HintWithoutIntegration(DriveCase):
    """Without the integration, the one hint names the file of the user's
    own shell family."""

    def test_the_hint_names_the_shells_own_file(self):
        os.makedirs(os.path.join(self.root, "Tools"))
        self.assertEqual(self.run_wox().returncode, 0)
        for shell, startup, file in [("/bin/bash", "~/.bashrc", "wox.bash"), ("/usr/bin/zsh", "~/.zshrc", "wox.zsh"),
                                     ("/usr/bin/fish", "config.fish", "wox.fish"), ("/bin/dash", "$ENV", "wox.sh"),
                                     ("/bin/mksh", "~/.mkshrc", "wox.sh"), ("/bin/ksh93", "~/.kshrc", "wox.sh"),
                                     ("/usr/bin/yash", "~/.yashrc", "wox.sh"), ("/usr/bin/elvish", "rc.elv", "wox.elv"),
                                     ("/usr/bin/tcsh", "~/.tcshrc", "wox.tcsh"), ("/usr/bin/xonsh", "~/.xonshrc", "wox.xsh")]:
            with self.subTest(shell=shell):
                run = self.run_wox("tools", env={"SHELL": shell})
                self.assertEqual(run.stderr.count(b"wox: "), 1, run.stderr)
                self.assertIn(startup.encode(), run.stderr)
                self.assertIn(b"/" + file.encode() + b"'", run.stderr)


INTERACTIVE = {"bash": ["--norc", "--noprofile", "-i"], "zsh": ["-f", "-i"], "fish": ["--no-config", "-i"],
               "dash": ["-i"], "ksh93": ["-i"], "mksh": ["-i"], "busybox": ["ash", "-i"]}


class FailureAtTheTerminal(DriveCase):
    """A failure's report and its wait for a key reach the terminal through
    the integration, and the key ends the call with wox's status."""

    def test_the_report_asks_for_a_key_and_the_status_is_kept(self):
        import pexpect

        env = dict(os.environ, WOX_ROOT=self.root, TERM="dumb", HOME=self.root, ENV="/dev/null")
        env["PATH"] = os.path.dirname(os.path.abspath(WOX)) + os.pathsep + env["PATH"]
        for shell in SHELLS:
            with self.subTest(shell=shell.name):
                term = pexpect.spawn(shutil.which(shell.command[0]), INTERACTIVE[shell.name], env=env,
                                     encoding="utf-8", timeout=10, dimensions=(30, 120))
                self.addCleanup(term.terminate, True)
                term.sendline(shell.source_line())
                term.sendline(f"wox zip; echo STATUS={shell.status}")
                term.expect("File not found")
                term.expect("Hit any key to return to system")
                time.sleep(0.3)
                term.send("x")
                term.expect("STATUS=255")


if __name__ == "__main__":
    unittest.main()
