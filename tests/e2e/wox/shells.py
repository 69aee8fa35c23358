"""The shells the integration is tested in, and how to write a session's
steps in each one's language."""

import os
import shlex
import subprocess
from dataclasses import dataclass
from typing import Callable

from support import SHELL_SOURCE


def fish_quote(text: str) -> str:
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def posix_export(name, value):
    return f"export {name}={shlex.quote(value)}"


@dataclass
class Shell:
    """One shell: how to start it on a script, which integration file it
    loads, and how its language says the few things a session needs."""

    name: str
    command: list
    file: str
    load: str = "."
    quote: Callable[[str], str] = shlex.quote
    status: str = "$?"
    export: Callable[[str, str], str] = posix_export
    cd: str = "builtin cd --"
    posix: bool = False
    # Whether a directory's name may end in a newline for its cd.
    holds_newlines: bool = True

    def source_line(self):
        return f"{self.load} {self.quote(os.path.join(SHELL_SOURCE, self.file))}"

    def record(self, results, *fields):
        """A line appending NUL-ended fields to the results file (it exists
        already, so noclobber has nothing to refuse)."""
        return f"printf '%s\\0' {' '.join(fields)} >>{self.quote(results)}"

    def call(self, command, args):
        return " ".join([command, *(self.quote(a) for a in args)])

    def call_and_record(self, command, args, results):
        """Lines that run the command and append its status and the
        directory the shell is left in."""
        return self.call(command, args) + "\n" + self.record(results, self.status, '"$PWD"')

    def run(self, script, env, timeout, prefix=()):
        """Runs a script in the shell (after the prefix's command, which
        runs it), as a user's start-up file would."""
        return subprocess.run([*prefix, *self.command, script], env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout)


def _fish_export(name, value):
    return f"set -gx {name} {fish_quote(value)}"


ALL_SHELLS = [
    Shell("bash", ["bash", "--norc", "--noprofile"], "wox.bash"),
    Shell("zsh", ["zsh", "-f"], "wox.zsh"),
    Shell("fish", ["fish", "--no-config"], "wox.fish", load="source", quote=fish_quote, status="$status",
          export=_fish_export),
    Shell("dash", ["dash"], "wox.sh", cd="cd --", posix=True),
    Shell("ksh93", ["ksh93"], "wox.sh", cd="cd --", posix=True),
    Shell("mksh", ["mksh"], "wox.sh", cd="cd --", posix=True),
    Shell("busybox", ["busybox", "ash"], "wox.sh", cd="cd --", posix=True),
]

def elvish_quote(text: str) -> str:
    return "'" + text.replace("'", "''") + "'"


class Elvish(Shell):
    """Its integration is for the editor's namespace, so a session is typed
    at a real terminal: the lines up to the integration's, then the rest of
    the script evaluated there. wox's failure is an exception."""

    def source_line(self):
        return f"eval (slurp < {self.quote(os.path.join(SHELL_SOURCE, self.file))})"

    def call(self, command, args):
        # At a terminal a failure's report would wait for a key.
        return super().call(command, args) + " < /dev/null"

    def call_and_record(self, command, args, results):
        return (f"try {{ {self.call(command, args)}; set st = 0 }} catch e {{ set st = $e[reason][exit-status] }}\n"
                f"printf \"%s\\x00%s\\x00\" $st $pwd >> {self.quote(results)}")

    def run(self, script, env, timeout, prefix=()):
        import pexpect

        # Typed: the lines up to the integration's; the rest is evaluated
        # where the integration has put its names.
        with open(script) as f:
            lines = f.read().split("\n")
        loaded = next(i for i, line in enumerate(lines) if line.startswith("eval (slurp <")) + 1
        typed, rest = lines[:loaded], "\n".join(lines[loaded:])
        with open(script + ".rest", "w") as f:
            f.write("var st = 0\n" + rest + "\necho ENDOFSESSION\n")
        argv = [*prefix, *self.command]
        terminal = pexpect.spawn(argv[0], argv[1:], env=env, timeout=timeout, dimensions=(50, 200))
        try:
            for line in typed:
                terminal.sendline(line)
            terminal.sendline(f"eval (slurp < {self.quote(script + '.rest')}); exit")
            terminal.expect(pexpect.EOF)
        finally:
            terminal.close(force=True)
            os.remove(script + ".rest")
        shown = terminal.before.replace(b"\r\n", b"\n")
        ended = b"ENDOFSESSION" in shown
        return subprocess.CompletedProcess(self.command, 0 if ended else 1, shown, b"" if ended else shown)


def xonsh_quote(text: str) -> str:
    return "@(" + repr(text) + ")"


class Xonsh(Shell):
    """Its parser takes long over each line, so a session's steps are a
    table that one loop runs."""

    def call_and_record(self, command, args, results):
        return (f"_p = ![{self.call(command, args)}]\n"
                f"with open({results!r}, 'ab') as _f: _f.write(f\"{{_p.returncode}}\\0{{__xonsh__.env['PWD']}}\\0\".encode())")

    def session_script(self, steps, command, results):
        return "\n".join([
            self.source_line(),
            f"for _root, _start, _args in {[(root, start, args) for start, args, root in steps]!r}:",
            "    $WOX_ROOT = _root",
            "    cd @(_start)",
            f"    _p = ![{command} @(_args)]",
            f"    with open({results!r}, 'ab') as _f:",
            "        _f.write(f\"{_p.returncode}\\0{__xonsh__.env['PWD']}\\0\".encode())",
        ]) + "\n"


def tcsh_quote(text: str) -> str:
    return "'" + text.replace("'", "'\\''").replace("!", "\\!") + "'"


# Served by files of their own, or yash by the POSIX one, and tested in
# the jumps; each named by E2E_SHELL alone.
MORE_SHELLS = [
    Elvish("elvish", ["elvish", "-norc"], "wox.elv", load="eval (slurp <", quote=elvish_quote, cd="cd",
           export=lambda name, value: f"set E:{name} = {elvish_quote(value)}"),
    Shell("tcsh", ["tcsh", "-f"], "wox.tcsh", load="source", quote=tcsh_quote, status="$status", cd="cd",
          holds_newlines=False, export=lambda name, value: f"setenv {name} {tcsh_quote(value)}"),
    Xonsh("xonsh", ["xonsh", "--no-rc"], "wox.xsh", load="source", quote=xonsh_quote, cd="cd", export=lambda name, value: f"${name} = {value!r}"),
    Shell("yash", ["yash"], "wox.sh", cd="cd --", posix=True),
]

# One shell when E2E_SHELL names it, so that the shells can run side by side.
SHELLS = [s for s in ALL_SHELLS if os.environ.get("E2E_SHELL", s.name) == s.name]
JUMP_SHELLS = SHELLS + [s for s in MORE_SHELLS if os.environ.get("E2E_SHELL") == s.name]
