# wox for bash and zsh: a shell function that lets wox move this shell to
# the directory its last CD left it in, and a picker beside it. Load it from
# ~/.bashrc or ~/.zshrc (in zsh after compinit, so that its completion
# follows a name of your own):
#   . /usr/local/share/wox/wox.bash      (bash)
#   . /usr/local/share/wox/wox.zsh       (zsh: the same file)
#
# The functions are named wox and woxi; with WOX_CMD=j set before the line
# above they are j and ji, and the completion follows the name.
#
# wox runs inside a command substitution and writes the directory, with a
# "/" after it, to the descriptor named by WOX_DIR_FD, the substitution's
# own pipe; its standard input, output and error stay the shell's. So a
# jump is one process and leaves nothing behind, a name keeps its trailing
# newlines, and the status is wox's. Every command here keeps working under
# set -euo pipefail, ERR traps, zsh's ERR_RETURN and NO_UNSET, noclobber.

function __wox_jump {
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

# The picker: the names wox offers for the text (every directory for none),
# each shown by the path it leads to, chosen in fzf; the shell goes there.
# The first argument is the name the picker goes by, for its messages.
function __wox_pick {
    \builtin local wox_name=$1 wox_choice='' wox_status=0 wox_tab=$'\t'
    \builtin shift
    if ! \builtin hash fzf 2>/dev/null; then
        \builtin printf '%s\n' "$wox_name: choosing needs fzf, which is not installed" >&2
        \builtin return 127
    fi
    # fzf may take its choice before wox has listed all: only its status
    # counts. (No comment within the substitution: zsh reads its text anew
    # where comments may not be allowed.)
    wox_choice=$(
        \builtin unset -f command 2>/dev/null || \builtin :
        \builtin set +o pipefail 2>/dev/null || \builtin :
        WOX_COMPLETE=1 \command wox "$@" |
            \command fzf --delimiter="$wox_tab" --with-nth=2 --no-sort --select-1 --exit-0 --height=40% --reverse
    ) || wox_status=$?
    # fzf's own status: 1 for nothing to choose, 130 for a choice refused.
    \builtin test "$wox_status" = 0 || \builtin return "$wox_status"
    wox_choice=${wox_choice#*"$wox_tab"}
    # Shown as the prompt shows it: ~ for the home directory.
    # shellcheck disable=SC2088 # the text, not an expansion, is sought
    case $wox_choice in
    "~") wox_choice=${HOME-} ;;
    "~/"*) wox_choice=${HOME-}/${wox_choice#"~/"} ;;
    esac
    \builtin cd -- "$wox_choice" || \builtin return
}

# Completion, whatever the name: bash-completion knows only wox's, and
# finds it only in its own folders, which an install under another prefix
# is not in; so its function is loaded here on first use (the file lies
# beside this one in the source tree, in bash-completion's folder once
# installed).
__wox_integration_dir=${BASH_SOURCE[0]-}
__wox_integration_dir=${__wox_integration_dir%/*}
function __wox_complete {
    if ! \builtin declare -F _wox >/dev/null 2>&1; then
        \builtin declare -F __load_completion >/dev/null 2>&1 && __load_completion wox
        \builtin local file
        for file in "$__wox_integration_dir/completion/wox.bash" \
            "$__wox_integration_dir/../bash-completion/completions/wox"; do
            \builtin declare -F _wox >/dev/null 2>&1 && break
            \builtin test -f "$file" && \builtin . "$file"
        done
        \builtin declare -F _wox >/dev/null 2>&1 || \builtin return 0
    fi
    _wox "$@"
}

# The names the user goes by. Each is a small function that hands on the
# status through an || list, where no ERR trap fires and ERR_RETURN and
# set -e do not act, so a failure is seen once, by the caller.
function __wox_define {
    \builtin local wox_name=${WOX_CMD:-wox}
    case $wox_name in
    [!A-Za-z_]* | *[!A-Za-z0-9_]*)
        \builtin printf '%s\n' "wox: WOX_CMD=$wox_name is no name for a function; the functions are wox and woxi" >&2
        wox_name=wox
        ;;
    esac
    # An alias would hide a function, and would break its definition.
    \builtin unalias "$wox_name" "${wox_name}i" 2>/dev/null || \builtin :
    \builtin eval "function $wox_name { __wox_jump \"\$@\" || \builtin return; }
        function ${wox_name}i { __wox_pick ${wox_name}i \"\$@\" || \builtin return; }"
    if \builtin test -n "${ZSH_VERSION-}"; then
        # compdef is there once compinit has run. zsh looks for _wox in its
        # own folder under /usr; under another prefix it lies beside this
        # file (in zsh's folder under that prefix once installed), where zsh
        # does not look, so it is taken from there.
        if \builtin whence compdef >/dev/null 2>&1; then
            \builtin eval '
                \builtin local dir here=${${(%):-%x}:A:h} file
                for dir in "${fpath[@]}"; do
                    [[ -f $dir/_wox ]] && here=
                done
                for file in "$here/completion/_wox" "$here/../zsh/vendor-completions/_wox"; do
                    if [[ -n $here && -f $file ]]; then
                        fpath=("${file:A:h}" "${fpath[@]}")
                        \builtin autoload -Uz _wox
                        break
                    fi
                done'
            compdef _wox "$wox_name"
        fi
    else
        \builtin complete -F __wox_complete "$wox_name"
    fi
}
__wox_define
\builtin unset -f __wox_define
