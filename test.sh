#!/bin/sh
# Runs every test: the unit and end-to-end suites, then the same unit
# suites under AddressSanitizer and UndefinedBehaviorSanitizer, then a short
# fuzzing run of the index reader.
#   ./test.sh
set -eu
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

sh scripts/deps.sh --test

echo "== sanitizers"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
cmake --build build/sanitize
ctest --test-dir build/sanitize -LE 'e2e|dos' -j "$jobs" --output-on-failure

echo "== fuzzing"
sh tests/fuzz/run.sh build/fuzz 30

echo "== all tests"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test
ctest --test-dir build/test -j "$jobs" --output-on-failure
