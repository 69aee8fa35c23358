#!/usr/bin/env python3
"""A jump through each installed shell integration against zoxide's z.

Usage: bench/jump_bench.py [PREFIX [MINIMAL_SCANNER]]
       (PREFIX: default ~/.local, as ./install.sh; MINIMAL_SCANNER: default
       build/release/bench/minimal_scanner, made by
       cmake --build build/release --target minimal_scanner)

Takes wox from PREFIX/bin and its integration files from PREFIX/share/wox,
and for trees of 1,000, 10,000 and 100,000 real directories jumps to the
same directory with `wox NAME` and with zoxide's `z NAME` (its database
holding every directory of the tree), in bash, zsh, fish and, where the
integration has it, a POSIX sh. The jump goes to the last directory of the
index, so wox reads all of it, as zoxide reads all of its database.

Each shell runs both tools in alternating rounds of a few jumps, timed by the
shell itself, so that a busy machine slows both alike; the table holds the
median per jump and the ratio. Last comes the bare program, `wox NAME`
without any shell, against /bin/true (one process start, the floor) and
`zoxide query NAME`, spawned directly in alternating rounds.

Then the floor jump: for an index of 1,000,000 directories ($JUMP_BENCH_FLOOR
gives another size), `wox NAME` in each shell against a shell function that
runs the minimal scanner (one read() pass with memmem for "-NAME") over the
same index and then does the shell's own `cd` to the directory it names,
which is as little as a jump can do. That index is drawn as a rebuild would
draw it, nearly all of it below one top directory as on a large drive, but
only the target's directories are made on the disk: a million
real ones would take gigabytes for nothing the jump looks at.

Every index is made by wox's own rebuild, so every jump has the rebuild's
resume points, in a cache folder of the bench's own.

The trees are made under $JUMP_BENCH_DIR (default $TMPDIR or /tmp) and
removed at the end; $JUMP_BENCH_SIZES gives other sizes ("1000 5000").
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SIZES = tuple(int(n) for n in os.environ.get("JUMP_BENCH_SIZES", "1000 10000 100000").split())
FLOOR_SIZE = int(os.environ.get("JUMP_BENCH_FLOOR", "1000000"))
ROUNDS = 15
JUMPS = 20  # per round
TARGET = "ziptarget"

WORDS = ("src lib Docs build-tools Test node_modules IMG include x-ray Old backup Music").split()

# The loop each shell runs: ROUNDS rounds of JUMPS jumps, wox's then z's,
# each jump from the root and checked to have arrived; one line per round
# and tool with the shell's clock before and after. @CLOCK@ is the shell's
# own clock in seconds where it has one.
POSIX_LOOP = """\
@SETUP@
. "$WOX_INTEGRATION"
@OTHER@
jumps() {
    n=0
    while [ "$n" -lt "$JUMPS" ]; do
        builtin cd -- "$ROOT" || exit 3
        "$@" "$NAME" || exit 3
        [ "$PWD" = "$TARGET" ] || { echo "$1 went to $PWD" >&2; exit 3; }
        n=$((n + 1))
    done
}
round=0
while [ "$round" -lt "$ROUNDS" ]; do
    for tool in wox @TOOL@; do
        start=@CLOCK@
        jumps "$tool"
        echo "$tool $start @CLOCK@"
    done
    round=$((round + 1))
done
"""

FISH_LOOP = """\
source $WOX_INTEGRATION
@OTHER@
function jumps
    for n in (seq $JUMPS)
        builtin cd -- $ROOT; or exit 3
        $argv $NAME; or exit 3
        test "$PWD" = "$TARGET"; or begin; echo "$argv[1] went to $PWD" >&2; exit 3; end
    end
end
for round in (seq $ROUNDS)
    for tool in wox @TOOL@
        set start (date +%s.%N)
        jumps $tool
        echo $tool $start (date +%s.%N)
    end
end
"""

# The other tool of a comparison, set up in each kind of loop: zoxide's z,
# or the floor, a scan of the index and the shell's own cd.
OTHERS = {
    "z": {"posix": 'eval "$(zoxide init @ZOXIDE_SHELL@ --hook none)"', "fish": "zoxide init fish --hook none | source"},
    "floor": {"posix": 'floor() { "$SCANNER" "$WANTED" "$INDEX" >/dev/null && builtin cd -- "$TARGET"; }',
              "fish": "function floor; $SCANNER $WANTED $INDEX >/dev/null; and builtin cd -- $TARGET; end"},
}

SHELLS = {
    # name: (command, integration file, loop, zoxide's name for the shell, setup, clock)
    "bash": (["bash", "--norc", "--noprofile"], "wox.bash", POSIX_LOOP, "bash", "", "$EPOCHREALTIME"),
    "zsh": (["zsh", "-f"], "wox.zsh", POSIX_LOOP, "zsh", "zmodload zsh/datetime", "$EPOCHREALTIME"),
    "fish": (["fish", "--no-config"], "wox.fish", FISH_LOOP, None, "", None),
    # dash has no builtin named builtin; its cd is one all the same.
    "sh": (["dash"], "wox.sh", POSIX_LOOP, "posix", "builtin() { \"$@\"; }", "$(date +%s.%N)"),
}


def make_tree(root, count):
    """`count` directories, each under one picked at random among those
    made before it, as real trees grow; the target comes last in the
    listing's order (ZZZ sorts after every word) and below two levels."""
    rng = random.Random(count)
    paths = [root]
    for i in range(count - 3):
        path = os.path.join(rng.choice(paths), f"{rng.choice(WORDS)}{i}")
        os.mkdir(path)
        paths.append(path)
    target = os.path.join(root, "zzz", "old", TARGET)
    os.makedirs(target)
    return paths[1:] + [os.path.dirname(os.path.dirname(target)), os.path.dirname(target), target], target


