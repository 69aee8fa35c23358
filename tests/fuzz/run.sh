#!/bin/sh
# Builds the index fuzzer with clang and runs it for a while.
#   tests/fuzz/run.sh BUILD_DIR SECONDS
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
seconds=${2:-60}
CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target index_fuzz
corpus="$build/corpus"
mkdir -p "$corpus"
cp "$top"/tests/fuzz/seeds/* "$corpus"/
"$build/tests/fuzz/index_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    "$corpus" 2>&1 | tail -n 3
