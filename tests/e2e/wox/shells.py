"""The shells the integration is tested in, and how to write a session's
steps in each one's language."""

import os
import shlex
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

    def source_line(self):
        return f"{self.load} {self.quote(os.path.join(SHELL_SOURCE, self.file))}"

    def record(self, results, *fields):
        """A line appending NUL-ended fields to the results file (it exists
        already, so noclobber has nothing to refuse)."""
        return f"printf '%s\\0' {' '.join(fields)} >>{self.quote(results)}"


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

# One shell when E2E_SHELL names it, so that the shells can run side by side.
SHELLS = [s for s in ALL_SHELLS if os.environ.get("E2E_SHELL", s.name) == s.name]
