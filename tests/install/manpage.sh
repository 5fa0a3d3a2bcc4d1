# The manual page renders without warnings, and every command of `cv3 --help` has its own heading
# in it (".SS cv3 PATH ..."), whose text names each of the command's long options. Headings that
# follow each other directly share the text below them.
source "$(dirname "$0")/common.sh"

page=$source_dir/docs/cv3.1
warnings=$(MANWIDTH=80 man -l --warnings "$page" 2>&1 >/dev/null) || fail "man -l failed: $warnings"
[ -z "$warnings" ] || fail "man -l warns: $warnings"

# One line per heading: the heading's text, a tab, the plain text of its section.
sections=$(sed -e 's/\\-/-/g' -e 's/\\(en/-/g' "$page" | awk '
    function flush() { for (i = 0; i < n; i++) print heads[i] "\t" body; n = 0; body = "" }
    /^\.SS / { if (body != "") flush(); h = substr($0, 5); gsub(/"/, "", h); heads[n++] = h; next }
    /^\.SH / { flush(); next }
    /^\.PD/ { next }
    n > 0 { body = body " " $0 }
    END { flush() }')

missing=""
while IFS=$'\t' read -r command options; do
    section=$(awk -F'\t' -v c="cv3 $command" 'index($1, c " ") == 1 || $1 == c { print $0 }' <<<"$sections")
    if [ -z "$section" ]; then
        missing+=" [cv3 $command]"
        continue
    fi
    for option in $options; do
        grep -q -- "$option\b" <<<"$section" || missing+=" [cv3 $command $option]"
    done
done < <(command_tree "$build/bin/cv3")
# The options every command has are described once, before the commands.
description=$(sed -n '/^\.SH DESCRIPTION/,/^\.SH COMMANDS/p' "$page" | sed 's/\\-/-/g')
for option in --quiet --backup; do
    grep -q -- "$option" <<<"$description" || missing+=" [$option before COMMANDS]"
done
[ -z "$missing" ] || fail "docs/cv3.1 does not describe:$missing"
echo "manpage: ok"
