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
# The printed lines are pasted into a shell: quoted so that nothing in the
# prefix ($, `, \, ', blanks) is taken as syntax there.
sh_quoted() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
fish_quoted() { printf "'%s'" "$(printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e "s/'/\\\\'/g")"; }
if [ -d "$prefix/share/wox" ]; then
    echo "So that wox can move your shell, add one line to your shell's start-up file:"
    echo "  bash (~/.bashrc):                 . $(sh_quoted "$prefix/share/wox/wox.bash")"
    echo "  zsh  (~/.zshrc):                  . $(sh_quoted "$prefix/share/wox/wox.zsh")"
    echo "  fish (~/.config/fish/config.fish): source $(fish_quoted "$prefix/share/wox/wox.fish")"
    echo "  dash, ksh93, mksh, ash (~/.kshrc, ~/.mkshrc or \$ENV): . $(sh_quoted "$prefix/share/wox/wox.sh")"
fi
units="$prefix/share/systemd/user"
if [ -f "$units/wox-rebuild.timer" ]; then
    echo "To rebuild the index daily, at idle priority:"
    case "$prefix" in
    "$HOME/.local" | /usr | /usr/local) ;;
    # Only those prefixes are where the user's systemd looks for units.
    *) echo "  systemctl --user link $(sh_quoted "$units/wox-rebuild.service") $(sh_quoted "$units/wox-rebuild.timer")" ;;
    esac
    echo "  systemctl --user enable --now wox-rebuild.timer"
fi
