# wox for zsh: a shell function that lets wox move this shell to the
# directory its last CD left it in. Load it from ~/.zshrc:
#   . /usr/local/share/wox/wox.zsh

wox() {
    local wox_dir_file wox_status wox_dir=
    wox_dir_file=$(command mktemp "${TMPDIR:-/tmp}/wox.XXXXXX") || return
    WOX_DIR_FILE=$wox_dir_file command wox "$@"
    wox_status=$?
    # Read up to a NUL that never comes: the name is kept whole, newlines
    # at its end too.
    IFS= read -r -d '' wox_dir <"$wox_dir_file"
    command rm -f -- "$wox_dir_file"
    if [[ -n $wox_dir && $wox_dir != "$PWD" ]]; then
        builtin cd -- "$wox_dir"
    fi
    return $wox_status
}
