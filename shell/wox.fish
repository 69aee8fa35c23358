# wox for fish: a function that lets wox move this shell to the directory
# its last CD left it in, and a picker beside it. Load it from
# ~/.config/fish/config.fish:
#   source /usr/local/share/wox/wox.fish
#
# The functions are named wox and woxi; with `set -g WOX_CMD j` before the
# line above they are j and ji, and the completion follows the name.
#
# wox writes the directory, with a "/" after it, to the descriptor named by
# WOX_DIR_FD, while its standard input, output and error stay the shell's.
# So a jump is one process and leaves nothing behind, a name keeps its
# trailing newlines, and the status is wox's.

set -l __wox_name wox
if set -q WOX_CMD[1]; and test -n "$WOX_CMD[1]"
    if string match -qr -- '^[A-Za-z_][A-Za-z0-9_]*$' $WOX_CMD[1]
        set __wox_name $WOX_CMD[1]
    else
        printf '%s\n' "wox: WOX_CMD=$WOX_CMD[1] is no name for a function; the functions are wox and woxi" >&2
    end
end

# An alias is a function in fish: the definitions below replace it.
function $__wox_name --description 'Go to a directory by the beginning of its name'
    set -l wox_dir
    set -l wox_status 0
    # A WOX_COMPLETE=1 the user exported would have wox list names instead.
    if status is-interactive
        # With job control, a pipe into the read builtin would leave fish
        # waiting on it for ever once Ctrl-Z stops wox. A command
        # substitution has no job control, as in the other shells: wox
        # runs on. Its output goes where fish's own goes.
        # fish opens the file on its lowest free descriptor before it
        # applies the dups: a low number for the pipe (3, once a cd has
        # freed it) would take the file's place, and wox's output would
        # vanish into $wox_dir.
        set -l out /proc/$fish_pid/fd/1
        test -w $out; or set out /dev/stderr
        set wox_dir (WOX_COMPLETE= WOX_DIR_FD=63 command wox $argv 63>&1 1>>$out | string collect -N
            set wox_status $pipestatus[1])
    else
        begin
            WOX_COMPLETE= WOX_DIR_FD=3 command wox $argv 3>&1 1>&4 4>&- | builtin read -z wox_dir
            set wox_status $pipestatus[1]
        end 4>&1
    end
    # The "/" after the name stays: cd takes "DIR/" as DIR, trailing
    # newlines and all. Through the cd function, which keeps dirprev for
    # cd -, prevd and dirh; the path is absolute, so it needs no "--",
    # which a cd function of the user's could take for the directory.
    # The root comes as "//", which cd would keep as it stands.
    builtin test "$wox_dir" = //; and set wox_dir /
    if builtin string match -q -- "*/" "$wox_dir"; and builtin test "$wox_dir" != "$PWD/" -a "$wox_dir" != "$PWD"
        cd $wox_dir
    end
    return $wox_status
end

# The picker: the names wox offers for the text (every directory for none),
# each shown by the path it leads to, chosen in fzf; the shell goes there.
function {$__wox_name}i --description 'Choose in fzf among the directories wox would go to, and go there'
    if not command -q fzf
        printf '%s\n' "$(status current-function): choosing needs fzf, which is not installed" >&2
        return 127
    end
    set -l choice (WOX_COMPLETE=1 command wox $argv |
        command fzf --delimiter=\t --with-nth=2 --no-sort --select-1 --exit-0 --height=40% --reverse)
    # fzf's own status: 1 for nothing to choose, 130 for a choice refused.
    set -l fzf_status $pipestatus[2]
    test $fzf_status -eq 0; or return $fzf_status
    set -l dir (string split -m1 -f2 \t -- $choice)
    # Shown as the prompt shows it: ~ for the home directory.
    string match -q -- '~' $dir; and set dir $HOME
    string match -q -- '~/*' $dir; and set dir $HOME/(string sub -s 3 -- $dir)
    cd $dir
end

# Completion is wox's under any name. fish looks for it in its own folders
# under /usr and ~/.local; under another prefix it lies beside this file (in
# fish's folder under that prefix once installed), where fish does not look,
# so that folder is added.
set -l __wox_here (path dirname -- (path resolve -- (status current-filename)))
set -l __wox_known (path filter -f -- $fish_complete_path/wox.fish)
if not set -q __wox_known[1]
    for dir in $__wox_here/completion $__wox_here/../fish/vendor_completions.d
        if test -f $dir/wox.fish
            set -g fish_complete_path (path resolve -- $dir) $fish_complete_path
            break
        end
    end
end
test $__wox_name = wox; or complete -c $__wox_name -w wox
