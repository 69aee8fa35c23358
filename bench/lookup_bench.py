#!/usr/bin/env python3
"""The lookup side by side with grep -F -m1 on the same generated index.

Usage: bench/lookup_bench.py WOX_BINARY

For indexes of 2,222 and 1,000,000 lines whose match stands near the end,
prints the best wall time and the peak memory of both, and their ratios.
"""
import os
import random
import sys
import tempfile
import time

RUNS = 15


def generate_index(path, lines):
    """A plausible drawing: random depth changes, names of a few letters."""
    rng = random.Random(lines)
    with open(path, "wb") as f:
        f.write(b"Directory tree of drive C:\r\nC:.\r\n")
        depth = 1
        for i in range(lines - 2):
            depth = max(1, min(depth + rng.choice((-1, 0, 0, 1)), 12))
            prefix = b"|   " * (depth - 1)
            f.write(prefix + b"+---" + b"DIR%06d" % i + b"\r\n")
        f.write(b"|   " * (depth - 1) + b"+---NEAREND\r\n")
        f.write(b"|   " * depth + b"\\---ZIPTARGET\r\n")


def measure(argv, env):
    """Best wall time over RUNS runs, and the peak resident memory in KiB."""
    best, peak = float("inf"), 0
    for _ in range(RUNS):
        start = time.perf_counter()
        pid = os.spawnvpe(os.P_NOWAIT, argv[0], argv, env)
        _, status, usage = os.wait4(pid, 0)
        elapsed = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{argv[0]} failed with {status}")
        best = min(best, elapsed)
        peak = max(peak, usage.ru_maxrss)
    return best, peak


def main():
    wox = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as root:
        print(f"{'lines':>9} {'wox ms':>8} {'grep ms':>8} {'ratio':>6} "
              f"{'wox KiB':>8} {'grep KiB':>8}")
        for lines in (2222, 1_000_000):
            index = os.path.join(root, "treeinfo.wox")
            generate_index(index, lines)
            env = dict(os.environ, WOX_ROOT=root, COMSPEC="/bin/true")
            wox_time, wox_mem = measure([wox, "ziptarget"], env)
            grep_time, grep_mem = measure(["grep", "-F", "-m1", "ZIPTARGET", index], env)
            print(f"{lines:>9} {wox_time * 1e3:>8.2f} {grep_time * 1e3:>8.2f} "
                  f"{wox_time / grep_time:>6.2f} {wox_mem:>8} {grep_mem:>8}")


if __name__ == "__main__":
    main()
