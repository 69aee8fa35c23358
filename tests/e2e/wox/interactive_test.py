"""What a user meets at the terminal beside the jump itself: the picker in
fzf, the command under a name of the user's own, and fish at Ctrl-Z or
with a cd function of the user's. Each in the shells it concerns, through
real shells, most of them in a pseudo-terminal."""

import itertools
import os
import shutil
import signal
import stat
import subprocess
import tempfile
import time
import unittest

from shells import ALL_SHELLS, MORE_SHELLS
from support import SHELL_SOURCE, WOX, DriveCase

WANTED = os.environ.get("E2E_SHELL")
SHELL_NAMED = {s.name: s for s in ALL_SHELLS + MORE_SHELLS}
DIRS = ["Tools/bin/zip", "Tools/bin/zipper", "Tools/bin/x-zig", "Games/chess", "My Documents"]

# A stand-in for fzf: it keeps what it was offered and picks the line that
# $PICK numbers, or refuses as fzf does when Escape is pressed.
STAND_IN_FZF = """#!/bin/sh
cat >"$OFFERED"
case $PICK in
refuse) exit 130 ;;
*) sed -n "${PICK}p" "$OFFERED" ;;
esac
"""

PROMPT = "READY> "
# Each shell started at a terminal, with a prompt of our own that its own
# echo of the command that sets it cannot match.
INTERACTIVE = {
    "bash": (["bash", "--norc", "--noprofile", "-i"], "PS1='READY''> '"),
    "zsh": (["zsh", "-f", "-i"], "PS1='READY''> '"),
    "fish": (["fish", "--no-config", "-i"], "function fish_prompt; echo -n 'READY''> '; end"),
}


def wanted(*names):
    return [SHELL_NAMED[n] for n in names if WANTED in (None, n)]


class TerminalDrive(DriveCase):
    def setUp(self):
        super().setUp()
        for d in DIRS:
            os.makedirs(os.path.join(self.root, d))
        self.assertEqual(self.run_wox().returncode, 0)
        self.bin = tempfile.mkdtemp(prefix="wox-bin-")
        self.addCleanup(shutil.rmtree, self.bin)
        self.env = dict(os.environ, WOX_ROOT=self.root, HOME=self.root, TERM="dumb", ENV="/dev/null")
        self.env.pop("COMSPEC", None)
        self.env["PATH"] = os.pathsep.join([self.bin, os.path.dirname(os.path.abspath(WOX)), self.env["PATH"]])

    def terminal(self, shell, *setup):
        """The shell at a terminal, its integration loaded after `setup`."""
        import pexpect

        argv, prompt = INTERACTIVE[shell.name]
        term = pexpect.spawn(shutil.which(argv[0]), argv[1:], env=self.env, encoding="utf-8", timeout=15, dimensions=(40, 160))
        self.addCleanup(term.terminate, True)
        for line in [*setup, shell.source_line(), prompt]:
            term.sendline(line)
        term.expect(PROMPT)
        return term

    @staticmethod
    def run_line(term, line, status="$?"):
        """Runs a line at the prompt: its status and where it left the shell."""
        term.sendline(f"{line}; echo STATUS={status} HERE=$PWD")
        term.expect(r"STATUS=(\d+) HERE=([^\r\n]*)\r\n")
        got = int(term.match.group(1)), term.match.group(2)
        term.expect(PROMPT)
        return got


