#!/usr/bin/env python3
"""The lookup side by side with grep -F -m1, rg -F -m1 and a minimal scanner
on the same generated index.

Usage: bench/lookup_bench.py WOX_BINARY [PEAK_MEMORY_BINARY [MINIMAL_SCANNER]]

Needs grep and ripgrep (rg): sh scripts/deps.sh --bench. The peak memory
program and the minimal scanner are built next to wox (<build>/bench).

First, for indexes of 2,222 and 1,000,000 lines whose match stands near the
end, the median wall time and the peak memory of wox and grep, and the ratio
of the times. A third index of a million lines keeps the whole drawing below
one top directory, as a large drive often does: there the ancestry cannot be
settled at a directory in the root.

Then a million-line index, flat and below one top directory, with the match
near the start, in the middle, at the end, or nowhere, for a rare name and a
common one: "setup", whose first letters begin names on every few lines
("SETTINGS", "SETUID", "SETS"), so that a search that is not for the whole
of it stops there. wox against grep -F -m1, rg -F -m1 and the minimal
scanner (bench/minimal_scanner: one read() pass with memmem for "-NAME",
nothing else), each given "-NAME", as wox searches for it.

The runs of all alternate, so that a busy machine slows them alike; each
figure is the median of its runs, and the spread (the interquartile range
over the median) of wox's runs is shown.

wox looks up as a user has it after a rebuild: each index is put in place
by wox's own rebuild, through a $COMSPEC that copies the generated drawing
there, so that the rebuild makes its resume points (in a cache folder inside
the temporary one) as it would for a drawing of the drive.

Peak memory is measured by bench/peak_memory, which forks the program from a
process of its own size.

The indexes are made in a temporary folder; where the system drops cached
files under memory pressure, TMPDIR=/dev/shm keeps every run reading memory
rather than the disk.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

from side_by_side import alternating_times

RUNS = 21
CASE_RUNS = 15
LINES = 1_000_000
WORDS = [w.encode() for w in
         "SRC LIB DOCS BUILD TEST NODE_MODULES INCLUDE X-RAY OLD BACKUP MUSIC SETTINGS SETUID SETS".split()]
RARE, COMMON = "qqrare", "setup"
PLACES = (("start", 1_000), ("middle", LINES // 2), ("end", LINES - 10), ("miss", None))


def drawn_lines(f, rng, lines, top):
    """Writes a drawing's head and yields, for each of the other lines but
    two, its number and the prefix of its random depth.

    Depths stay at `top` or below it, so with top=2 every line but the first
    lies under one directory in the root."""
    f.write(b"Directory tree of drive C:\r\nC:.\r\n")
    if top > 1:
        f.write(b"+---USERS\r\n")
    depth = top
    for i in range(lines - 2 - (top > 1)):
        depth = max(top, min(depth + rng.choice((-1, 0, 0, 1)), 11 + top))
        yield i, b"|   " * (depth - 1)


def generate_index(path, lines, top=1):
    """A plausible drawing: random depth changes, names of a few letters."""
    with open(path, "wb") as f:
        prefix = b"|   " * (top - 1)
        for i, prefix in drawn_lines(f, random.Random(lines), lines, top):
            f.write(prefix + b"+---" + b"DIR%06d" % i + b"\r\n")
        f.write(prefix + b"+---NEAREND\r\n")
        f.write(prefix + b"|   \\---ZIPTARGET\r\n")


def generate_words_index(path, top, at):
    """A drawing of words and numbers; before line `at` (None: nowhere) the
    rare and the common name stand, side by side."""
    rng = random.Random(top)
    with open(path, "wb") as f:
        for i, prefix in drawn_lines(f, rng, LINES, top):
            if i == at:
                for name in (RARE, COMMON):
                    f.write(prefix + b"+---" + name.upper().encode() + b"\r\n")
            f.write(prefix + b"+---" + rng.choice(WORDS) + b"%d" % i + b"\r\n")


def medians(runs, commands, env):
    """The median seconds of each command over alternating runs, and the
    spread of the first one's; a no-match (status 1) is an outcome too."""
    times = alternating_times(runs, commands, env, ok=(0, 1))
    quartiles = statistics.quantiles(times[0], n=4)
    return [statistics.median(t) * 1e3 for t in times], (quartiles[2] - quartiles[0]) / statistics.median(times[0])


