#!/bin/sh
# Makes the Debian package from a tree configured for /usr with Debian's
# own build flags (hardening among them), and prints its path.
#   packaging/build_package.sh [BUILD_DIR]     (default build/package)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/package}
cd "$top"
sh scripts/deps.sh --package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
# What the package holds, and nothing else (not the DOS programs).
cmake --build "$build" --target wox zeltomar >/dev/null
rm -f "$build"/*.deb
if ! (cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1; then
    cat "$build/cpack.log" >&2
    exit 1
fi
ls "$build"/*.deb
