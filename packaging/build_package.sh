#!/bin/sh
# Makes the Debian packages (wox, zeltomar and their debug symbols) with
# dpkg-buildpackage from a copy of the tree, and prints their paths.
#   packaging/build_package.sh [BUILD_DIR]     (default build/package)
# The copy is BUILD_DIR/wox-VERSION, so that what dpkg-buildpackage writes
# beside it lands in BUILD_DIR; the same tree makes the same packages, bit
# for bit, in any directory (the time is the changelog's).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/package}
mkdir -p "$build"
build=$(cd "$build" && pwd)
cd "$top"
sh scripts/deps.sh --package

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
source=$build/wox-$version
log=$build/package.log
rm -rf "$source" "$source.tar" "$build"/*.deb "$build"/*.changes "$build"/*.buildinfo
mkdir -p "$source"
# The tree as it is, without what builds and version control keep (the
# copy's own directory among them, wherever it is).
# Through a file, not a pipe, so that a failure of either half ends it.
tar -cf "$source.tar" --exclude=./build --exclude=./.git --exclude='./obj-*' --exclude="./${build#"$top"/}" .
tar -xf "$source.tar" -C "$source"
rm "$source.tar"

# The output is kept in the log, shown only when the build fails.
(cd "$source" && dpkg-buildpackage -b -us -uc) >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
ls "$build"/*.deb "$build"/*.changes
