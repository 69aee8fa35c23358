"""wox on a generated drive with the built-in interpreter, from bash, zsh,
fish and the POSIX shells with the shell integration loaded: the rebuild,
then a jump to every listed directory."""

import os
import stat
import subprocess
import unittest

from shells import JUMP_SHELLS
from support import WOX, GeneratedDriveCase, first_match, without_file_access_override


def session_script(shell, steps, results):
    if hasattr(shell, "session_script"):
        return shell.session_script(steps, "wox", results)
    lines = [shell.source_line()]
    for start, args, root in steps:
        lines.append(shell.export("WOX_ROOT", root))
        lines.append(f"{shell.cd} {shell.quote(start)}")
        lines.append(shell.call_and_record("wox", args, results))
    return "\n".join(lines) + "\n"


class RebuildAndJump(GeneratedDriveCase):
    def steps(self):
        """(start, arguments, root, where the shell must end, status)."""

        def jump(start, prefix):
            # An unreadable directory is listed, but no one can go in.
            found = first_match(self.lines, prefix.encode())
            enterable = found and os.stat(found).st_mode & stat.S_IXUSR
            # No match, or a CD that fails, ends with 1 where the shell was.
            return (start, [prefix], self.root, found.decode() if enterable else start, 0 if enterable else 1)

        def prefix_for(i, path):
            # The shortest beginning that leads to the directory itself, so
            # that every directory the lookup can reach is reached.
            name = os.path.basename(path).decode()
            for n in range(1, len(name) + 1):
                if first_match(self.lines, name[:n].encode()) == path:
                    return name[:n]
            return name[: 1 + i % 4]

        steps = [(self.deep, [], self.root, self.root, 0)]
        steps += [jump(self.root, prefix_for(i, path)) for i, (_, path) in enumerate(self.lines)]
        for unlisted in ["zzzz", ".hidden", "link-to", "inside"]:
            steps.append(jump(self.deep, unlisted))
        self.assertEqual(steps[-4][3], self.deep, "zzzz matches nothing")
        empty = os.path.join(self.root, "Games")  # a drive with no index
        steps.append((self.deep, ["zip"], empty, self.deep, 255))
        return steps

    def test_every_listed_directory_is_reached_from_each_shell(self):
        steps = self.steps()
        for shell in JUMP_SHELLS:
            with self.subTest(shell=shell.name):
                run = self.session(shell, steps)
                self.assertIn(b"Making A New Info Tree\n", run.stdout)
        self.assert_nothing_ran()

    def test_the_shell_follows_into_any_name(self):
        # Names the shells' syntax would take apart, through an index of our
        # own; and a drive root whose own name ends in line ends.
        names = ["-DASH", "Q'UO\"TE", "SP ACE ", "$(touch PWNED)"]
        for name in names:
            os.makedirs(os.path.join(self.root, name), exist_ok=True)
        self.write_index(b"C:.\r\n+----DASH\r\n+---Q'UO\"TE\r\n+---SP ACE \r\n\\---$(touch PWNED)\r\n")
        steps = [(self.deep, [prefix], self.root, os.path.join(self.root, name), 0)
                 for prefix, name in zip(["-d", "q'", "sp", "$("], names)]
        trailing = os.path.join(self.root, "TRAIL\n\n")
        os.makedirs(os.path.join(trailing, "IN"))
        steps += [(self.deep, [], trailing, trailing, 0), (self.deep, ["in"], trailing, os.path.join(trailing, "IN"), 0)]
        for shell in JUMP_SHELLS:
            with self.subTest(shell=shell.name):
                self.session(shell, steps)
        self.assert_nothing_ran()

    def session(self, shell, steps):
        """Runs the steps in one session of the shell and checks where each
        left it and with which status."""
        # tcsh's command substitution ends a name at a newline; xonsh takes
        # a last argument ending in ">" for a redirection, quoted or not.
        steps = [s for s in steps if (shell.holds_newlines or "\n" not in s[3])
                 and not (shell.name == "xonsh" and s[1] and s[1][-1].endswith(">"))]
        results = os.path.join(self.root, f"results.{shell.name}")
        script = os.path.join(self.root, f"session.{shell.name}")
        with open(script, "w") as f:
            f.write(session_script(shell, [(s, a, r) for s, a, r, _, _ in steps], results))
        open(results, "wb").close()
        run = shell.run(script, self.session_env(), 600, prefix=without_file_access_override())
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertNotIn(b"wox: ", run.stderr)
        with open(results, "rb") as f:
            fields = f.read().split(b"\0")[:-1]
        got = [(int(fields[k]), fields[k + 1].decode()) for k in range(0, len(fields), 2)]
        self.assertEqual(len(got), len(steps))
        for (start, args, _, end, status), g in zip(steps, got):
            self.assertEqual(g, (status, end), f"{shell.name}: wox {args!r} from {start!r}")
        os.remove(results)
        os.remove(script)
        return run

    @staticmethod
    def session_env():
        """The built wox first on the path, the built-in interpreter."""
        env = dict(os.environ)
        env.pop("COMSPEC", None)
        env["PATH"] = os.path.dirname(os.path.abspath(WOX)) + os.pathsep + env["PATH"]
        return env


if __name__ == "__main__":
    unittest.main()
