#!/bin/bash
# Times the tree listing of "TREE /A" against the floor (bench/raw_walk: a
# parallel walk that only opens and reads, each thread with a descriptor
# table of its own) and against the tools a user would reach for instead,
# side by side in one run, on generated trees of 100,000 and 1,000,000
# directories, with each one's peak memory:
#   bench/tree_bench.sh [--cold] [--syscalls] [--clean] [BUILD_DIR]
# --cold also times every tool with the page cache dropped before each run
#   (needs root outside a container; skipped, and said so, otherwise).
# --syscalls counts the futex and sched_yield calls of ours and the raw walk
#   (strace -c -f; slow).
# --clean removes the generated trees at the end.
# The whole rebuild ("wox" alone: the listing written into the tree's index,
# flushed to the disk and put in place) is timed too, with $WOX (default
# BUILD_DIR/wox/wox), so that two builds can be set side by side.
# The sizes are $TREE_BENCH_SIZES (default "100000 1000000"), and a tree of
# $TREE_BENCH_WIDE (default 200000) directories side by side in one. Trees are made
# once under $TREE_BENCH_DIR (default $TMPDIR or /tmp) and kept for later
# runs. Also checks that the listing is sorted, complete, and the same on
# every run and however many threads read.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cold=false syscalls=false clean=false
while [ $# -gt 0 ]; do
    case $1 in
    --cold) cold=true ;;
    --syscalls) syscalls=true ;;
    --clean) clean=true ;;
    -*) echo "usage: $0 [--cold] [--syscalls] [--clean] [BUILD_DIR]" >&2; exit 2 ;;
    *) break ;;
    esac
    shift
done
build=${1:-$top/build}
draw_tree=$build/bench/draw_tree
wox=${WOX:-$build/wox/wox}
raw_walk=$build/bench/raw_walk
peak_memory=$build/bench/peak_memory
for program in "$draw_tree" "$raw_walk" "$peak_memory" "$wox"; do
    [ -x "$program" ] || { echo "no $program: build the bench targets first" >&2; exit 2; }
done
for tool in find tree fdfind; do
    command -v $tool >/dev/null || { echo "missing $tool (sh scripts/deps.sh --test)" >&2; exit 2; }
done
if $syscalls && ! command -v strace >/dev/null; then
    echo "missing strace for --syscalls" >&2
    exit 2
fi

sizes=${TREE_BENCH_SIZES:-"100000 1000000"}
base=${TREE_BENCH_DIR:-${TMPDIR:-/tmp}/wox-tree-bench}
threads=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

# Each directory under a parent picked at random among those made before
# it: a few wide levels near the top, a long thin tail below, as real trees
# grow. Names mix capitals, small letters, hyphens and digits; a fixed seed
# makes the same tree every time.
make_tree() { # COUNT DIR
    echo "making $1 directories in $2 ..."
    rm -rf "$2"
    mkdir -p "$2"
    awk -v n="$1" 'BEGIN {
        x = 20240601
        split("src lib Docs build-tools Test node_modules IMG include x-ray Old backup Music", words, " ")
        path[0] = "."
        for (i = 1; i <= n; i++) {
            x = (x * 16807) % 2147483647; parent = x % i
            x = (x * 16807) % 2147483647; word = words[x % 12 + 1]
            path[i] = path[parent] "/" word i
            print path[i]
        }
    }' >"$work/paths"
    (cd "$2" && xargs -d '\n' mkdir -- <"$work/paths")
    echo "$1" >"$2.made"
}

# One directory holding all the others, as a node_modules may.
make_wide_tree() { # COUNT DIR
    echo "making $1 directories side by side in $2 ..."
    rm -rf "$2"
    mkdir -p "$2"
    awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++) printf "d%07d\n", i }' >"$work/paths"
    (cd "$2" && xargs -d '\n' mkdir -- <"$work/paths")
    echo "$1" >"$2.made"
}

now() { date +%s%N; }

can_drop_caches() { [ -w /proc/sys/vm/drop_caches ] && sync && echo 3 2>/dev/null >/proc/sys/vm/drop_caches; }
drop_caches() { sync; echo 3 >/proc/sys/vm/drop_caches; }

# The best of several runs, in nanoseconds, and that run's peak memory in
# KiB, as "NS KIB": the least disturbed by others on a shared machine.
# Warm: warmed up once, so every tool finds the cache full; a tool that
# takes seconds runs once more only. Cold: the cache dropped before each.
best_of() { # MODE ROUNDS COMMAND...
    local mode=$1 rounds=$2 best='' best_kib='' i=0 start took kib
    shift 2
    if [ "$mode" = warm ]; then
        start=$(now)
        "$@" >/dev/null 2>&1
        [ $(($(now) - start)) -lt 5000000000 ] || rounds=1
    fi
    while [ $i -lt "$rounds" ]; do
        [ "$mode" = warm ] || drop_caches
        start=$(now)
        "$peak_memory" "$@" >/dev/null 2>"$work/peak"
        took=$(($(now) - start))
        kib=$(tail -n 1 "$work/peak")
        if [ -z "$best" ] || [ $took -lt "$best" ]; then best=$took best_kib=$kib; fi
        i=$((i + 1))
    done
    echo "$best $best_kib"
}

