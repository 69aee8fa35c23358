"""Completion of names from the index: what wox lists when asked, checked
against the model on a generated drive, and what bash, zsh and fish offer
through their own completion machinery, on a drive with names that hold
spaces and hyphens, and with no index at all."""

import os
import re
import shlex
import shutil
import subprocess
import time
import unittest

from shells import ALL_SHELLS, MORE_SHELLS, SHELLS, elvish_quote, fish_quote, tcsh_quote
from support import SHELL_SOURCE, WOX, DriveCase, GeneratedDriveCase, candidates, every_directory, listing

# The completion files of the source tree, or (for an installed tree, whose
# files lie in each shell's own directory) the ones these variables name.
COMPLETION = os.path.join(SHELL_SOURCE, "completion")
BASH_COMPLETION = os.environ.get("WOX_BASH_COMPLETION", os.path.join(COMPLETION, "wox.bash"))
ZSH_COMPLETION_DIR = os.environ.get("WOX_ZSH_COMPLETION_DIR", COMPLETION)
FISH_COMPLETION = os.environ.get("WOX_FISH_COMPLETION", os.path.join(COMPLETION, "wox.fish"))
WANTED = {s.name for s in SHELLS}
SHELL_NAMED = {s.name: s for s in ALL_SHELLS + MORE_SHELLS}


def listed(run):
    """wox's candidate lines as (name, path) pairs."""
    return [tuple(line.split(b"\t")) for line in run.stdout.split(b"\n")[:-1]]


class CandidatesFromTheIndex(GeneratedDriveCase):
    def test_candidates_are_the_names_the_lookup_would_match(self):
        """Spelled as stored, beside the path the jump lands in, with the
        home directory as "~" (the drive's root, or a directory above it), but
        not a home whose path only begins the drive's, as "/home/an" does
        "/home/anna"."""
        self.assertEqual(self.run_wox().returncode, 0)
        tails = {b"-", b"x", b"zz", b"s ", b"a-b", b"\xc3"}
        for line, _ in self.lines:
            name = line.lstrip(b"|+\\- ")
            tails.update({name[:1], name[:2], name[:3], name})
            if b"-" in name:
                tails.add(name.split(b"-", 1)[1][:2])
        for home in [self.root, os.path.dirname(self.root), self.root[:-1], "/nowhere"]:
            for tail in sorted(tails):
                with self.subTest(tail=tail, home=home):
                    run = self.run_wox(tail, env={"WOX_COMPLETE": "1", "HOME": home})
                    self.assertEqual((run.returncode, run.stderr), (0, b""))
                    self.assertEqual(listed(run), candidates(self.lines, tail, home.encode()))

    def test_with_no_text_every_directory_is_listed(self):
        self.assertEqual(self.run_wox().returncode, 0)
        run = self.run_wox(env={"WOX_COMPLETE": "1", "HOME": self.root})
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        self.assertEqual(listed(run), every_directory(self.lines, self.root.encode()))

    def test_without_an_index_nothing_is_listed(self):
        for tail, index in [("zi", None), ("zi", b""), ("zi", b"header only\r\n"), ("zi", b"C:.\r\n"), ("", b""),
                            ("", None)]:
            with self.subTest(tail=tail, index=index):
                path = os.path.join(self.root, "treeinfo.wox")
                if os.path.exists(path):
                    os.remove(path)
                if index is not None:
                    with open(path, "wb") as f:
                        f.write(index)
                run = self.run_wox(*([tail] if tail else []), env={"WOX_COMPLETE": "1"})
                self.assertEqual((run.returncode, run.stdout, run.stderr), (0, b"", b""))