# The interpreter of a rebuild whose drawing is the one generated.
COPYING_INTERPRETER = """#!/bin/sh
case "$2" in tree*) cp "$BENCH_DRAWING" "$WOX_ROOT/treeinfo.wox" ;; esac
"""


def draw_index(wox, root, count):
    """An index of `count` directories as a rebuild draws one, nearly all
    below one top directory, as on a large drive, and the target last below
    another: only the target's own directories are made. It is put in place
    by wox's own rebuild, through an interpreter that copies the drawing
    there, so that it has the rebuild's resume points as a drawn one would."""
    rng = random.Random(count)
    work = os.path.dirname(root)
    drawing = os.path.join(work, "drawing.wox")
    with open(drawing, "wb") as f:
        f.write(b"Folder PATH listing\r\nVolume serial number is 0000-0000\r\nC:.\r\n+---DATA\r\n")
        depth = 2
        for i in range(count - 4):
            depth = max(2, min(depth + rng.choice((-1, 0, 0, 1)), 13))
            name = f"{rng.choice(WORDS)}{i}".upper().encode()
            f.write(b"|   " * (depth - 1) + b"+---" + name + b"\r\n")
        f.write(b"\\---ZZZ\r\n    \\---OLD\r\n        \\---" + TARGET.upper().encode() + b"\r\n")
    target = os.path.join(root, "zzz", "old", TARGET)
    os.makedirs(target)
    interpreter = os.path.join(work, "copy-drawing")
    with open(interpreter, "w") as f:
        f.write(COPYING_INTERPRETER)
    os.chmod(interpreter, 0o755)
    subprocess.run([wox], cwd=root, env=dict(os.environ, WOX_ROOT=root, COMSPEC=interpreter, BENCH_DRAWING=drawing),
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
    os.remove(drawing)
    return target


def build_index(wox, root):
    env = dict(os.environ, WOX_ROOT=root)
    env.pop("COMSPEC", None)
    subprocess.run([wox], cwd=root, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)


def build_zoxide_database(data_dir, directories):
    """Every directory once, imported from z's format in one go."""
    now = int(time.time())
    listing = os.path.join(data_dir, "z-import")
    with open(listing, "w") as f:
        for d in directories:
            f.write(f"{d}|1|{now}\n")
    subprocess.run(["zoxide", "import", listing], env=zoxide_env(data_dir), check=True,
                   stdout=subprocess.DEVNULL)
    os.remove(listing)


def zoxide_env(data_dir):
    # Aging would drop most of a large database of rank-1 entries.
    return dict(os.environ, _ZO_DATA_DIR=data_dir, _ZO_MAXAGE="100000000", _ZO_EXCLUDE_DIRS="")


def shell_rounds(shell, prefix, root, target, data_dir, other="z", scanner=None):
    """The median milliseconds per jump of wox and of the other tool (z or
    the floor) in one shell."""
    command, integration, loop, zoxide_shell, setup, clock = SHELLS[shell]
    script = loop.replace("@OTHER@", OTHERS[other]["fish" if loop is FISH_LOOP else "posix"])
    script = script.replace("@TOOL@", other).replace("@SETUP@", setup).replace("@ZOXIDE_SHELL@", zoxide_shell or "")
    script = script.replace("@CLOCK@", clock or "")
    env = dict(zoxide_env(data_dir), PATH=os.path.join(prefix, "bin") + os.pathsep + os.environ["PATH"],
               WOX_ROOT=root, WOX_INTEGRATION=os.path.join(prefix, "share", "wox", integration),
               ROOT=root, TARGET=target, NAME=TARGET, ROUNDS=str(ROUNDS), JUMPS=str(JUMPS),
               SCANNER=scanner or "", WANTED=TARGET.upper(), INDEX=os.path.join(root, "treeinfo.wox"))
    env.pop("COMSPEC", None)
    done = subprocess.run(command, input=script, env=env, capture_output=True, text=True, timeout=900)
    if done.returncode != 0:
        sys.exit(f"{shell}: the jumps failed ({done.returncode}):\n{done.stderr}")
    times = {"wox": [], other: []}
    for line in done.stdout.splitlines():
        tool, start, end = line.split()
        times[tool].append((float(end) - float(start)) / JUMPS * 1e3)
    return statistics.median(times["wox"]), statistics.median(times[other])


def spawn_rounds(programs, cwd, env):
    """Median milliseconds per start of each argv, spawned directly in
    alternating rounds, its output discarded."""
    devnull = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, fd) for fd in (0, 1, 2)]
    times = [[] for _ in programs]
    here = os.getcwd()
    os.chdir(cwd)
    try:
        for _ in range(ROUNDS):
            for argv, kept in zip(programs, times):
                start = time.perf_counter()
                for _ in range(JUMPS):
                    pid = os.posix_spawn(argv[0], argv, env, file_actions=actions)
                    _, status = os.waitpid(pid, 0)
                    if os.waitstatus_to_exitcode(status) != 0:
                        sys.exit(f"{' '.join(argv)} failed")
                kept.append((time.perf_counter() - start) / JUMPS * 1e3)
    finally:
        os.chdir(here)
        os.close(devnull)
    return [statistics.median(t) for t in times]