def peak_memory(peak, argv, env):
    """The largest peak resident memory in KiB over a few runs."""
    most = 0
    for _ in range(5):
        done = subprocess.run([peak] + argv, env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        if done.returncode not in (0, 1):
            sys.exit(f"{argv[0]} failed with {done.returncode}")
        most = max(most, int(done.stderr.split()[-1]))
    return most


# The interpreter of the rebuild: the drawing is the one generated.
COPYING_INTERPRETER = """#!/bin/sh
case "$2" in tree*) cp "$BENCH_DRAWING" "$WOX_ROOT/treeinfo.wox" ;; esac
"""


def rebuild(wox, root, drawing, env):
    """Puts `drawing` in place as the index through wox's own rebuild."""
    interpreter = os.path.join(root, "copy-drawing")
    if not os.path.exists(interpreter):
        with open(interpreter, "w") as f:
            f.write(COPYING_INTERPRETER)
        os.chmod(interpreter, 0o755)
    done = subprocess.run([wox], env=dict(env, COMSPEC=interpreter, BENCH_DRAWING=drawing),
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit(f"the rebuild failed: {done.stderr.decode(errors='replace')}")


def tool(path, what):
    if not os.access(path, os.X_OK):
        sys.exit(f"no {path}: build the {what} target, or name it")
    return path


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    wox = os.path.abspath(sys.argv[1])
    bench = os.path.join(os.path.dirname(os.path.dirname(wox)), "bench")
    peak = tool(sys.argv[2] if len(sys.argv) > 2 else os.path.join(bench, "peak_memory"), "peak_memory")
    scanner = tool(sys.argv[3] if len(sys.argv) > 3 else os.path.join(bench, "minimal_scanner"),
                   "minimal_scanner")
    rg = shutil.which("rg") or sys.exit("no rg: apt-get install ripgrep")

    with tempfile.TemporaryDirectory() as root:
        drawing = os.path.join(root, "drawing.wox")
        index = os.path.join(root, "treeinfo.wox")
        env = dict(os.environ, WOX_ROOT=root, COMSPEC="/bin/true", XDG_CACHE_HOME=os.path.join(root, "cache"))

        print(f"{'index':>15} {'wox ms':>8} {'grep ms':>8} {'ratio':>6} {'rg ms':>7} {'ratio':>6} "
              f"{'wox KiB':>8} {'grep KiB':>8}")
        for lines, top, name in ((2222, 1, "2,222"), (LINES, 1, "1,000,000"), (LINES, 2, "1,000,000 deep")):
            generate_index(drawing, lines, top)
            rebuild(wox, root, drawing, env)
            wox_run = [wox, "ziptarget"]
            grep_run = ["grep", "-F", "-m1", "ZIPTARGET", index]
            (wox_ms, grep_ms, rg_ms), _ = medians(RUNS, [wox_run, grep_run, [rg, "-F", "-m1", "ZIPTARGET", index]],
                                                  env)
            print(f"{name:>15} {wox_ms:>8.2f} {grep_ms:>8.2f} {wox_ms / grep_ms:>6.2f} {rg_ms:>7.2f} "
                  f"{wox_ms / rg_ms:>6.2f} {peak_memory(peak, wox_run, env):>8} "
                  f"{peak_memory(peak, grep_run, env):>8}")

        print()
        print(f"1,000,000 lines, medians of {CASE_RUNS} alternating runs; ratios are wox's time over the tool's")
        print(f"{'drawing':>7} {'name':>6} {'match':>6} {'wox ms':>7} {'spread':>6} {'grep':>6} {'rg':>6} "
              f"{'scanner':>7} {'/grep':>6} {'/rg':>6} {'/scanner':>8} {'wox KiB':>8}")
        for top, shape in ((1, "flat"), (2, "deep")):
            for place, at in PLACES:
                generate_words_index(drawing, top, at)
                rebuild(wox, root, drawing, env)
                for name in (RARE, COMMON):
                    wanted = "-" + name.upper()
                    wox_run = [wox, name]
                    (wox_ms, grep_ms, rg_ms, scan_ms), spread = medians(CASE_RUNS, [
                        wox_run, ["grep", "-F", "-m1", "-e", wanted, index], [rg, "-F", "-m1", "-e", wanted, index],
                        [scanner, name.upper(), index]], env)
                    print(f"{shape:>7} {name:>6} {place:>6} {wox_ms:>7.2f} {spread:>6.0%} {grep_ms:>6.2f} "
                          f"{rg_ms:>6.2f} {scan_ms:>7.2f} {wox_ms / grep_ms:>6.2f} {wox_ms / rg_ms:>6.2f} "
                          f"{wox_ms / scan_ms:>8.2f} {peak_memory(peak, wox_run, env):>8}")


if __name__ == "__main__":
    main()
