# shellcheck shell=sh
# wox for POSIX shells (dash, ksh93, mksh, busybox ash, yash, sh): a shell
# function that lets wox move this shell to the directory its last CD left
# it in. Load it from the shell's start-up file (~/.kshrc, ~/.mkshrc,
# ~/.yashrc, or the file $ENV names):
#   . /usr/local/share/wox/wox.sh
#
# The function is named wox; with WOX_CMD=j set before the line above it
# is j.
#
# wox runs inside a command substitution and writes the directory, with a
# "/" after it, to the descriptor named by WOX_DIR_FD, the substitution's
# own pipe; its standard input, output and error stay the shell's. So a
# jump is one process and leaves nothing behind, a name keeps its trailing
# newlines, and the status is wox's. Every command keeps working under
# set -eu, an ERR trap and noclobber. With no local variables in POSIX
# shells, its two variables are removed again before it returns.

_wox_jump() {
    _wox_status=0 _wox_dir=''
    # The redirections stand on the command itself: ksh93 and mksh close the
    # descriptors that exec opens to the commands they run. A WOX_COMPLETE=1
    # the user exported would have wox list names instead of jumping.
    {
        _wox_dir=$(WOX_COMPLETE='' WOX_DIR_FD=3 \command wox "$@" 3>&1 1>&4 4>&-) || _wox_status=$?
    } 4>&1 || _wox_status=$?
    case $_wox_dir in
    */)
        _wox_dir=${_wox_dir%/}
        if [ "${_wox_dir:-/}" != "${PWD-}" ]; then
            \command cd -- "${_wox_dir:-/}" || :
        fi
        ;;
    esac
    set -- "$_wox_status"
    \unset _wox_dir _wox_status
    \return "$1"
}

# The name the user goes by: a small function that hands on the status
# through an || list, where no ERR trap fires and set -e does not act, so a
# failure is seen once, by the caller.
_wox_name=${WOX_CMD:-wox}
case $_wox_name in
[!A-Za-z_]* | *[!A-Za-z0-9_]*)
    printf '%s\n' "wox: WOX_CMD=$_wox_name is no name for a function; the function is wox" >&2
    _wox_name=wox
    ;;
esac
# An alias would hide the function, and would break its definition.
\unalias "$_wox_name" 2>/dev/null || :
eval "$_wox_name() { _wox_jump \"\$@\" || \\return; }"
\unset _wox_name