def compared(a, b):
    return f"{a / b:.2f}x slower" if a > b else f"{b / a:.2f}x faster"


def main():
    prefix = os.path.abspath(os.path.expanduser(sys.argv[1] if len(sys.argv) > 1 else "~/.local"))
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    scanner = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else
                              os.path.join(here, "build", "release", "bench", "minimal_scanner"))
    if not os.access(scanner, os.X_OK):
        sys.exit(f"no {scanner}: cmake --build build/release --target minimal_scanner, or name it")
    wox = os.path.join(prefix, "bin", "wox")
    if not os.access(wox, os.X_OK):
        sys.exit(f"no {wox}: install wox there first (./install.sh {prefix})")
    for tool in ("zoxide", "bash", "zsh", "fish"):
        if not shutil.which(tool):
            sys.exit(f"missing {tool} (sh scripts/deps.sh --test)")
    shells = [s for s in SHELLS if os.path.exists(os.path.join(prefix, "share", "wox", SHELLS[s][1]))
              and shutil.which(SHELLS[s][0][0])]

    base = os.environ.get("JUMP_BENCH_DIR") or tempfile.gettempdir()
    work = tempfile.mkdtemp(prefix="wox-jump-bench-", dir=base)
    # What the rebuilds keep in the cache folder stays in the bench's own.
    os.environ["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    rows, bare = [], []
    try:
        for count in SIZES:
            root = os.path.join(work, "drive")
            data_dir = os.path.join(work, "zoxide")
            os.mkdir(root)
            os.mkdir(data_dir)
            directories, target = make_tree(root, count)
            build_index(wox, root)
            build_zoxide_database(data_dir, directories)
            for shell in shells:
                rows.append((count, shell) + shell_rounds(shell, prefix, root, target, data_dir))
            env = dict(zoxide_env(data_dir), WOX_ROOT=root)
            env.pop("COMSPEC", None)
            env.pop("WOX_DIR_FILE", None)
            bare.append((count, *spawn_rounds(
                [[wox, TARGET], ["/bin/true"], [shutil.which("zoxide"), "query", TARGET]], root, env)))
            shutil.rmtree(root)
            shutil.rmtree(data_dir)
        root = os.path.join(work, "drive")
        os.mkdir(root)
        target = draw_index(wox, root, FLOOR_SIZE)
        floors = [(shell,) + shell_rounds(shell, prefix, root, target, work, "floor", scanner) for shell in shells]
        shutil.rmtree(root)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f"per jump, median of {ROUNDS} alternating rounds of {JUMPS} jumps")
    print(f"{'directories':>11} {'shell':>5} {'wox NAME':>9} {'z NAME':>9}  wox against z")
    for count, shell, wox_ms, z_ms in rows:
        print(f"{count:>11,} {shell:>5} {wox_ms:>6.2f} ms {z_ms:>6.2f} ms  {compared(wox_ms, z_ms)}")
    print()
    print(f"the floor jump: {FLOOR_SIZE:,} directories, the minimal scanner and the shell's cd")
    print(f"{'shell':>5} {'wox NAME':>9} {'floor':>9}  ratio")
    for shell, wox_ms, floor_ms in floors:
        print(f"{shell:>5} {wox_ms:>6.2f} ms {floor_ms:>6.2f} ms  {wox_ms / floor_ms:.2f}x")
    print()
    print("the bare program, spawned directly")
    print(f"{'directories':>11} {'wox NAME':>9} {'/bin/true':>9} {'ratio':>6} {'zoxide query':>13}")
    for count, wox_ms, true_ms, query_ms in bare:
        print(f"{count:>11,} {wox_ms:>6.2f} ms {true_ms:>6.2f} ms {wox_ms / true_ms:>5.2f}x {query_ms:>10.2f} ms")


if __name__ == "__main__":
    main()
