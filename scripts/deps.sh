#!/bin/sh
# Installs the Debian packages that building needs, when they are missing:
#   scripts/deps.sh [--package | --test | --bench]
# with --package, making the Debian packages too; with --test, testing,
# which makes them as well; with --bench, the tools the benchmarks compare
# the programs with. Run as root, or with sudo at hand.
set -eu

# One package a line, so that each need is seen, and added, on its own.
build_packages="
g++
cmake
ninja-build
libncurses-dev
libunistring-dev
"
package_packages="
dpkg-dev
debhelper
"
test_packages="
googletest
libgtest-dev
g++-multilib
clang
libclang-rt-dev
dosbox
python3
zsh
fish
libvterm-dev
ncurses-term
mtools
pkgconf
systemd
lintian
strace
python3-pexpect
shellcheck
clang-format
dash
mksh
busybox
ksh93u+m
yash
elvish
tcsh
xonsh
fzf
passwd
dosfstools
exfatprogs
exfat-fuse
"

# The tools only the benchmarks run; they run on the tests' build, with
# the tests' shells.
bench_packages="
zoxide
fd-find
tree
ripgrep
"

packages=$build_packages
case "${1:-}" in
--package) packages="$packages $package_packages" ;;
--test) packages="$packages $package_packages $test_packages" ;;
--bench) packages="$packages $test_packages $bench_packages" ;;
"") ;;
*) echo "usage: $0 [--package | --test | --bench]" >&2; exit 2 ;;
esac

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
# shellcheck disable=SC2086 # one word a package: the list is split on purpose
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null
