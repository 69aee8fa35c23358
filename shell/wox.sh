# shellcheck shell=sh
# wox for POSIX shells (dash, ksh93, mksh, busybox ash, sh): a shell
# function that lets wox move this shell to the directory its last CD left
# it in. Load it from the shell's start-up file (~/.kshrc, ~/.mkshrc, or
# the file $ENV names):
#   . /usr/local/share/wox/wox.sh
#
# wox runs inside a command substitution and writes the directory, with a
# "/" after it, to the descriptor named by WOX_DIR_FD, the substitution's
# own pipe; its standard input, output and error stay the shell's. So a
# jump is one process and leaves nothing behind, a name keeps its trailing
# newlines, and the status is wox's. Every command keeps working under
# set -eu, an ERR trap and noclobber. With no local variables in POSIX
# shells, its two variables are removed again before it returns.

# An alias would hide the function, and would break its definition.
\unalias wox 2>/dev/null || :

wox() {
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