report() { # WHAT NS KIB OURS_NS
    awk -v what="$1" -v took="$2" -v kib="$3" -v ours="$4" \
        'BEGIN { printf "%-40s %10.1f %10d %9.2fx\n", what, took / 1e6, kib, took / ours }'
}

# Ours, the floor and the other tools on one tree, in one mode.
compare() { # WHAT DIR MODE ROUNDS
    local what=$1 dir=$2 mode=$3 rounds=$4 ours ours_kib raw raw_kib
    read -r ours ours_kib < <(best_of "$mode" "$rounds" "$draw_tree" "$dir")
    printf '\n%-40s %10s %10s %10s\n' "$what, $mode, best of $rounds" "ms" "peak KiB" "ratio"
    report "TREE /A (ours)" "$ours" "$ours_kib" "$ours"
    local took kib
    read -r took kib < <(best_of "$mode" "$rounds" env WOX_ROOT="$dir" XDG_CACHE_HOME="$work/cache" "$wox")
    report "wox alone (index written, flushed)" "$took" "$kib" "$ours"
    read -r raw raw_kib < <(best_of "$mode" "$rounds" "$raw_walk" "$dir" "$threads")
    report "raw walk, $threads threads, own tables" "$raw" "$raw_kib" "$ours"
    read -r took kib < <(best_of "$mode" "$rounds" fdfind -t d . "$dir")
    report "fdfind -t d . DIR" "$took" "$kib" "$ours"
    read -r took kib < <(best_of "$mode" "$rounds" find "$dir" -type d)
    report "find DIR -type d" "$took" "$kib" "$ours"
    read -r took kib < <(best_of "$mode" "$rounds" tree -d --charset=ascii "$dir")
    report "tree -d --charset=ascii DIR" "$took" "$kib" "$ours"
    echo "(ratio: the tool's time over ours; above 1 means ours is faster)"
    awk -v ours="$ours" -v raw="$raw" -v kib="$ours_kib" -v raw_kib="$raw_kib" \
        'BEGIN { printf "ours over the raw walk: %.2fx the time, %.1fx the memory\n", ours / raw, kib / raw_kib }'
}

count_syscalls() { # WHAT COMMAND...
    local what=$1
    shift
    strace -c -f -o "$work/strace" "$@" >/dev/null 2>&1
    awk -v what="$what" '$NF == "futex" { futex = $4 } $NF == "sched_yield" { yield = $4 }
        END { printf "%-40s %10d futex %10d sched_yield\n", what, futex, yield }' "$work/strace"
}

# The same bytes on every run and with any number of readers, one line per
# directory, siblings in order.
check() { # COUNT DIR
    local count=$1 dir=$2 run=0
    for readers in "" 0 1 2 "$threads" 64; do
        "$draw_tree" "$dir" ${readers:+"$readers"} >"$work/run$run"
        cmp -s "$work/run0" "$work/run$run" || { echo "FAIL: run $run (readers ${readers:-default}) differs" >&2; exit 1; }
        run=$((run + 1))
    done
    tr -d '\r' <"$work/run0" >"$work/lines"
    lines=$(awk 'NR > 3' "$work/lines" | wc -l)
    [ "$lines" -eq "$count" ] || { echo "FAIL: $lines directory lines, $count directories" >&2; exit 1; }
    awk 'NR > 3 {
        depth = (index($0, "---") + 2) / 4
        name = substr($0, 4 * depth + 1)
        if (depth in last && last[depth] > name) { print "FAIL: out of order at line " NR ": " $0; exit 1 }
        last[depth] = name
        for (d = depth + 1; d in last; d++) delete last[d]
    }' "$work/lines" >&2
    echo "listing sorted, $count directories, identical over $run runs with 0 to 64 readers"
}

# Every comparison on one tree, and the check of its listing.
bench_tree() { # COUNT DIR WHAT
    local count=$1 dir=$2 what=$3 rounds=5
    [ "$count" -le 200000 ] || rounds=3
    compare "$what" "$dir" warm "$rounds"
    if $cold; then
        if can_drop_caches; then
            compare "$what" "$dir" cold 2
        else
            echo "cold: skipped, the page cache cannot be dropped here (needs root outside a container)"
        fi
    fi
    if $syscalls; then
        count_syscalls "TREE /A (ours)" "$draw_tree" "$dir"
        count_syscalls "raw walk" "$raw_walk" "$dir" "$threads"
    fi
    check "$count" "$dir"
}

mkdir -p "$base"
for count in $sizes; do
    dir=$base/$count
    [ "$(cat "$dir.made" 2>/dev/null)" = "$count" ] || make_tree "$count" "$dir"
    bench_tree "$count" "$dir" "$count directories"
done
wide=${TREE_BENCH_WIDE:-200000}
dir=$base/wide-$wide
[ "$(cat "$dir.made" 2>/dev/null)" = "$wide" ] || make_wide_tree "$wide" "$dir"
bench_tree "$wide" "$dir" "$wide directories side by side"
if $clean; then
    for count in $sizes wide-"$wide"; do rm -rf "${base:?}/$count" "$base/$count.made"; done
    rmdir "$base" 2>/dev/null || true
fi
