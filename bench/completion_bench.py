#!/usr/bin/env python3
"""Completion candidates side by side with grep on a drive of 100,000 directories.

Usage: bench/completion_bench.py WOX_BINARY

The directories are made for real, in small letters as most are, and wox
draws their index, so that each name offered is spelled as stored and its
path is found on the drive as a jump finds it. For typed texts that match a
few names, many names, and names after a hyphen inside them, prints the
median wall time of `WOX_COMPLETE=1 wox TEXT` (every name the lookup would
match, each once, with the path a jump takes) and of `grep -F -- -TEXT`
(only the lines holding the text after a hyphen), the ratio of the two, and
how many names wox offered. The runs of the two alternate, so that a busy
machine slows both alike. Completion has to answer within 20 ms for a shell
to feel instant.
"""
import os
import random
import subprocess
import sys
import tempfile

from side_by_side import median_ms

RUNS = 31
LINES = 100_000
WORDS = ["src", "build", "docs", "test", "tools", "lib", "bin", "cache", "node-modules", "assets",
         "zip", "zipper", "x-ray", "back-up", "photos", "music", "projects", "work", "work-old", "data"]


def make_drive(root):
    """Directories of plausible names: common words, some hyphenated,
    numbered so that most names are unique, nested up to 12 deep."""
    rng = random.Random(LINES)
    made = 0
    path = [root]
    while made < LINES:
        depth = max(1, min(len(path) - 1 + rng.choice((-1, 0, 0, 1)), 12))
        del path[depth:]
        name = rng.choice(WORDS)
        if rng.random() < 0.7:
            name += "%d" % rng.randrange(made + 1)
        directory = os.path.join(path[-1], name)
        if not os.path.exists(directory):
            os.mkdir(directory)
            made += 1
        path.append(directory)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    wox = os.path.abspath(sys.argv[1])
    scratch = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    with tempfile.TemporaryDirectory(dir=scratch) as root:
        index = os.path.join(root, "treeinfo.wox")
        make_drive(root)
        # What the rebuild keeps for completion, in a folder of the bench's
        # own (hidden, so the rebuild does not list it).
        env = dict(os.environ, WOX_ROOT=root, HOME=root, XDG_CACHE_HOME=os.path.join(root, ".cache"))
        env.pop("COMSPEC", None)
        subprocess.run([wox], env=env, cwd=root, capture_output=True, check=True)
        env["WOX_COMPLETE"] = "1"
        print(f"{LINES:,} directories")
        print(f"{'typed':>8} {'names':>6} {'wox ms':>8} {'grep ms':>8} {'ratio':>6}")
        for typed in ("zipper9", "x-r", "ray", "up", "wo", "d", "s"):
            offered = subprocess.run([wox, typed], env=env, capture_output=True, check=True).stdout.count(b"\n")
            # grep's status is 1 where no line holds the text.
            wox_ms, grep_ms = median_ms(RUNS, [[wox, typed], ["grep", "-F", "--", "-" + typed.upper(), index]],
                                        env, ok=(0, 1))
            print(f"{typed:>8} {offered:>6} {wox_ms:>8.2f} {grep_ms:>8.2f} {wox_ms / grep_ms:>6.2f}")


if __name__ == "__main__":
    main()
