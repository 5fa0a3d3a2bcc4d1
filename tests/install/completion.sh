# The shell completion, sourced into bash and into zsh (through bashcompinit): `complete -p cv3`,
# every command of `cv3 --help`, options and their values, files by extension, and --port offering
# what `cv3 ports` lists with the /dev/serial/by-id names first (a stand-in machine with one USB
# adapter, seen through a cv3 that reads its port list there).
source "$(dirname "$0")/common.sh"

machine=$scratch/machine
mkdir -p "$machine" "$scratch/files" && cd "$machine"
mkdir -p fake/bin sys/class/tty/ttyUSB0 sys/devices/usb1/ttyUSB0 sys/bus/drivers/ftdi_sio dev/serial/by-id
touch dev/ttyUSB0
ln -s "$machine/sys/devices/usb1/ttyUSB0" sys/class/tty/ttyUSB0/device
ln -s "$machine/sys/bus/drivers/ftdi_sio" sys/devices/usb1/ttyUSB0/driver
ln -s ../../ttyUSB0 dev/serial/by-id/usb-Maker_Cable-if00-port0
cat >fake/bin/cv3 <<WRAPPER
#!/bin/sh
[ "\$1" = ports ] && exec "$build/bin/cv3" ports --sys-root "$machine/sys" --dev-root "$machine/dev"
exec "$build/bin/cv3" "\$@"
WRAPPER
chmod +x fake/bin/cv3
export PATH=$machine/fake/bin:$PATH
cd "$scratch/files"
touch list.tnf OLD.TNF image.raw out.tdf notes.txt && mkdir folder

commands=$(command_tree "$build/bin/cv3" | cut -f1 | tr '\n' '|')
by_id=$machine/dev/serial/by-id/usb-Maker_Cable-if00-port0
# Each case: the words typed (the last one is completed) and the completions expected; their order
# counts only for the ports (the shells sort file names each their own way).
cases="cv3 tnf |check diff edit list normalize
cv3 tnf2tdf |folder list.tnf OLD.TNF
cv3 tnf2tdf list.tnf |folder out.tdf
cv3 raw2tnf --menu 1 |folder image.raw
cv3 download --speed 9600 |folder out.tdf
cv3 upload --speed |115200 57600 38400 19200 9600
cv3 pack --mode |good fast auto
cv3 pack -|-h --help --mode --threshold -f --force --backup -q --quiet
cv3 images -o |folder
cv3 upload --port |$by_id $machine/dev/ttyUSB0"

sorted() { tr ' ' '\n' <<<"$1" | sort | tr '\n' ' '; }

check_shell() {
    local shell=$1 run=$2 line words expected got
    while IFS='|' read -r words expected; do
        got=$($run "$words")
        if [[ $words != *--port* ]]; then
            got=$(sorted "$got")
            expected=$(sorted "$expected")
        fi
        [ "$got" = "$expected" ] || fail "$shell: '$words' completes to '$got', not '$expected'"
    done <<<"$cases"
    # Every command path is reached word by word.
    local IFS='|'
    for line in $commands; do
        local last=${line##* } before=""
        [ "$line" = "$last" ] || before="${line% *} "
        got=$($run "cv3 $before$last")
        [[ " $got " == *" $last "* ]] || fail "$shell: 'cv3 $before$last' does not offer '$last' ($got)"
    done
}

completion=$source_dir/tools/completion/cv3.bash
bash_complete() {
    bash --norc -c 'source "$1"; complete -p cv3 >/dev/null || exit 3
        read -ra COMP_WORDS <<<"$2"; [[ $2 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); _cv3; echo "${COMPREPLY[*]}"' _ "$completion" "$1"
}
check_shell bash bash_complete

sed "s|@CV3_BASH_COMPLETION@|$completion|" "$source_dir/tools/completion/_cv3.in" >_cv3
zsh_complete() {
    zsh -f -c 'autoload -U compinit && compinit -u -D; fpath=("$1" $fpath); autoload -U +X bashcompinit && bashcompinit
        source "$2"; [[ $_comps[cv3] == "_bash_complete -F _cv3" ]] || exit 3
        COMP_WORDS=(${(s: :)3}); [[ $3 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$(( ${#COMP_WORDS} - 1 )); emulate sh -c _cv3; print -r -- "${COMPREPLY[*]}"' _ "$scratch" "$completion" "$1"
}
check_shell zsh zsh_complete
zsh -n _cv3 || fail "_cv3 does not parse in zsh"
echo "completion: ok"
