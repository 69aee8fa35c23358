#!/bin/sh
# Times the tree listing of "TREE /A" against the tools a user would reach
# for instead, on one generated tree of 100,000 directories, in one run:
#   bench/tree_bench.sh [BUILD_DIR]     (default build; needs target draw_tree)
# The tree is made once under $TREE_BENCH_DIR (default $TMPDIR or /tmp) and
# kept for later runs. Also checks that the listing is sorted and the same
# on every run.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
draw_tree=$build/bench/draw_tree
[ -x "$draw_tree" ] || { echo "no $draw_tree: build the draw_tree target first" >&2; exit 2; }
for tool in find tree fdfind; do
    command -v $tool >/dev/null || { echo "missing $tool (sh scripts/deps.sh --test)" >&2; exit 2; }
done

count=100000
rounds=5
base=${TREE_BENCH_DIR:-${TMPDIR:-/tmp}/wox-tree-bench}
dir=$base/tree
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

# Each directory under a parent picked at random among those made before
# it: a few wide levels near the top, a long thin tail below, as real trees
# grow. Names mix capitals, small letters, hyphens and digits; a fixed seed
# makes the same tree every time.
make_tree() {
    echo "making $count directories in $dir ..."
    rm -rf "$base"
    mkdir -p "$dir"
    awk -v n=$count 'BEGIN {
        x = 20240601
        split("src lib Docs build-tools Test node_modules IMG include x-ray Old backup Music", words, " ")
        path[0] = "."
        for (i = 1; i <= n; i++) {
            x = (x * 16807) % 2147483647; parent = x % i
            x = (x * 16807) % 2147483647; word = words[x % 12 + 1]
            path[i] = path[parent] "/" word i
            print path[i]
        }
    }' | (cd "$dir" && xargs -d '\n' mkdir --)
    echo $count >"$base/made"
}
[ "$(cat "$base/made" 2>/dev/null)" = $count ] || make_tree

now() { date +%s%N; }

# The best of several runs, in nanoseconds: the least disturbed by others
# on a shared machine. Warmed up once, so every tool finds the cache full.
best_of() {
    "$@" >/dev/null 2>&1
    best=
    i=0
    while [ $i -lt $rounds ]; do
        start=$(now)
        "$@" >/dev/null 2>&1
        took=$(( $(now) - start ))
        [ -z "$best" ] || [ $took -lt $best ] && best=$took
        i=$((i + 1))
    done
    echo $best
}

ours=$(best_of "$draw_tree" "$dir")
printf '%-32s %9s %9s\n' "listing of $count directories" "ms" "ratio"
report() {
    awk -v what="$1" -v took="$2" -v ours=$ours \
        'BEGIN { printf "%-32s %9.1f %8.2fx\n", what, took / 1e6, took / ours }'
}
report "TREE /A (ours)" $ours
report "find DIR -type d" "$(best_of find "$dir" -type d)"
report "tree -d --charset=ascii DIR" "$(best_of tree -d --charset=ascii "$dir")"
report "fdfind -t d . DIR" "$(best_of fdfind -t d . "$dir")"
echo "(ratio: the tool's time over ours; above 1 means ours is faster)"

# The same bytes on every run, one line per directory, siblings in order.
i=0
while [ $i -lt $rounds ]; do
    "$draw_tree" "$dir" >"$work/run$i"
    cmp -s "$work/run0" "$work/run$i" || { echo "FAIL: run $i differs from run 0" >&2; exit 1; }
    i=$((i + 1))
done
lines=$(tr -d '\r' <"$work/run0" | awk 'NR > 3' | wc -l)
[ "$lines" -eq $count ] || { echo "FAIL: $lines directory lines, $count directories" >&2; exit 1; }
tr -d '\r' <"$work/run0" | awk 'NR > 3 {
    depth = (index($0, "---") + 2) / 4
    name = substr($0, 4 * depth + 1)
    if (depth in last && last[depth] > name) { print "FAIL: out of order at line " NR ": " $0; exit 1 }
    last[depth] = name
    for (d = depth + 1; d in last; d++) delete last[d]
}' >&2
echo "listing sorted, $count directories, identical over $rounds runs"
