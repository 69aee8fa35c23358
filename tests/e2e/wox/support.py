"""What the end-to-end tests share: the built programs, a generated drive,
and an independent model of the listing and the lookup to check wox by."""

import atexit
import os
import random
import select
import shutil
import stat
import subprocess
import tempfile
import time
import unittest
import unittest.mock

WOX = os.environ.get("WOX", "wox")
SHELL_SOURCE = os.environ.get("WOX_SHELL_SOURCE", "shell")


def capitals(name: bytes) -> bytes:
    """As the listing makes them: each UTF-8 character its capital, when
    that is one character (Unicode's simple mapping), other bytes as they are."""
    text = name.decode("utf-8", "surrogateescape")
    return "".join(c.upper() if len(c.upper()) == 1 else c for c in text).encode("utf-8", "surrogateescape")


def drawable(name: bytes) -> bool:
    """Names the drawing can hold, hidden ones left out."""
    if not name or name[:1] in (b".", b" ", b"|", b"+"):
        return False
    if b"/" in name or any(b"\xc2" + bytes([c]) in name for c in range(0x80, 0xA0)):
        return False
    return not any(c < 32 or c == 127 or c == 92 for c in name)


def listing(root: bytes):
    """The index lines the listing must draw, each with the directory it
    stands for: depth first, siblings by their names in capitals, links and
    undrawable names left out, unreadable directories not entered."""
    lines = []

    def below(path: bytes, groups: bytes):
        if not os.stat(path).st_mode & stat.S_IRUSR:
            return
        entries = [e for e in os.scandir(path) if e.is_dir(follow_symlinks=False) and drawable(e.name)]
        entries.sort(key=lambda e: (capitals(e.name), e.name))
        for i, e in enumerate(entries):
            last = i == len(entries) - 1
            lines.append((groups + (b"\\---" if last else b"+---") + capitals(e.name), e.path))
            below(e.path, groups + (b"    " if last else b"|   "))

    below(root, b"")
    return lines


def first_match(lines, tail: bytes):
    """The directory a lookup goes to: the first line whose first occurrence
    of the tail, in capitals, follows a hyphen; None for no match."""
    tail = capitals(tail)
    for line, path in lines:
        at = line.find(tail)
        if at >= 1 and line[at - 1 : at] == b"-":
            return path
    return None


WORDS = [
    "Tools", "bin", "src", "Games", "chess", "x-ray", "zip", "My Documents", "read me",
    "a-b-c", "Été", "naïve", "日本語", "Ünï-Ω", "UPPER", "lower", "MiXeD", "it's",
    'say "hi"', "a>b", "p|q", "star*", "-dash", "--two-dashes", "trailing ", "amp&more",
    "hash#", "100%", "{brace}", "~tilde", "bang!", "$HOME", "a,comma", "semi;colon",
    "$(touch PWNED)", "x;touch PWNED", "`touch PWNED`", "back-up", "Work", "work-old",
]
# In the tree but not in the listing.
UNDRAWN = ["back\\slash", "+plus", "|bar", " space-first", "ctl\x01char", "tab\tname",
           "new\nline", "del\x7fname", "c1\x9bname", ".hidden"]


def make_tree(root: str, seed: int = 3):
    """A few hundred directories of every kind of name, plus a hidden one,
    undrawable ones, a link to a directory and an unreadable directory."""
    rng = random.Random(seed)

    def children(parent: str, names):
        taken = set()
        for name in names:
            key = capitals(name.encode())
            if key in taken:
                continue
            taken.add(key)
            os.mkdir(os.path.join(parent, name))
            yield os.path.join(parent, name)

    for top in children(root, WORDS + UNDRAWN):
        picks = rng.sample(WORDS, 6) + [f"sub{rng.randrange(100)}"]
        for middle in children(top, picks):
            if rng.random() < 0.4:
                list(children(middle, [f"leaf-{rng.choice(WORDS)[:4]}", "deep"]))
    os.symlink("Tools", os.path.join(root, "link-to-tools"))
    os.makedirs(os.path.join(root, "Locked", "Inside"))
    os.chmod(os.path.join(root, "Locked"), 0)


def without_file_access_override():
    """Root reads any directory; the command prefix that takes that power
    away, so an unreadable directory is unreadable to wox too."""
    if os.geteuid() != 0:
        return []
    caps = "-dac_override,-dac_read_search"
    return [shutil.which("setpriv"), f"--inh-caps={caps}", f"--bounding-set={caps}"]


def as_user(user):
    """The command prefix that runs a command as `user`, with no groups and
    none of root's powers."""
    return ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"]


def read_terminal(terminal: int, until: bytes = None, timeout=30.0) -> bytes:
    """What the terminal shows, up to `until` or else to its end."""
    shown = b""
    deadline = time.monotonic() + timeout
    while until is None or until not in shown:
        if not select.select([terminal], [], [], max(0.0, deadline - time.monotonic()))[0]:
            raise AssertionError(f"the terminal fell silent: {shown!r}")
        try:
            chunk = os.read(terminal, 4096)
        except OSError:  # every writer has gone
            chunk = b""
        if not chunk:
            break
        shown += chunk
    return shown


# Directories come and go far faster in memory than on a disk.
SCRATCH = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None

