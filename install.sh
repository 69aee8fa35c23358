#!/bin/sh
# Builds wox and zeltomar and installs them under PREFIX (default ~/.local).
#   ./install.sh [PREFIX]
set -eu
cd "$(dirname "$0")"
prefix=${1:-$HOME/.local}

sh scripts/deps.sh
build=build/release
mkdir -p "$build"
log=$build/install.log
: >"$log"

# One line a step; a step's output goes to the log, shown whole when the
# step fails.
step() {
    printf '%s... ' "$1"
    shift
    if "$@" >>"$log" 2>&1; then
        echo "done"
    else
        echo "failed"
        cat "$log" >&2
        exit 1
    fi
}

# Only what is installed: no tests, benchmarks or DOS programs.
step "Configuring" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DBUILD_BENCHMARKS=OFF -DBUILD_DOS=OFF
step "Building wox and zeltomar" cmake --build "$build"
step "Installing in $prefix" cmake --install "$build" --prefix "$prefix"

echo
echo "Installed wox and zeltomar in $prefix/bin."
case ":$PATH:" in
*":$prefix/bin:"*) ;;
*) echo "Add $prefix/bin to your PATH." ;;
esac
sh shell/startup_lines.sh "$prefix"
