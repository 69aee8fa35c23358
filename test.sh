#!/bin/sh
# Runs every test: the installed programs' build, the unit suites under
# AddressSanitizer and UndefinedBehaviorSanitizer, the tests of the tree
# walk and of completion's search for many paths under ThreadSanitizer, a
# short fuzzing run of the index reader, then every suite (unit,
# end-to-end, DOS, the Debian packages) on a normal build.
# Every build takes a compiler warning for an error.
#   ./test.sh
set -eu
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

# Configures the build directory $1 with the options that follow.
configure() {
    dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DWARNINGS_AS_ERRORS=ON "$@" >/dev/null
}

sh scripts/deps.sh --test

echo "== the installed programs' build"
# As ./install.sh builds them (optimised further than the tests' build,
# where GCC finds other things to warn of).
configure build/install-check -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF -DBUILD_DOS=OFF
cmake --build build/install-check

echo "== sanitizers"
configure build/sanitize -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
cmake --build build/sanitize
ctest --test-dir build/sanitize -LE 'e2e|dos' -j "$jobs" --output-on-failure

echo "== thread sanitizer"
# The walk's threads and completion's, run a few times over: a race shows
# only in some interleavings.
configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSAN=ON -DBUILD_DOS=OFF -DBUILD_BENCHMARKS=OFF
cmake --build build/tsan --target tree_listing_tests tree_round_trip_tests twins_at_once_tests
ctest --test-dir build/tsan -L 'listing|threads' -j "$jobs" --repeat until-fail:5 --output-on-failure

echo "== fuzzing"
sh tests/fuzz/run.sh build/fuzz 30

echo "== all tests"
configure build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/test
ctest --test-dir build/test -j "$jobs" --output-on-failure
