#!/usr/bin/env python3
"""A jump through each installed shell integration against zoxide's z.

Usage: bench/jump_bench.py [PREFIX]      (default ~/.local, as ./install.sh)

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
eval "$(zoxide init @ZOXIDE_SHELL@ --hook none)"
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
    for tool in wox z; do
        start=@CLOCK@
        jumps "$tool"
        echo "$tool $start @CLOCK@"
    done
    round=$((round + 1))
done
"""

FISH_LOOP = """\
source $WOX_INTEGRATION
zoxide init fish --hook none | source
function jumps
    for n in (seq $JUMPS)
        builtin cd -- $ROOT; or exit 3
        $argv $NAME; or exit 3
        test "$PWD" = "$TARGET"; or begin; echo "$argv[1] went to $PWD" >&2; exit 3; end
    end
end
for round in (seq $ROUNDS)
    for tool in wox z
        set start (date +%s.%N)
        jumps $tool
        echo $tool $start (date +%s.%N)
    end
end
"""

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


def shell_rounds(shell, prefix, root, target, data_dir):
    """The median milliseconds per jump of wox and of z in one shell."""
    command, integration, loop, zoxide_shell, setup, clock = SHELLS[shell]
    script = loop.replace("@SETUP@", setup).replace("@ZOXIDE_SHELL@", zoxide_shell or "")
    script = script.replace("@CLOCK@", clock or "")
    env = dict(zoxide_env(data_dir), PATH=os.path.join(prefix, "bin") + os.pathsep + os.environ["PATH"],
               WOX_ROOT=root, WOX_INTEGRATION=os.path.join(prefix, "share", "wox", integration),
               ROOT=root, TARGET=target, NAME=TARGET, ROUNDS=str(ROUNDS), JUMPS=str(JUMPS))
    env.pop("COMSPEC", None)
    done = subprocess.run(command, input=script, env=env, capture_output=True, text=True, timeout=900)
    if done.returncode != 0:
        sys.exit(f"{shell}: the jumps failed ({done.returncode}):\n{done.stderr}")
    times = {"wox": [], "z": []}
    for line in done.stdout.splitlines():
        tool, start, end = line.split()
        times[tool].append((float(end) - float(start)) / JUMPS * 1e3)
    return statistics.median(times["wox"]), statistics.median(times["z"])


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
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f"per jump, median of {ROUNDS} alternating rounds of {JUMPS} jumps")
    print(f"{'directories':>11} {'shell':>5} {'wox NAME':>9} {'z NAME':>9}  wox against z")
    for count, shell, wox_ms, z_ms in rows:
        print(f"{count:>11,} {shell:>5} {wox_ms:>6.2f} ms {z_ms:>6.2f} ms  {compared(wox_ms, z_ms)}")
    print()
    print("the bare program, spawned directly")
    print(f"{'directories':>11} {'wox NAME':>9} {'/bin/true':>9} {'ratio':>6} {'zoxide query':>13}")
    for count, wox_ms, true_ms, query_ms in bare:
        print(f"{count:>11,} {wox_ms:>6.2f} ms {true_ms:>6.2f} ms {wox_ms / true_ms:>5.2f}x {query_ms:>10.2f} ms")


if __name__ == "__main__":
    main()
