#!/bin/sh
# Installs the Debian packages that building needs (with --package, making
# the Debian package too; with --test, testing, which makes it as well),
# when they are missing. Run as root, or with sudo at hand.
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
file
"
test_packages="
googletest
libgtest-dev
g++-multilib
clang
libclang-rt-dev
tree
fd-find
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
zoxide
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

packages=$build_packages
case "${1:-}" in
--package) packages="$packages $package_packages" ;;
--test) packages="$packages $package_packages $test_packages" ;;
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
