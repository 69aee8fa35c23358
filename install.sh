#!/bin/sh
# Builds wox and zeltomar and installs them under PREFIX (default ~/.local).
#   ./install.sh [PREFIX]
set -eu
cd "$(dirname "$0")"
prefix=${1:-$HOME/.local}

sh scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build build/release
cmake --install build/release >/dev/null

echo
echo "Installed wox and zeltomar in $prefix/bin."
case ":$PATH:" in
*":$prefix/bin:"*) ;;
*) echo "Add $prefix/bin to your PATH." ;;
esac
if [ -d "$prefix/share/wox" ]; then sh shell/startup_lines.sh "$prefix"; fi
# Quoted for pasting into a shell, whatever the prefix holds.
sh_quoted() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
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
