#!/usr/bin/env python3
"""The bare jump of wox builds that differ only in how they are linked.

Usage: bench/linking_bench.py NAME=WOX [NAME=WOX ...]

Each WOX is a wox program (such as one built with -DWOX_LINK=static,
static-libstdc++ or dynamic); NAME labels its column. For trees of 1,000
and 10,000 directories every program jumps to the same directory, the last
of the index, spawned directly in alternating rounds so that a busy machine
slows them alike; the table holds the median per jump and each program's
ratio to the first. /bin/true, one process start, is the floor.
"""
import os
import sys
import tempfile

from jump_bench import TARGET, build_index, make_tree, spawn_rounds

SIZES = (1000, 10000)


def main():
    programs = [argument.split("=", 1) for argument in sys.argv[1:]]
    programs = [(p[0], os.path.abspath(p[1])) if len(p) == 2 else p for p in programs]
    if not programs or any(len(p) != 2 or not os.access(p[1], os.X_OK) for p in programs):
        sys.exit(__doc__)
    names = [name for name, _ in programs]
    print(f"{'directories':>11}" + "".join(f"{name:>22}" for name in names) + f"{'/bin/true':>12}")
    for count in SIZES:
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, count)
            # The rebuild's resume points go to a cache folder of the
            # bench's own, hidden from the listing.
            os.environ["XDG_CACHE_HOME"] = os.path.join(root, ".cache")
            build_index(programs[0][1], root)
            env = dict(os.environ, WOX_ROOT=root)
            env.pop("COMSPEC", None)
            times = spawn_rounds([[wox, TARGET] for _, wox in programs] + [["/bin/true"]], root, env)
        first = times[0]
        cells = "".join(f"{ms:>9.3f} ms ({ms / first:4.2f}x)" for ms in times[:-1])
        print(f"{count:>11,}{cells}{times[-1]:>9.3f} ms")


if __name__ == "__main__":
    main()
