#!/usr/bin/env python3
"""The lookup side by side with grep -F -m1 on the same generated index.

Usage: bench/lookup_bench.py WOX_BINARY [PEAK_MEMORY_BINARY]

For indexes of 2,222 and 1,000,000 lines whose match stands near the end,
prints the median wall time and the peak memory of both, and the ratio of
the times. The runs of the two alternate, so that a busy machine slows both
alike. A third index of a million lines keeps the whole drawing below one
top directory, as a large drive often does: there the ancestry cannot be
settled at a directory in the root, and every line has to be looked at.

Peak memory is measured by bench/peak_memory (built next to wox, in
<build>/bench), which forks the program from a process of its own size.
"""
import os
import random
import subprocess
import sys
import tempfile

from side_by_side import median_ms

RUNS = 21


def generate_index(path, lines, top=1):
    """A plausible drawing: random depth changes, names of a few letters.

    Depths stay at `top` or below it, so with top=2 every line but the first
    lies under one directory in the root."""
    rng = random.Random(lines)
    with open(path, "wb") as f:
        f.write(b"Directory tree of drive C:\r\nC:.\r\n")
        if top > 1:
            f.write(b"+---USERS\r\n")
        depth = top
        for i in range(lines - 2 - (top > 1)):
            depth = max(top, min(depth + rng.choice((-1, 0, 0, 1)), 11 + top))
            prefix = b"|   " * (depth - 1)
            f.write(prefix + b"+---" + b"DIR%06d" % i + b"\r\n")
        f.write(b"|   " * (depth - 1) + b"+---NEAREND\r\n")
        f.write(b"|   " * depth + b"\\---ZIPTARGET\r\n")


def peak_memory(peak, argv, env):
    """The largest peak resident memory in KiB over a few runs."""
    most = 0
    for _ in range(5):
        done = subprocess.run([peak] + argv, env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            sys.exit(f"{argv[0]} failed with {done.returncode}")
        most = max(most, int(done.stderr.split()[-1]))
    return most


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    wox = os.path.abspath(sys.argv[1])
    peak = (sys.argv[2] if len(sys.argv) > 2 else
            os.path.join(os.path.dirname(os.path.dirname(wox)), "bench", "peak_memory"))
    if not os.access(peak, os.X_OK):
        sys.exit(f"no {peak}: build the peak_memory target, or name it")

    with tempfile.TemporaryDirectory() as root:
        print(f"{'index':>15} {'wox ms':>8} {'grep ms':>8} {'ratio':>6} "
              f"{'wox KiB':>8} {'grep KiB':>8}")
        for lines, top, name in ((2222, 1, "2,222"), (1_000_000, 1, "1,000,000"),
                                 (1_000_000, 2, "1,000,000 deep")):
            index = os.path.join(root, "treeinfo.wox")
            generate_index(index, lines, top)
            env = dict(os.environ, WOX_ROOT=root, COMSPEC="/bin/true")
            wox_run = [wox, "ziptarget"]
            grep_run = ["grep", "-F", "-m1", "ZIPTARGET", index]
            wox_ms, grep_ms = median_ms(RUNS, [wox_run, grep_run], env)
            print(f"{name:>15} {wox_ms:>8.2f} {grep_ms:>8.2f} {wox_ms / grep_ms:>6.2f} "
                  f"{peak_memory(peak, wox_run, env):>8} {peak_memory(peak, grep_run, env):>8}")


if __name__ == "__main__":
    main()
