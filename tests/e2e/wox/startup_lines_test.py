"""The start-up lines the installer prints: the user's shell's first, and
each one, pasted into its shell, loads the integration from a prefix whose
name holds characters that are syntax in shells."""

import os
import shutil
import subprocess
import tempfile
import unittest

from shells import ALL_SHELLS, MORE_SHELLS
from support import SHELL_SOURCE, WOX

SCRIPT = os.path.join(SHELL_SOURCE, "startup_lines.sh")
SHELL_NAMED = {s.name: s for s in ALL_SHELLS + MORE_SHELLS}
# The line each shell prints when the pasted line has defined the jump.
DEFINED = {
    "bash": '[ "$(type -t wox)" = function ] && echo DEFINED',
    "zsh": "[[ $(whence -w wox) == *function ]] && echo DEFINED",
    "fish": "functions -q wox; and echo DEFINED",
    "elvish": "if (eq (kind-of $wox~) fn) { echo DEFINED }",
    "tcsh": "alias wox | grep -q _wox_out && echo DEFINED",
    "xonsh": "print('DEFINED' if 'wox' in aliases else 'missing')",
    "mksh": 'case $(command -v wox) in wox) echo DEFINED ;; esac',
    "yash": 'case $(command -v wox) in wox) echo DEFINED ;; esac',
    "sh": 'case $(command -v wox) in wox) echo DEFINED ;; esac',
}
RUNS_IN = {"sh": "dash"}


class StartupLines(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.mkdtemp(prefix="wox-prefix-")
        self.addCleanup(shutil.rmtree, scratch)
        self.prefix = os.path.join(scratch, "it's $HOME `x` \\ !n and more")
        share = os.path.join(self.prefix, "share", "wox")
        os.makedirs(share)
        for name in ["wox.bash", "wox.fish", "wox.sh", "wox.elv", "wox.tcsh", "wox.xsh"]:
            shutil.copy(os.path.join(SHELL_SOURCE, name), share)
        shutil.copy(os.path.join(SHELL_SOURCE, "wox.bash"), os.path.join(share, "wox.zsh"))
        self.scratch = scratch

    def printed(self, users_shell):
        env = dict(os.environ, SHELL=users_shell)
        run = subprocess.run(["sh", SCRIPT, self.prefix], env=env, capture_output=True, text=True, check=True)
        return run.stdout.splitlines()

    def test_the_users_shell_comes_first(self):
        for path, start_up in [("/bin/bash", "~/.bashrc"), ("/usr/bin/zsh", "~/.zshrc"),
                               ("/usr/bin/fish", "config.fish"), ("/usr/bin/elvish", "rc.elv"),
                               ("/usr/bin/tcsh", "~/.tcshrc"), ("/usr/bin/xonsh", "~/.xonshrc"),
                               ("/usr/bin/yash", "~/.yashrc"), ("/bin/mksh", "~/.mkshrc"), ("/bin/dash", "$ENV")]:
            with self.subTest(shell=path):
                lines = self.printed(path)
                self.assertIn(os.path.basename(path), lines[0])
                self.assertIn(start_up, lines[1])
                # Every other shell follows, once.
                self.assertEqual(len(lines), 3 + 9 - (os.path.basename(path) in DEFINED))

    def test_each_line_pasted_into_its_shell_loads_the_integration(self):
        lines = self.printed("/bin/sh")
        pasted = {"sh": lines[1].split(":  ", 1)[1]}
        for line in lines[3:]:
            name, rest = line.strip().split(": ", 1)
            pasted[name] = rest.split(":  ", 1)[1]
        self.assertEqual(sorted(pasted), sorted(DEFINED))
        env = dict(os.environ, HOME=self.scratch, TERM="dumb")
        for name, line in pasted.items():
            with self.subTest(shell=name, line=line):
                shell = SHELL_NAMED[RUNS_IN.get(name, name)]
                script = os.path.join(self.scratch, "session")
                with open(script, "w") as f:
                    f.write(f"{line}\n{DEFINED[name]}\n")
                run = shell.run(script, env, 60)
                self.assertIn(b"DEFINED", run.stdout, run.stdout + run.stderr)

    def test_the_hint_of_wox_itself_pasted_into_its_shell_loads_the_integration(self):
        # The program installed in the prefix beside its integration names
        # that prefix in the hint it gives when no integration called it.
        bin_dir = os.path.join(self.prefix, "bin")
        os.makedirs(bin_dir)
        wox = os.path.join(bin_dir, "wox")
        shutil.copy(shutil.which(WOX), wox)
        # The rebuild moves from a subdirectory to the root, and says how to
        # let it move the shell too.
        root = os.path.join(self.scratch, "drive")
        os.makedirs(os.path.join(root, "sub"))
        for name, shell_path in [("bash", "/bin/bash"), ("zsh", "/usr/bin/zsh"), ("fish", "/usr/bin/fish"),
                                 ("sh", "/bin/sh"), ("elvish", "/usr/bin/elvish"), ("tcsh", "/usr/bin/tcsh"),
                                 ("xonsh", "/usr/bin/xonsh")]:
            with self.subTest(shell=name):
                env = dict(os.environ, HOME=self.scratch, TERM="dumb", SHELL=shell_path, WOX_ROOT=root)
                env.pop("WOX_DIR_FD", None)
                hint = subprocess.run([wox], env=env, capture_output=True, text=True,
                                      cwd=os.path.join(root, "sub")).stderr
                line = hint.splitlines()[-1].strip()
                script = os.path.join(self.scratch, "session")
                with open(script, "w") as f:
                    f.write(f"{line}\n{DEFINED[name]}\n")
                shell = SHELL_NAMED[RUNS_IN.get(name, name)]
                run = shell.run(script, dict(env, SHELL=shell_path), 60)
                self.assertIn(b"DEFINED", run.stdout, line.encode() + b"\n" + run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
