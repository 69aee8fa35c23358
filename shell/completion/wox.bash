# Completion of wox for bash: the names in wox's index that `wox TEXT`
# would match, in the index's order. Installed where bash-completion looks
# for it, or loaded by hand: . /usr/local/share/bash-completion/completions/wox
#
# wox itself lists the names (WOX_COMPLETE=1); the text typed after wox,
# words joined by single spaces as wox joins them, is its search text, and
# each name is offered from where the word under the cursor begins.

# The words after the command up to the cursor, unquoted and joined by one
# space each, into _wox_tail; the last of them, the one being completed,
# into _wox_word, and the quote left open in it into _wox_quote.
_wox_typed() {
    local line=$1 c='' quote='' word='' started=''
    local -a words=()
    while [[ -n $line ]]; do
        c=${line:0:1}
        line=${line:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=''; else word+=$c; fi
        elif [[ $quote == '"' ]]; then
            if [[ $c == '"' ]]; then
                quote=''
            elif [[ $c == "\\" && -n $line ]]; then
                word+=${line:0:1}
                line=${line:1}
            else
                word+=$c
            fi
        elif [[ $c == "'" || $c == '"' ]]; then
            quote=$c started=1
        elif [[ $c == "\\" ]]; then
            word+=${line:0:1}
            line=${line:1}
            started=1
        elif [[ $c == [[:blank:]] ]]; then
            [[ -n $started ]] && words+=("$word")
            word='' started=''
        else
            word+=$c started=1
        fi
    done
    words+=("$word")
    _wox_word=$word
    _wox_quote=$quote
    local IFS=' '
    _wox_tail="${words[*]}"
}

# A name as the line must hold it: inside an open quote, which readline
# closes after it, as that quote needs it; elsewhere quoted as printf %q does.
_wox_quoted() {
    local name=$1 c=''
    case $_wox_quote in
    "'") _wox_offered=${name//\'/\'\\\'\'} ;;
    '"')
        _wox_offered=''
        while [[ -n $name ]]; do
            c=${name:0:1}
            name=${name:1}
            [[ $c == [\"\\\$\`] ]] && _wox_offered+=\\
            _wox_offered+=$c
        done
        ;;
    *) \builtin printf -v _wox_offered '%q' "$name" ;;
    esac
}

_wox() {
    local _wox_word _wox_tail _wox_quote _wox_offered candidates name
    COMPREPLY=()
    # The command word itself is not part of the text.
    local line=${COMP_LINE:0:COMP_POINT}
    line=${line#"${line%%[![:blank:]]*}"}
    line=${line#"${COMP_WORDS[0]}"}
    _wox_typed "$line"
    [[ -n ${_wox_tail// /} ]] || return 0
    candidates=$(WOX_COMPLETE=1 \builtin command wox "$_wox_tail" 2>/dev/null) || return 0
    # wox gives each name a line, and after a tab the path a jump takes.
    local prefix=$((${#_wox_tail} - ${#_wox_word}))
    # Outside quotes readline's word begins after a ":" or "=" that breaks
    # words for it, or at such an "@" (the word breaks that printf %q leaves
    # unescaped): each name is offered from there.
    if [[ -z $_wox_quote ]]; then
        local breaks='' rest=$_wox_word
        [[ ${COMP_WORDBREAKS-} != *:* ]] || breaks+=:
        [[ ${COMP_WORDBREAKS-} != *=* ]] || breaks+='='
        [[ -z $breaks ]] || rest=${rest##*["$breaks"]}
        if [[ $rest == *@* && ${COMP_WORDBREAKS-} == *@* ]]; then rest=@${rest##*@}; fi
        prefix=$((${#_wox_tail} - ${#rest}))
    fi
    while IFS= \builtin read -r name; do
        name=${name%%$'\t'*}
        _wox_quoted "${name:prefix}"
        COMPREPLY+=("$_wox_offered")
    done <<<"$candidates"
    [[ -n $candidates ]] || COMPREPLY=()
    compopt -o nosort 2>/dev/null || :
    return 0
}

complete -F _wox wox
