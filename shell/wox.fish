# wox for fish: a function that lets wox move this shell to the directory
# its last CD left it in. Load it from ~/.config/fish/config.fish:
#   source /usr/local/share/wox/wox.fish
#
# wox writes the directory, with a "/" after it, to the descriptor named by
# WOX_DIR_FD: a pipe that read takes in, inside this shell, while wox's
# standard input, output and error stay the shell's. So a jump is one
# process and leaves nothing behind, a name keeps its trailing newlines,
# and the status is wox's.

function wox --description 'Go to a directory by the beginning of its name'
    set -l wox_dir
    set -l wox_status
    # A WOX_COMPLETE=1 the user exported would have wox list names instead.
    begin
        WOX_COMPLETE= WOX_DIR_FD=3 command wox $argv 3>&1 1>&4 4>&- | builtin read -z wox_dir
        set wox_status $pipestatus[1]
    end 4>&1
    # The "/" after the name stays: cd takes "DIR/" as DIR, trailing
    # newlines and all. Through the cd function, which keeps dirprev for
    # cd -, prevd and dirh.
    # The root comes as "//", which cd would keep as it stands.
    builtin test "$wox_dir" = //; and set wox_dir /
    if builtin string match -q -- "*/" "$wox_dir"; and builtin test "$wox_dir" != "$PWD/" -a "$wox_dir" != "$PWD"
        cd -- $wox_dir
    end
    return $wox_status
end
