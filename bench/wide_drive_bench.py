#!/usr/bin/env python3
"""wox on wide directories, side by side with what a user would run instead.

Usage: bench/wide_drive_bench.py WOX_BINARY

Two drives, generated on the disk's file system:

- a root of 100,000 entries with a small index: `wox NAME` (its jump handed
  to /bin/true, so only the lookup counts) against `grep -F -m1 NAME` on the
  same index. Opening \\treeinfo.wox must not read the root.
- a jump through a node_modules of 40,000 directories with the built-in
  interpreter: `wox lodash` against `sh -c 'cd project/node_modules/lodash'`.
  The index says NODE_MODULES and LODASH; the names on the disk are in
  small letters, so the drive has to find them. A name of many letters has
  too many spellings to try each, and costs one read of the directory.

Prints the median wall time of each and the ratio; the runs alternate, so a
busy machine slows both alike.
"""
import os
import sys
import tempfile

from side_by_side import median_ms

RUNS = 31


def side_by_side(name, wox_run, other_run, other_name, env, cwd):
    wox_ms, other_ms = median_ms(RUNS, [wox_run, other_run], env, cwd)
    print(f"{name:>34} {wox_ms:>8.2f} {other_name:>10} {other_ms:>8.2f} {wox_ms / other_ms:>6.2f}")


def wide_root(top, wox):
    root = os.path.join(top, "wide-root")
    os.mkdir(root)
    for i in range(100_000):
        open(os.path.join(root, f"entry{i:06d}"), "wb").close()
    index = os.path.join(root, "treeinfo.wox")
    with open(index, "wb") as f:
        f.write(b"Directory tree of drive C:\r\nC:.\r\n+---TOOLS\r\n\\---ZIPTARGET\r\n")
    env = dict(os.environ, WOX_ROOT=root, COMSPEC="/bin/true")
    side_by_side("lookup, root of 100,000 entries", [wox, "ziptarget"],
                 ["grep", "-F", "-m1", "ZIPTARGET", index], "grep", env, root)


def wide_directory(top, wox):
    root = os.path.join(top, "wide-dir")
    modules = os.path.join(root, "project", "node_modules")
    os.makedirs(modules)
    for i in range(40_000):
        os.mkdir(os.path.join(modules, f"package-{i:05d}"))
    for name in ("lodash", "typescript-eslint-parser"):
        os.mkdir(os.path.join(modules, name))
    with open(os.path.join(root, "treeinfo.wox"), "wb") as f:
        f.write(b"Directory tree of drive C:\r\nC:.\r\n\\---PROJECT\r\n    \\---NODE_MODULES\r\n"
                b"        +---LODASH\r\n        \\---TYPESCRIPT-ESLINT-PARSER\r\n")
    env = dict(os.environ, WOX_ROOT=root)
    for variable in ("COMSPEC", "WOX_DIR_FD", "WOX_COMPLETE"):
        env.pop(variable, None)
    side_by_side("jump through 40,000 directories", [wox, "lodash"],
                 ["sh", "-c", "cd project/node_modules/lodash"], "cd", env, root)
    # Too many spellings to try one by one: the directory is read once.
    side_by_side("the same, a name of 21 letters", [wox, "typescript"],
                 ["sh", "-c", "cd project/node_modules/typescript-eslint-parser"], "cd", env, root)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    wox = os.path.abspath(sys.argv[1])
    # The disk's file system, not a tmpfs: what a user's home lives on.
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR", os.path.expanduser("~"))) as top:
        print(f"{'':>34} {'wox ms':>8} {'':>10} {'ms':>8} {'ratio':>6}")
        wide_root(top, wox)
        wide_directory(top, wox)


if __name__ == "__main__":
    main()