class ShownAsTheJumpFindsThem(DriveCase):
    def complete(self, *args):
        return self.run_wox(*args, env={"WOX_COMPLETE": "1", "HOME": self.root})

    def test_twins_and_vanished_directories_are_shown_as_the_jump_finds_them(self):
        """Names that share their capitals lead where the jump goes: the
        index's line for "PROJ" stands for the first twin in the listing's
        order under which the rest is found. A directory removed since the
        index was made is offered no more."""
        for d in ["Proj/old", "proj/new", "Tools/Gone", "Tools/Kept", "Games"]:
            os.makedirs(os.path.join(self.root, d), exist_ok=True)
        self.assertEqual(self.run_wox().returncode, 0)
        os.rmdir(os.path.join(self.root, "Tools", "Gone"))
        rows = [("ne", [(b"new", b"~/proj/new")]), ("ol", [(b"old", b"~/Proj/old")]),
                ("proj", [(b"Proj", b"~/Proj")]), ("g", [(b"Games", b"~/Games")]), ("ke", [(b"Kept", b"~/Tools/Kept")])]
        for tail, wanted in rows:
            with self.subTest(tail=tail):
                run = self.complete(tail)
                self.assertEqual(listed(run), wanted)
        every = listed(self.complete())
        self.assertIn((b"new", b"~/proj/new"), every)
        paths = [path for _, path in every]
        self.assertNotIn(b"~/Tools/Gone", paths)
        self.assertEqual(len(paths), len(set(paths)), "a directory offered twice")

    def test_twins_the_index_does_not_show_are_shown_where_the_jump_goes(self):
        """The index tells which twins there were, but not which there are:
        a twin made after the rebuild, or one the rebuild left out, may come
        first in the search. What completion shows is where the jump goes."""
        # (directories at the rebuild, what the rebuild leaves out, made
        # after it, typed, the name and path shown)
        rows = [
            (["proj/new"], "", ["Proj"], "proj", (b"Proj", b"~/Proj")),
            (["proj/new"], "", ["Proj"], "new", (b"new", b"~/proj/new")),
            (["proj/new"], "", ["PROJ/new"], "new", (b"new", b"~/PROJ/new")),
            (["src/a/lib"], "", ["Src/a", "src/A/lib"], "lib", (b"lib", b"~/src/A/lib")),
            (["Build", "build/x"], "Build", [], "build", (b"Build", b"~/Build")),
            (["Build", "build/x"], "Build", [], "x", (b"x", b"~/build/x")),
            (["docs"], "", ["Docs-link"], "docs", (b"docs", b"~/docs")),
        ]
        for before, excluded, after, tail, wanted in rows:
            with self.subTest(before=before, excluded=excluded, after=after, tail=tail):
                for entry in os.listdir(self.root):
                    path = os.path.join(self.root, entry)
                    if os.path.islink(path) or not os.path.isdir(path):
                        os.remove(path)
                    else:
                        shutil.rmtree(path)
                for d in before:
                    os.makedirs(os.path.join(self.root, d))
                self.assertEqual(self.run_wox(env={"WOX_EXCLUDE": excluded}).returncode, 0)
                for d in after:
                    if d.endswith("-link"):
                        os.symlink(self.root, os.path.join(self.root, d[: -len("-link")]))
                    else:
                        os.makedirs(os.path.join(self.root, d))
                self.assertEqual(listed(self.complete(tail))[:1], [wanted])
                _, landed = self.jump(tail)
                self.assertEqual(b"~" + landed[len(self.root):-1], wanted[1])

    def test_a_list_that_cannot_be_written_whole_is_not_done(self):
        """Into a full disk a list ends with status 1, whether it is written
        at its end (one name) or on the way (as many names as are held at
        once, the most a text is offered; every directory, for the picker)."""
        for parent in range(11):
            for child in range(1000):
                os.makedirs(os.path.join(self.root, "D%02d" % parent, "c%02d%03d" % (parent, child)))
        self.assertEqual(self.run_wox().returncode, 0)
        with open("/dev/full", "wb") as full:
            for typed, names in [(["d00"], 1), (["c"], 10000), ([], 11011)]:
                self.assertEqual(len(listed(self.complete(*typed))), names)
                run = self.run_wox(*typed, env={"WOX_COMPLETE": "1", "HOME": self.root}, stdout=full)
                self.assertEqual((run.returncode, run.stderr), (1, b""), typed)

    def test_a_list_longer_than_one_batch_is_shown_whole_and_each_directory_once(self):
        """Every directory of a drive larger than the lines shown at once:
        nothing lost or repeated where one batch ends and the next begins,
        and twins on either side of that line shown once, as the first."""
        for parent in range(99):
            for child in range(100):
                os.makedirs(os.path.join(self.root, "D%02d" % parent, "c%03d" % child))
        # The 10,000th and 10,001st lines: two names for one jump; then
        # one more directory.
        for name in ["ZZ", "zz", "ZZZ"]:
            os.mkdir(os.path.join(self.root, name))
        self.assertEqual(self.run_wox().returncode, 0)
        every = every_directory(listing(self.root.encode()), self.root.encode())
        self.assertEqual(every[9999:], [(b"ZZ", b"~/ZZ"), (b"zz", b"~/zz"), (b"ZZZ", b"~/ZZZ")])
        run = self.complete()
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        self.assertEqual(listed(run), every[:10000] + every[10001:])