class Picker(TerminalDrive):
    def setUp(self):
        super().setUp()
        self.offered = os.path.join(self.bin, "offered")
        with open(os.path.join(self.bin, "fzf"), "w") as f:
            f.write(STAND_IN_FZF)
        os.chmod(os.path.join(self.bin, "fzf"), 0o755)
        self.env["OFFERED"] = self.offered

    def listed(self, *text):
        env = dict(self.env, WOX_COMPLETE="1")
        return subprocess.run([WOX, *text], env=env, capture_output=True, check=True).stdout.decode()

    def test_the_choice_is_where_the_shell_goes(self):
        start = os.path.join(self.root, "Games")
        for shell in wanted("bash", "zsh", "fish"):
            status = shell.status
            # (typed, the line fzf picks, where the shell ends, status)
            rows = [
                ("woxi zi", "3", os.path.join(self.root, "Tools/bin/zipper"), 0),
                ("woxi", "2", os.path.join(self.root, "Games/chess"), 0),
                ("woxi my", "1", os.path.join(self.root, "My Documents"), 0),
                ("woxi zi", "refuse", start, 130),
            ]
            for typed, pick, end, code in rows:
                with self.subTest(shell=shell.name, typed=typed, pick=pick):
                    self.env["PICK"] = pick
                    term = self.terminal(shell, f"cd {shell.quote(start)}")
                    self.assertEqual(self.run_line(term, typed, status), (code, end))
                    with open(self.offered) as f:
                        self.assertEqual(f.read(), self.listed(*typed.split()[1:]))
                    os.remove(self.offered)

    def test_under_every_setting_of_the_users_shell(self):
        """The picker's choice and a refusal, in a script of each row of the
        settings a user may have (the integration is loaded after them)."""
        from shell_settings_test import ROWS, record_function

        zipper, start = os.path.join(self.root, "Tools/bin/zipper"), os.path.join(self.root, "Games")
        results = os.path.join(self.bin, "results")
        for name, setting, preamble, exits, traps in ROWS:
            if name not in ("bash", "zsh", "fish") or WANTED not in (None, name) or "alias" in setting:
                continue
            shell = SHELL_NAMED[name]
            with self.subTest(shell=name, setting=setting):
                open(results, "wb").close()
                script = os.path.join(self.bin, "session")
                export = shell.export
                with open(script, "w") as f:
                    f.write("\n".join([record_function(shell, results), *preamble, shell.source_line(),
                                       f"{shell.cd} {shell.quote(start)}", export("PICK", "3"), "woxi zi",
                                       f"record {shell.status} \"$PWD\"", export("PICK", "refuse"), "woxi zi",
                                       f"record {shell.status} \"$PWD\""]) + "\n")
                run = shell.run(script, self.env, 60)
                with open(results, "rb") as f:
                    fields = [x.decode() for x in f.read().split(b"\0")[:-1]]
                expected = ["0", zipper] + ([] if exits else ["130", zipper])
                if traps:
                    expected.insert(2, "ERR")
                self.assertEqual(fields, expected, run.stderr)

    def test_without_fzf_it_says_so_and_stays(self):
        os.remove(os.path.join(self.bin, "fzf"))
        self.env["PATH"] = os.pathsep.join([self.bin, os.path.dirname(os.path.abspath(WOX)), "/usr/sbin", "/sbin"])
        start = os.path.join(self.root, "Games")
        for shell in wanted("bash", "zsh", "fish"):
            with self.subTest(shell=shell.name):
                term = self.terminal(shell, f"cd {shell.quote(start)}")
                term.sendline(f"woxi zi; echo STATUS={shell.status}")
                term.expect("woxi: choosing needs fzf, which is not installed")
                term.expect(r"STATUS=(\d+)")
                self.assertEqual(term.match.group(1), "127")

    @unittest.skipUnless(shutil.which("fzf"), "fzf is not installed")
    def test_a_choice_typed_into_fzf_itself(self):
        os.remove(os.path.join(self.bin, "fzf"))
        for shell in wanted("bash", "zsh", "fish"):
            with self.subTest(shell=shell.name):
                term = self.terminal(shell)
                term.sendline(f"woxi zi; echo STATUS={shell.status} HERE=$PWD")
                # Drawn below the prompt, fzf asks where the cursor is.
                while term.expect(["~/Tools/bin/x-zig", "\x1b\\[6n"]) == 1:
                    term.send("\x1b[5;1R")
                term.send("per")
                time.sleep(0.5)
                term.send("\r")
                term.expect(r"STATUS=(\d+) HERE=([^\r\n]*)\r\n")
                self.assertEqual(term.match.groups(), ("0", os.path.join(self.root, "Tools/bin/zipper")))


