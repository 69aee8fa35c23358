# Completion of wox for fish: the names in wox's index that `wox TEXT`
# would match, in the index's order, each beside the path a jump to it
# takes. Installed where fish looks for vendor completions.
#
# wox itself lists the names (WOX_COMPLETE=1), one a line with the path
# after a tab, as fish wants them; the words typed after wox, joined by
# single spaces as wox joins them, are its search text, and each name is
# offered from where the word under the cursor begins.

function __wox_candidates
    set -l word (commandline -ct | string unescape --style=script)
    set -l typed (commandline -opc)[2..-1] "$word"
    set -l tail (string join ' ' -- $typed)
    string match -qr -- '[^ ]' "$tail"; or return
    set -l listed (WOX_COMPLETE=1 command wox "$tail" 2>/dev/null); or return
    set -l skip (math (string length -- "$tail") - (string length -- "$word") + 1)
    for line in $listed
        string sub -s $skip -- $line
    end
end

complete -c wox -f -k -a '(__wox_candidates)'
