#!/bin/sh
# What to do after installing in PREFIX: if it holds wox's shell
# integration, the line that loads it, for the user's shell ($SHELL) first
# and then for each other shell served, each with the start-up file it goes
# in; if it holds the user units, the commands that turn the daily rebuild
# of the index on.
#   sh shell/startup_lines.sh PREFIX
set -eu
prefix=$1

# The printed lines are pasted into a shell: quoted so that nothing in the
# prefix ($, `, \, ', !, blanks) is taken as syntax there; xonsh's, a
# Python string, is read in Python's mode, where no variable is expanded.
sh_quoted() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
fish_quoted() { printf "'%s'" "$(printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e "s/'/\\\\'/g")"; }
elvish_quoted() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/''/g")"; }
tcsh_quoted() { printf "'%s'" "$(printf '%s' "$1" | sed -e "s/'/'\\\\''/g" -e 's/!/\\!/g')"; }
# The start-up file and the line for a shell, by its name; the files are
# named as the user would write them.
# shellcheck disable=SC2088
startup_line() {
    share="$prefix/share/wox"
    case $1 in
    bash) echo "~/.bashrc:  . $(sh_quoted "$share/wox.bash")" ;;
    zsh) echo "~/.zshrc (after compinit):  . $(sh_quoted "$share/wox.zsh")" ;;
    fish) echo "~/.config/fish/config.fish:  source $(fish_quoted "$share/wox.fish")" ;;
    elvish) echo "~/.config/elvish/rc.elv:  eval (slurp < $(elvish_quoted "$share/wox.elv"))" ;;
    tcsh) echo "~/.tcshrc:  source $(tcsh_quoted "$share/wox.tcsh")" ;;
    xonsh) echo "~/.xonshrc:  source @($(fish_quoted "$share/wox.xsh"))" ;;
    ksh | ksh93) echo "~/.kshrc:  . $(sh_quoted "$share/wox.sh")" ;;
    mksh) echo "~/.mkshrc:  . $(sh_quoted "$share/wox.sh")" ;;
    yash) echo "~/.yashrc:  . $(sh_quoted "$share/wox.sh")" ;;
    *) echo "~/.profile or the file \$ENV names:  . $(sh_quoted "$share/wox.sh")" ;;
    esac
}
if [ -d "$prefix/share/wox" ]; then
    users_shell=${SHELL:-sh}
    users_shell=${users_shell##*/}
    echo "So that wox can move your shell ($users_shell), add this line to its start-up file:"
    echo "  $(startup_line "$users_shell")"
    echo "For another shell, the line for it:"
    for other in bash zsh fish elvish tcsh xonsh mksh yash sh; do
        [ "$other" = "$users_shell" ] || echo "  $other: $(startup_line "$other")"
    done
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
