# wox for bash and zsh: a shell function that lets wox move this shell to
# the directory its last CD left it in. Load it from ~/.bashrc or ~/.zshrc:
#   . /usr/local/share/wox/wox.bash      (bash)
#   . /usr/local/share/wox/wox.zsh       (zsh: the same file)
#
# wox runs inside a command substitution and writes the directory, with a
# "/" after it, to the descriptor named by WOX_DIR_FD, the substitution's
# own pipe; its standard input, output and error stay the shell's. So a
# jump is one process and leaves nothing behind, a name keeps its trailing
# newlines, and the status is wox's. Every command here keeps working under
# set -euo pipefail, ERR traps, zsh's ERR_RETURN and NO_UNSET, noclobber.

# An alias would hide the function, and would break its definition.
\builtin unalias wox 2>/dev/null || \builtin :

function wox {
    \builtin local wox_dir='' wox_status=0
    # The redirections are made by exec, not on the command itself, so that
    # bash and zsh alike run wox in place of the substitution's subshell.
    # A user's functions named exec or command would run instead, and bash
    # keeps no redirection of a "builtin exec": in the subshell they go.
    # A WOX_COMPLETE=1 the user exported would have wox list names instead.
    {
        wox_dir=$(
            \builtin unset -f exec command 2>/dev/null || \builtin :
            \exec 3>&1 1>&4 4>&- && WOX_COMPLETE='' WOX_DIR_FD=3 \command wox "$@"
        ) || wox_status=$?
    } 4>&1 || wox_status=$?
    case $wox_dir in
    */)
        wox_dir=${wox_dir%/}
        # The plain cd keeps OLDPWD, pushd's stack and chpwd hooks, and
        # follows set -P / CHASE_LINKS as any cd would.
        # test, not [[ ]]: shopt nocasematch must not take Foo for foo.
        if \builtin test "${wox_dir:-/}" != "${PWD-}"; then
            \builtin cd -- "${wox_dir:-/}" || \builtin :
        fi
        ;;
    esac
    \builtin return "$wox_status"
}
