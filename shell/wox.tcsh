# wox for tcsh: an alias that lets wox move this shell to the directory its
# last CD left it in, with completion. Load it from ~/.tcshrc:
#   source /usr/local/share/wox/wox.tcsh
#
# The alias is named wox; with `setenv WOX_CMD j` before that line it is j,
# and the completion follows the name.
#
# tcsh redirects no descriptor above standard error, so a small sh program
# runs wox: wox writes the directory, with a "/" after it, to the descriptor
# named by WOX_DIR_FD, the pipe of that program's command substitution,
# while its standard output goes where this shell's goes (through /proc,
# else to standard error) and its standard input and error stay the
# shell's. The program prints wox's status and the directory, a line each,
# and the alias changes there with the shell's own cd, so cd - and the
# directory stack know the jump; it ends with wox's status. The program
# lives in the environment, so that no character of it is tcsh's syntax.

setenv _WOX_JUMP 'set +f; unset IFS; out=/proc/$1/fd/1; [ -w "$out" ] || out=/dev/stderr; shift; d=$(WOX_COMPLETE= WOX_DIR_FD=3 command wox "$@" 3>&1 1>>"$out"); s=$?; printf "%s\n%s" "$s" "$d"'
# Completion: the words typed after the command, joined as wox joins them,
# and each name from where the word under the cursor begins. tcsh takes the
# list apart at blanks, so a name that holds one is offered in pieces.
setenv _WOX_COMPLETE 'set +f; unset IFS; set -- $COMMAND_LINE; shift; word=; case $COMMAND_LINE in *" ") ;; *) eval "word=\${$#}" ;; esac; tail="$*"; [ -n "$word" ] || tail="$tail${tail:+ }"; [ -n "${tail%% *}" ] || exit 0; WOX_COMPLETE=1 command wox "$tail" 2>/dev/null | while IFS= read -r line; do name=${line%%"	"*}; i=$((${#tail} - ${#word})); while [ "$i" -gt 0 ]; do name=${name#?}; i=$((i - 1)); done; printf "%s\n" "$name"; done'

set _wox_name = wox
if ($?WOX_CMD) then
    if ("$WOX_CMD:q" !~ [A-Za-z_]* || "$WOX_CMD:q" =~ *[^A-Za-z0-9_]*) then
        echo "wox: WOX_CMD=$WOX_CMD:q is no name for an alias; the alias is wox" > /dev/stderr
    else
        set _wox_name = "$WOX_CMD"
    endif
endif
alias $_wox_name 'set _wox_out = ("`sh -c '\''set -f; IFS=; eval $_WOX_JUMP'\'' sh $$ \!*:q`"); if ($#_wox_out > 1) cd $_wox_out[2-]:q; ( exit $_wox_out[1] )'
complete $_wox_name 'p/*/`sh -c '\''set -f; IFS=; eval $_WOX_COMPLETE'\''`/'
unset _wox_name
