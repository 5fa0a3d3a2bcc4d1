# bash completion for cv3 (zsh runs it too, through bashcompinit).
#
# Subcommands, options and the values an option allows come from the `--help` of the cv3 being
# completed, so they follow the program. File arguments are offered by the extension the command
# takes (.tnf, .raw, .tdf; any file where no extension is known), `-o`/`--output` takes a directory and
# `--port` the devices `cv3 ports` lists, the stable /dev/serial/by-id names first.

# compopt exists in bash only; zsh's emulation does without it.

# The help text of a command path: _cv3_help CV3 [WORD...]
_cv3_help() {
    local cv3=$1
    shift
    "$cv3" "$@" --help 2>/dev/null
}

# From a help text on stdin: "commands" prints the subcommands, "options" prints each long option
# name with its value type ("-" for a flag).
_cv3_parse() {
    awk -v want="$1" '
        /^[A-Z][A-Za-z]*:$/ { section = $0; next }
        want == "commands" && section == "Subcommands:" && /^  [a-z]/ { print $1 }
        want == "options" && section == "Options:" && /^  -/ {
            n = split($1, names, ",")
            type = ($2 ~ /^[A-Z]/) ? $2 : "-"
            for (i = 1; i <= n; i++) print names[i], type
        }'
}

# The extensions of a command's file arguments, in order; the last one serves the rest.
_cv3_extensions() {
    case $1 in
        "tnf check" | "tnf normalize" | "tnf diff" | "tnf list" | "tnf edit" | images) echo tnf ;;
        tnf2tdf) echo tnf tdf ;;
        raw2tnf) echo raw tnf ;;
        "raw check" | upload) echo raw ;;
        download | "tdf info" | "tdf extract") echo tdf ;;
    esac
}

# Files with the extension (either case) and directories to descend into.
_cv3_files() {
    local extension=$1 cur=$2 pattern
    pattern=$(awk -v e="$extension" 'BEGIN {
        for (i = 1; i <= length(e); i++) printf "[%s%s]", tolower(substr(e, i, 1)), toupper(substr(e, i, 1)) }')
    compopt -o filenames 2>/dev/null
    if [ -n "$extension" ]; then
        COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X "!*.$pattern" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

# The devices `cv3 ports` lists: the /dev/serial/by-id names, then the device paths.
_cv3_ports() {
    local cv3=$1 cur=$2
    compopt -o nosort 2>/dev/null
    COMPREPLY=($(compgen -W "$("$cv3" ports 2>/dev/null | awk '
        $1 == "also" { print $2; next }
        $1 ~ /^\// { devices = devices " " $1 }
        END { print devices }')" -- "$cur"))
}

_cv3() {
    local cv3=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]}
    local command_path="" help commands options word type i positionals=0 expecting=""
    help=$(_cv3_help "$cv3")
    commands=$(_cv3_parse commands <<<"$help")
    options=$(_cv3_parse options <<<"$help")
    # Walk the words before the cursor: subcommands deepen the path, options may take a value,
    # everything else is a positional argument.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [ -n "$expecting" ]; then
            expecting=""
        elif [ "$positionals" -eq 0 ] && grep -qxF -- "$word" <<<"$commands"; then
            command_path=${command_path:+$command_path }$word
            help=$(_cv3_help "$cv3" $command_path)
            commands=$(_cv3_parse commands <<<"$help")
            options=$(_cv3_parse options <<<"$help")
        elif [[ $word == -* ]]; then
            type=$(awk -v o="${word%%=*}" '$1 == o { print $2 }' <<<"$options")
            [[ $word != *=* && -n $type && $type != - ]] && expecting=$word
        else
            positionals=$((positionals + 1))
        fi
    done

    if [ -n "$expecting" ]; then
        case $expecting in
            --port) _cv3_ports "$cv3" "$cur" ;;
            -o | --output) compopt -o filenames 2>/dev/null
                COMPREPLY=($(compgen -d -- "$cur")) ;;
            *)
                type=$(awk -v o="$expecting" '$1 == o { print $2 }' <<<"$options")
                if [[ $type == *"{"*"}"* ]]; then
                    type=${type#*\{}
                    type=${type%%\}*}
                    COMPREPLY=($(compgen -W "${type//,/ }" -- "$cur"))
                elif [[ $type == TEXT* ]]; then
                    _cv3_files "" "$cur"
                else
                    COMPREPLY=()
                fi ;;
        esac
        return 0
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(awk '{ print $1 }' <<<"$options")" -- "$cur"))
    elif [ -n "$commands" ] && [ "$positionals" -eq 0 ]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    else
        local extensions=($(_cv3_extensions "$command_path"))
        local count=${#extensions[@]} extension="" index
        if [ "$count" -gt 0 ]; then
            index=$((positionals < count ? positionals : count - 1))
            extension=${extensions[index]}
        fi
        _cv3_files "$extension" "$cur"
    fi
    return 0
}

complete -F _cv3 cv3