# What a rebuild keeps in the user's cache folder goes into one of this
# run's own, never the real one; so do the settings, data and state that
# the shells under test keep (fish, elvish and xonsh write there), and the
# user's own exclusions are never read.
_USER_FOLDERS = tempfile.mkdtemp(prefix="wox-user-", dir=SCRATCH)
atexit.register(shutil.rmtree, _USER_FOLDERS, True)
for _name in ("CACHE", "CONFIG", "DATA", "STATE"):
    os.environ[f"XDG_{_name}_HOME"] = os.path.join(_USER_FOLDERS, _name.lower())
    os.makedirs(os.environ[f"XDG_{_name}_HOME"])


# A command interpreter that records only the line it is handed after "/C".
LINE_RECORDER = '#!/bin/sh\nprintf "%s" "$2" >"$WOX_RECORD"\n'


class DriveCase(unittest.TestCase):
    """A fresh drive root for each test, removed after it, and a cache
    folder of its own, so that what a rebuild keeps there is the test's."""

    def setUp(self):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="wox-e2e-", dir=SCRATCH))
        self.addCleanup(self.remove_root)
        self.cache = tempfile.mkdtemp(prefix="wox-e2e-cache-", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, self.cache)
        patched = unittest.mock.patch.dict(os.environ, XDG_CACHE_HOME=self.cache)
        patched.start()
        self.addCleanup(patched.stop)

    def remove_root(self):
        for dirpath, dirnames, _ in os.walk(self.root):
            for d in dirnames:
                p = os.path.join(dirpath, d)
                if not os.path.islink(p):
                    os.chmod(p, stat.S_IRWXU)
        shutil.rmtree(self.root)

    def run_wox(self, *args, cwd=None, env=None, stdout=subprocess.PIPE, **kw):
        full_env = dict(os.environ, WOX_ROOT=self.root)
        full_env.pop("COMSPEC", None)
        full_env.pop("WOX_DIR_FD", None)
        full_env.pop("WOX_COMPLETE", None)
        full_env.update(env or {})
        return subprocess.run(without_file_access_override() + [WOX, *args], cwd=cwd or self.root, env=full_env,
                              stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE, timeout=60, **kw)

    def write_index(self, index: bytes):
        with open(os.path.join(self.root, "treeinfo.wox"), "wb") as f:
            f.write(index)

    def jump(self, *args, env=None, **kw):
        """The run, and the directory it hands back as the shell
        integration would take it (with its "/" after it), or b""."""
        read_end, write_end = os.pipe()
        try:
            run = self.run_wox(*args, env=dict(env or {}, WOX_DIR_FD=str(write_end)), pass_fds=(write_end,), **kw)
        finally:
            os.close(write_end)
        with os.fdopen(read_end, "rb") as f:
            return run, f.read()

    def recording_comspec(self, script=LINE_RECORDER):
        """$COMSPEC naming `script` in the root, and the file it records
        into (removed by the caller between runs)."""
        comspec = os.path.join(self.root, "recorder")
        with open(comspec, "w") as f:
            f.write(script)
        os.chmod(comspec, 0o755)
        record = os.path.join(self.root, "record")
        return {"COMSPEC": comspec, "WOX_RECORD": record}, record

    def assert_nothing_ran(self):
        for dirpath, dirnames, filenames in os.walk(self.root):
            self.assertNotIn("PWNED", dirnames + filenames, dirpath)
        self.assertFalse(os.path.exists("PWNED"))


class GeneratedDriveCase(DriveCase):
    """A drive of a few hundred generated directories, with the listing
    the model expects of it."""

    def setUp(self):
        super().setUp()
        make_tree(self.root)
        self.lines = listing(self.root.encode())
        self.assertGreater(len(self.lines), 200)
        self.deep = os.path.join(self.root, "Tools")


def stored_spelling(candidate: bytes, directory: bytes) -> bytes:
    """A candidate, which stands in the capitals of a directory's name right
    after a hyphen, spelled as the directory's name is stored."""
    drawn = b"---" + capitals(os.path.basename(directory))
    at = next(i for i in range(1, len(drawn)) if drawn[i - 1 : i] == b"-" and drawn.startswith(candidate, i))
    return (b"---" + os.path.basename(directory))[at : at + len(candidate)]


def as_prompts_show(path: bytes, home: bytes) -> bytes:
    if path == home:
        return b"~"
    return b"~" + path[len(home):] if path.startswith(home + b"/") else path


def candidates(lines, tail: bytes, home: bytes):
    """What completion offers for a typed text: each line's text from the
    match on, once, in order, spelled as the directory a jump to that text
    goes to holds it, with that directory's path as a prompt shows it."""
    tail = capitals(tail)
    offered = []
    for line, _ in lines:
        at = line.find(tail)
        if at >= 1 and line[at - 1 : at] == b"-" and line[at:] not in offered:
            offered.append(line[at:])
    return [(stored_spelling(name, target), as_prompts_show(target, home))
            for name, target in ((name, first_match(lines, name)) for name in offered)]


def every_directory(lines, home: bytes):
    """What a picker offers with no text: every listed directory by its
    name, in the index's order."""
    return [(os.path.basename(path), as_prompts_show(path, home)) for _, path in lines]
