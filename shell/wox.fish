# wox for fish: a function that lets wox move this shell to the directory
# its last CD left it in. Load it from ~/.config/fish/config.fish:
#   source /usr/local/share/wox/wox.fish

function wox --description 'Go to a directory by the beginning of its name'
    set -l tmp /tmp
    set -q TMPDIR[1]; and set tmp $TMPDIR
    set -l wox_dir_file (command mktemp $tmp/wox.XXXXXX); or return
    WOX_DIR_FILE=$wox_dir_file command wox $argv
    set -l wox_status $status
    # Taken whole: a name may end in newlines.
    set -l wox_dir (string collect --no-trim-newlines <$wox_dir_file)
    command rm -f -- $wox_dir_file
    if test -n "$wox_dir"; and test "$wox_dir" != "$PWD"
        builtin cd -- $wox_dir
    end
    return $wox_status
end
