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

# Runs the tests of build directory $1 that the options after it select. A
# selection that matches nothing (a label renamed, say) fails rather than
# passing with no test run.
run_tests() {
    dir=$1
    shift
    ctest --test-dir "$dir" -j "$jobs" --no-tests=error --output-on-failure "$@"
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
run_tests build/sanitize -LE 'e2e|dos'

echo "== thread sanitizer"
# The walk's threads and completion's, run a few times over: a race shows
# only in some interleavings.
configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSAN=ON -DBUILD_DOS=OFF -DBUILD_BENCHMARKS=OFF
cmake --build build/tsan --target tree_listing_tests tree_round_trip_tests twins_at_once_tests directory_record_tests \
  helper_threads_tests \
  shown_candidates_tests
run_tests build/tsan -L 'listing|threads' --repeat until-fail:5

echo "== fuzzing"
sh tests/fuzz/run.sh build/fuzz 30

echo "== all tests"
configure build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/test
run_tests build/test
