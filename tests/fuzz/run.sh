#!/bin/sh
# Builds the index fuzzer with clang and runs it for a while.
#   tests/fuzz/run.sh BUILD_DIR SECONDS
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
seconds=${2:-60}
CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFUZZ=ON -DBUILD_TESTING=OFF -DWARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" --target index_fuzz
corpus="$build/corpus"
mkdir -p "$corpus"
cp "$top"/tests/fuzz/seeds/* "$corpus"/
# An input is the command tail's line, then the index.
{ echo zip; cat "$top/tests/fixtures/tools_tree.wox"; } >"$corpus/tools_tree"
# The fuzzer's own status decides: a finding fails the run. Its log is long,
# so only its end is shown, a longer end when it found something; the input
# that failed is kept in the build directory.
log="$build/fuzz.log"
status=0
"$build/tests/fuzz/index_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/" "$corpus" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzzing: the index fuzzer failed with status $status" >&2
    exit "$status"
fi
tail -n 3 "$log"