# A drive of a few names that shells find hard to offer.
INDEX = (b"Listing\r\nC:.\r\n+---AZIP-ZIPS\r\n+---MY DOCUMENTS\r\n+---TOOLS\r\n|   \\---BIN\r\n|       +---X-ZIG\r\n"
         b"|       +---ZIPPER\r\n|       \\---ZIP\r\n+---GAMES\r\n+---KEY:VALUE\r\n"
         b"+---AT@HOME\r\n\\---IT'S $HOME\r\n")
DIRS = ["AZip-zips", "My Documents", "Tools/bin/x-zig", "Tools/bin/zipper", "Tools/bin/zip", "Games", "Key:value",
        "at@home", "It's $HOME"]

# (typed after "wox ", the names offered for the word under the cursor,
# spelled as stored, each with the path shown beside it, from a home that
# is the drive's root). A jump to ZIP goes to zipper, the first line where
# ZIP first stands after a hyphen (in AZIP-ZIPS it stands first after a
# letter).
ROWS = [
    ("zi", [("zig", "~/Tools/bin/x-zig"), ("zipper", "~/Tools/bin/zipper"), ("zip", "~/Tools/bin/zipper")]),
    ("x-", [("x-zig", "~/Tools/bin/x-zig")]),
    ("my\\ d", [("My Documents", "~/My Documents")]),
    ("my d", [("Documents", "~/My Documents")]),
    ("it", [("It's $HOME", "~/It's $HOME")]),
    ("qq", []),
]
# How bash's line holds each offered name (printf %q).
BASH_QUOTED = {"My Documents": r"My\ Documents", "Documents": "Documents", "It's $HOME": r"It\'s\ \$HOME"}


class CompletionDrive(DriveCase):
    def setUp(self):
        super().setUp()
        for d in DIRS:
            os.makedirs(os.path.join(self.root, d))
        self.write_index(INDEX)
        self.env = dict(os.environ, WOX_ROOT=self.root, TERM="dumb", HOME=self.root)
        self.env["PATH"] = os.path.dirname(os.path.abspath(WOX)) + os.pathsep + self.env["PATH"]

    def without_index(self):
        os.remove(os.path.join(self.root, "treeinfo.wox"))


class BashCompletion(CompletionDrive):
    """Through the function bash calls on TAB, with the words bash gives it."""

    def offered(self, typed, preamble=""):
        line = "wox " + typed
        words = shlex.split(line, posix=False) + ([""] if line.endswith(" ") else [])
        script = "\n".join([
            preamble,
            f". {shlex.quote(BASH_COMPLETION)}",
            "set -u",
            f"COMP_LINE={shlex.quote(line)}; COMP_POINT=${{#COMP_LINE}}",
            "COMP_WORDS=(" + " ".join(shlex.quote(w) for w in words) + ")",
            "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))",
            "_wox wox \"${COMP_WORDS[COMP_CWORD]}\" || exit 9",
            "(( ${#COMPREPLY[@]} == 0 )) || builtin printf '%s\\0' \"${COMPREPLY[@]}\"",
        ])
        run = subprocess.run(["bash", "--norc", "-c", script], env=self.env, capture_output=True, timeout=30)
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        return run.stdout.decode().split("\0")[:-1]

    @unittest.skipUnless("bash" in WANTED, "bash not asked for")
    def test_offers_the_names_quoted_for_the_line(self):
        for typed, names in ROWS:
            with self.subTest(typed=typed):
                self.assertEqual(self.offered(typed), [BASH_QUOTED.get(n, n) for n, _ in names])
        # A user's functions named as the builtins it uses are passed by.
        shadowing = "; ".join(f"{name}() {{ return 1; }}" for name in ("command", "printf", "read"))
        self.assertEqual(self.offered("my\\ d", shadowing), [BASH_QUOTED["My Documents"]])
        self.without_index()
        self.assertEqual(self.offered("zi"), [])