class NameOfTheUsers(TerminalDrive):
    """WOX_CMD set before the integration is loaded names the jump, in every
    shell served; completion follows the name."""

    def session(self, shell, name, *lines, before=()):
        results = os.path.join(self.bin, "results")
        open(results, "wb").close()
        script = os.path.join(self.bin, "session")
        start = os.path.join(self.root, "Games")
        with open(script, "w") as f:
            f.write("\n".join([*before, shell.export("WOX_CMD", name), shell.source_line(),
                               shell.export("WOX_ROOT", self.root), f"{shell.cd} {shell.quote(start)}",
                               shell.call_and_record(name if name.isidentifier() else "wox", ["zipper"], results),
                               shell.call_and_record(name if name.isidentifier() else "wox", ["zzzz"], results),
                               *lines]) + "\n")
        run = shell.run(script, self.env, 60)
        with open(results, "rb") as f:
            return run, [x.decode() for x in f.read().split(b"\0")[:-1]]

    def test_the_jump_goes_by_the_users_name(self):
        start, zipper = os.path.join(self.root, "Games"), os.path.join(self.root, "Tools/bin/zipper")
        for shell in [s for s in ALL_SHELLS + MORE_SHELLS if WANTED in (None, s.name)]:
            with self.subTest(shell=shell.name):
                run, fields = self.session(shell, "j")
                self.assertEqual(fields, ["0", zipper, "1", zipper], run.stderr)
        # A name no function can have is refused, and wox is kept.
        for shell in [s for s in ALL_SHELLS + MORE_SHELLS if WANTED in (None, s.name)]:
            with self.subTest(shell=shell.name, name="bad name"):
                run, fields = self.session(shell, "a;b")
                self.assertEqual(fields, ["0", zipper, "1", zipper], run.stderr)
                self.assertIn(b"is no name for", run.stdout + run.stderr)
        self.assertTrue(os.path.isdir(start))

    def test_completion_follows_the_name(self):
        """Each shell's completion asked for the user's name."""
        offered = "zig\tzip\tzipper"
        checks = {
            "bash": ("complete -p {0} >/dev/null && COMP_LINE='{0} zi' COMP_POINT=${{#COMP_LINE}} "
                     "COMP_WORDS=({0} zi) COMP_CWORD=1 "
                     "&& __wox_complete {0} zi {0} && IFS=$'\\t' && echo \"OFFERED<${{COMPREPLY[*]}}>\""),
            # fish finds the completion beside the integration, which lies
            # in no folder fish looks in.
            "fish": ("echo OFFERED\\<(complete -C '{0} zi' | string replace -r '\\t.*' '' | string join \\t)\\>"),
        }
        # wox's own name too: bash-completion would look for it only in its
        # own folders, not beside an install under another prefix.
        for (name, line), command in itertools.product(checks.items(), ("j", "wox")):
            if WANTED not in (None, name):
                continue
            with self.subTest(shell=name, command=command):
                run, _ = self.session(SHELL_NAMED[name], command, line.format(command))
                self.assertIn(f"OFFERED<{offered}>".encode(), run.stdout, run.stderr)
        # Elsewhere the shell's own table names the completion for j.
        registered = {
            # and its function can be loaded, wherever the integration lies
            "zsh": ["[[ ${_comps[j]-} == _wox ]] && autoload +X _wox && echo REGISTERED"],
            "elvish": ["if (has-key $edit:completion:arg-completer j) { echo REGISTERED }"],
            "xonsh": ["print('REGISTERED' if 'wox-j' in __xonsh__.completers else 'missing')"],
            "tcsh": ["complete j | grep -q _WOX_COMPLETE && echo REGISTERED"],
        }
        for name, lines in registered.items():
            if WANTED not in (None, name):
                continue
            with self.subTest(shell=name):
                # zsh's completion is registered by the integration once compinit has run.
                before = ["autoload -Uz compinit", "compinit -u -D"] if name == "zsh" else []
                run, _ = self.session(SHELL_NAMED[name], "j", *lines, before=before)
                self.assertIn(b"REGISTERED", run.stdout, run.stderr)


