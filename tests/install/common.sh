# Shared by the install tests: the scratch directory, failing with a reason, and the command tree of
# `cv3 --help` (walked with the completion's own help parser).
set -euo pipefail
build=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unset LD_LIBRARY_PATH

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Prints every command path of CV3 (e.g. "tnf check") with its long options, one per line:
# "PATH<TAB>--opt --opt". Only the leaves, the commands that run something. --help and --quiet, which
# every command has, are left out.
command_tree() {
    local cv3=$1 prefix=${2:-} help commands options sub
    source "$source_dir/tools/completion/cv3.bash"
    help=$(_cv3_help "$cv3" $prefix)
    commands=$(_cv3_parse commands <<<"$help")
    if [ -z "$commands" ]; then
        options=$(_cv3_parse options <<<"$help" | awk '$1 ~ /^--/ && $1 != "--help" && $1 != "--quiet" { print $1 }' | tr '\n' ' ')
        printf '%s\t%s\n' "$prefix" "$options"
        return
    fi
    for sub in $commands; do command_tree "$cv3" "${prefix:+$prefix }$sub"; done
}

# Builds examples/host.c (from an installed tree's doc directory) with pkg-config: build_host ROOT OUT
build_host_pkgconfig() {
    local root=$1 out=$2 pcdir
    pcdir=$(dirname "$(find "$root" -name cv3.pc -print -quit)")
    # shellcheck disable=SC2046,SC2086
    ${CC:-cc} "$root"/usr/share/doc/cv3/examples/host.c ${CV3_HOST_FLAGS:-} \
        $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs cv3) -o "$out"
}

# The cv3 at CV3 finds its window module: with a display named whose server does not answer, --gui
# fails for want of an answer, not of the module. No X server is needed.
expect_window_module() {
    local err
    err=$(DISPLAY=:31999 "$1" about --gui 2>&1 || true)
    grep -q 'its X server does not answer' <<<"$err" || fail "$1 does not find its window module: $err"
}