class FishCompletion(CompletionDrive):
    """Through fish's own entry point, complete -C."""

    def offered(self, typed):
        script = f"source {fish_quote(FISH_COMPLETION)}; complete -C {fish_quote('wox ' + typed)}"
        run = subprocess.run(["fish", "--no-config", "-c", script], env=self.env, capture_output=True, timeout=30)
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        return [tuple(line.split("\t")) for line in run.stdout.decode().splitlines()]

    @unittest.skipUnless("fish" in WANTED, "fish not asked for")
    def test_offers_each_name_beside_its_path(self):
        for typed, names in ROWS:
            with self.subTest(typed=typed):
                self.assertEqual(self.offered(typed), names)
        self.without_index()
        self.assertEqual(self.offered("zi"), [])


class TypingTab(CompletionDrive):
    """bash and zsh in a pseudo-terminal, a user typing TAB: what lands on
    the line is what a function `wox` then receives."""

    def spawn(self, argv, setup):
        import pexpect

        shell = pexpect.spawn(argv[0], argv[1:], env=self.env, encoding="utf-8", dimensions=(50, 200),
                              timeout=10)
        self.addCleanup(shell.terminate, True)
        shell.sendline(setup + "; wox() { printf 'ARGS<%s>\\n' \"$@\"; }; PS1='READY> '")
        shell.expect("READY> ")
        shell.expect("READY> ")
        return shell

    def completed_line(self, shell, typed, tabs=1):
        """The arguments the line holds after TAB."""
        shell.send("wox " + typed + "\t" * tabs)
        time.sleep(0.3)
        shell.send("\r")
        shell.expect(r"((?:ARGS<[^>]*>\r\n)+)")
        args = [a[len("ARGS<"):-1] for a in shell.match.group(1).split("\r\n") if a]
        shell.expect("READY> ")
        return args

    def zsh(self):
        setup = (f"fpath=({shlex.quote(ZSH_COMPLETION_DIR)} $fpath); autoload -Uz compinit; compinit -u -D; "
                 "setopt no_beep")
        return self.spawn(["zsh", "-f"], setup)

    @unittest.skipUnless("zsh" in WANTED, "zsh not asked for")
    def test_zsh_lists_names_in_order_beside_their_paths(self):
        shell = self.zsh()
        shell.send("wox zi\t\t")
        for name, path in ROWS[0][1]:
            shell.expect(re.escape(name) + r"\s+-- " + re.escape(path))
        shell.send("\x03")
        shell.expect("READY> ")
        self.assertEqual(self.completed_line(shell, "my\\ d"), ["My Documents"])
        self.assertEqual(self.completed_line(shell, "my d"), ["my", "Documents"])
        self.assertEqual(self.completed_line(shell, "x-"), ["x-zig"])
        self.assertEqual(self.completed_line(shell, "it"), ["It's $HOME"])

    @unittest.skipUnless("zsh" in WANTED, "zsh not asked for")
    def test_zsh_without_an_index_offers_and_prints_nothing(self):
        self.without_index()
        shell = self.zsh()
        shell.send("wox zi\t")
        time.sleep(0.5)
        shell.send("\r")
        shell.expect(r"(.*)READY> ")
        self.assertNotIn("wox:", shell.match.group(1))
        self.assertNotIn("File not found", shell.match.group(1))
        self.assertIn("ARGS<zi>", shell.match.group(1))

    @unittest.skipUnless("bash" in WANTED, "bash not asked for")
    def test_bash_completes_a_name_with_a_space(self):
        shell = self.spawn(["bash", "--norc", "--noprofile", "-i"],
                           f". {shlex.quote(BASH_COMPLETION)}")
        self.assertEqual(self.completed_line(shell, "my\\ d"), ["My Documents"])
        self.assertEqual(self.completed_line(shell, "x-"), ["x-zig"])
        self.assertEqual(self.completed_line(shell, "it"), ["It's $HOME"])
        # A typed name in capitals is spelled as the directory is.
        self.assertEqual(self.completed_line(shell, "GAM"), ["Games"])
        # Inside an open quote, the name as that quote holds it.
        for quote in "'\"":
            with self.subTest(quote=quote):
                self.assertEqual(self.completed_line(shell, quote + "my d"), ["My Documents"])
                self.assertEqual(self.completed_line(shell, quote + "it"), ["It's $HOME"])
        # readline's word begins after a ":" and at an "@".
        self.assertEqual(self.completed_line(shell, "key:v"), ["key:value"])
        self.assertEqual(self.completed_line(shell, "at@"), ["at@home"])
        # Listed in the index's order, not sorted.
        shell.send("wox zi\t\t\t")
        shell.expect(r"zig\s+zipper\s+zip\s")
        shell.send("\x03")
        shell.expect("READY> ")