class FishAtTheTerminal(TerminalDrive):
    """Ctrl-Z while wox runs leaves a working shell in fish as in bash and
    zsh: wox runs on and the shell prompts when it ends; once the terminal
    is closed nothing of the session is left. A cd function of the user's
    that takes one argument still gets the directory."""

    def slow_interpreter(self):
        slow = os.path.join(self.bin, "slow-interpreter")
        with open(slow, "w") as f:
            f.write("#!/bin/sh\nsleep 1\n")
        os.chmod(slow, 0o755)
        return slow

    def test_ctrl_z_during_a_rebuild_or_a_jump(self):
        """Both held up by an interpreter that takes its time (whose cd
        moves neither wox nor the shell)."""
        slow = self.slow_interpreter()
        start = os.path.join(self.root, "Games")
        for shell in wanted("fish", "bash", "zsh"):
            for during, line in [("a rebuild", "wox"), ("a jump", "wox zipper")]:
                with self.subTest(shell=shell.name, during=during):
                    term = self.terminal(shell, shell.export("COMSPEC", slow), f"cd {shell.quote(start)}")
                    term.sendline(f"{line}; echo STATUS={shell.status}")
                    time.sleep(0.5)
                    term.sendcontrol("z")
                    term.expect(r"STATUS=(\d+)", timeout=20)
                    self.assertEqual(term.match.group(1), "0")
                    term.expect(PROMPT)
                    self.assertEqual(self.run_line(term, "true", shell.status), (0, start))

    def test_closing_the_terminal_after_ctrl_z_leaves_nothing_running(self):
        slow = self.slow_interpreter()
        for shell in wanted("fish"):
            term = self.terminal(shell, f"{shell.export('COMSPEC', slow)}")
            term.sendline("wox")
            time.sleep(0.5)
            term.sendcontrol("z")
            time.sleep(0.3)
            session = [term.pid, *descendants(term.pid)]
            self.assertGreater(len(session), 1, "wox was not running")
            os.close(term.child_fd)  # the terminal closed: its session is hung up
            deadline = time.monotonic() + 10
            while any(alive(p) for p in session) and time.monotonic() < deadline:
                time.sleep(0.1)
            self.assertEqual([p for p in session if alive(p)], [])

    def test_what_wox_writes_reaches_the_terminal(self):
        """Whatever descriptors fish has free: a cd frees its lowest, the
        one fish then opens the terminal on for wox's output."""
        fish = SHELL_NAMED["fish"]
        if WANTED not in (None, "fish"):
            self.skipTest("fish not asked for")
        term = self.terminal(fish, f"cd {fish.quote(self.root)}")
        for line in ["wox nothere", "cd /; cd -; wox nothere"]:
            with self.subTest(line=line):
                term.sendline(f"{line}; echo STATUS=$status")
                term.expect(r"(Mo Match Found\r\n)?STATUS=(\d+)")
                self.assertEqual(term.match.groups(), ("Mo Match Found\r\n", "1"))
                term.expect(PROMPT)

    def test_a_cd_function_that_takes_one_argument(self):
        fish = SHELL_NAMED["fish"]
        if WANTED not in (None, "fish"):
            self.skipTest("fish not asked for")
        users_cd = "function cd; builtin cd $argv[1]; end"
        target = os.path.join(self.root, "Tools/bin/zipper")
        term = self.terminal(fish, users_cd)
        self.assertEqual(self.run_line(term, "wox zipper", "$status"), (0, target))
        # And in a script, where fish has no job control.
        script = os.path.join(self.bin, "session.fish")
        with open(script, "w") as f:
            f.write(f"{users_cd}\n{fish.source_line()}\nwox zipper\necho HERE=$PWD\n")
        run = subprocess.run(["fish", "--no-config", script], env=self.env, capture_output=True, timeout=30)
        self.assertIn(f"HERE={target}\n".encode(), run.stdout, run.stderr)


def descendants(pid):
    found = []
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            children = [int(c) for c in f.read().split()]
    except OSError:
        return found
    for child in children:
        found += [child, *descendants(child)]
    return found


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except OSError:
        return False


if __name__ == "__main__":
    unittest.main()
