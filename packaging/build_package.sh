#!/bin/sh
# Makes the Debian package from a tree configured for /usr with Debian's
# own build flags (hardening among them), and prints its path.
#   packaging/build_package.sh [BUILD_DIR]     (default build/package)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/package}
# Made absolute from where the script was started: the steps below run in
# the source and the build directories.
mkdir -p "$build"
build=$(cd "$build" && pwd)
cd "$top"
sh scripts/deps.sh --package
log=$build/package.log

# Runs a step with its output kept in the log, shown only when it fails.
quietly() {
    "$@" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
}

# The staged directories take the umask: under 077 the package's would be
# root's alone once installed.
umask 022
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
quietly cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
# What the package holds, and nothing else (not the DOS programs).
quietly cmake --build "$build" --target wox zeltomar
rm -f "$build"/*.deb
(cd "$build" && quietly cpack -G DEB)
ls "$build"/*.deb