class OtherShellsCompletion(CompletionDrive):
    """elvish's argument completer, xonsh's completer and the program that
    tcsh's complete runs, each asked as its shell asks it."""

    def run_in(self, shell_name, *lines):
        shell = SHELL_NAMED[shell_name]
        script = os.path.join(self.root, "session")
        with open(script, "w") as f:
            f.write("\n".join([shell.source_line(), *lines]) + "\n")
        return shell.run(script, self.env, 60).stdout.decode()

    def offered(self, shell_name, typed):
        words = shlex.split("wox " + typed) + ([""] if typed.endswith(" ") else [])
        if shell_name == "elvish":
            call = " ".join(elvish_quote(w) for w in words)
            shown = self.run_in("elvish", f"for c [($edit:completion:arg-completer[wox] {call})] {{ "
                                          "echo 'OFFERED<'$c[stem]'>' }")
            names = [line[len("OFFERED<"):-1] for line in shown.splitlines() if line.startswith("OFFERED<")]
            return names
        if shell_name == "xonsh":
            shown = self.run_in("xonsh", "from xonsh.parsers.completion_context import CompletionContextParser",
                                f"_line = {('wox ' + typed)!r}",
                                "_ctx = CompletionContextParser().parse(_line, len(_line))",
                                "for _c in __xonsh__.completers['wox-wox'](_ctx) or []:",
                                "    print(f'OFFERED<{_c}\\t{_c.description}>')")
        else:
            shown = self.run_in("tcsh", f"setenv COMMAND_LINE {tcsh_quote('wox ' + typed)}",
                                "sh -c 'set -f; IFS=; eval $_WOX_COMPLETE' | sed 's/.*/OFFERED<&>/'",
                                "complete wox | sed 's/^/REGISTERED /'")
            self.assertIn("REGISTERED", shown)
        return [tuple(line[len("OFFERED<"):-1].split("\t")) for line in shown.splitlines()
                if line.startswith("OFFERED<")]

    def test_offers_the_names_of_the_drive(self):
        for shell_name in ("elvish", "xonsh", "tcsh"):
            if os.environ.get("E2E_SHELL") not in (None, shell_name):
                continue
            for typed, names in ROWS:
                # A backslash quotes only in POSIX shells; tcsh takes the
                # list apart at blanks.
                if shell_name != "elvish" and "\\" in typed:
                    continue
                if shell_name == "tcsh" and any(" " in name for name, _ in names):
                    continue
                with self.subTest(shell=shell_name, typed=typed):
                    if shell_name == "xonsh":
                        self.assertEqual(self.offered(shell_name, typed), names)
                    else:  # names alone
                        self.assertEqual([n if isinstance(n, str) else n[0] for n in self.offered(shell_name, typed)],
                                         [name for name, _ in names])


if __name__ == "__main__":
    unittest.main()
