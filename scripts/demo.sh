#!/usr/bin/env bash
# The main job on the bundled examples, step by step, with a readable summary of each step.
set -euo pipefail
bin=${1:?usage: demo.sh BIN_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
cv3="$(cd "$bin" && pwd)/cv3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() { printf '\n== %s\n' "$*"; }

# The channel list that came back compared with the one sent, record by record. The trip changes some
# things by design (names cut to the receiver's field, TV before radio, what the variant's images do
# not keep: docs/uploaded-image.md); --expect-roundtrip counts those apart, and anything else shows.
roundtrip_diff() {
  local status=0 report
  report=$("$cv3" tnf diff "$1" "$2" --expect-roundtrip "$3" "$4") || status=$?
  [ "$status" -le 1 ] || exit "$status"
  sed '$d' <<<"$report" | cut -c 1-150 | sed 's/^/  /'
  printf 'round trip: %s\n' "$(tail -n 1 <<<"$report")"
}

for example in "$root"/examples/*.tnf; do
  name=$(basename "$example" .tnf)
  step "$name: check"
  "$cv3" tnf check "$example"
  step "$name: normalize and check again"
  "$cv3" tnf normalize "$example" "$work/$name.tnf"
  "$cv3" tnf check "$work/$name.tnf"
  # Two receivers of the family: the common one, and the large-flash one with its own menu layout.
  for variant in "3 1" "6 6"; do
    read -r menu flash <<<"$variant"
    step "$name: receiver images for menu variant $menu, flash variant $flash"
    images="$work/$name-m$menu-f$flash"
    "$cv3" images "$example" -o "$images" --menu "$menu" --flash "$flash"
    # The way back: the images as a receiver uploads them, checked, and turned into a channel list.
    step "$name: upload file from those images, checked and converted back to TNF"
    "$cv3" raw upload-file "$images/Config.raw" "$images/Service.raw" "$images/upload.raw" --flash "$flash"
    "$cv3" raw check "$images/upload.raw" --menu "$menu" --flash "$flash" | tail -n 3
    "$cv3" raw2tnf "$images/upload.raw" "$images/back.tnf" --menu "$menu" --flash "$flash"
    roundtrip_diff "$work/$name.tnf" "$images/back.tnf" "$menu" "$flash"
    # The conversion makes its working files in the current directory: run it in the scratch one.
    step "$name: download file for menu variant $menu, flash variant $flash"
    (cd "$work" && "$cv3" tnf2tdf "$example" "$name-m$menu-f$flash.tdf" --menu "$menu" --flash "$flash")
  done
done
step "large: what the download file for flash variant 6 holds"
"$cv3" tdf info "$work/large-m6-f6.tdf"

# The whole road without hardware: the channel list becomes a download file, goes over a serial line
# to an emulated receiver, comes back by upload and becomes a channel list again.
emulate() {
  # Emptied here, not only by the emulator's redirection, so the loop below never reads the device
  # of the emulator before.
  : >"$work/emulator.out"
  "$cv3" emulate "$1" --memory "$work/receiver.bin" >"$work/emulator.out" &
  emulator=$!
  dev=
  until [ -n "$dev" ]; do
    sleep 0.05
    dev=$(head -n 1 "$work/emulator.out" 2>/dev/null || true)
  done
}
finish_emulator() {
  wait "$emulator"
  emulator=
  tail -n 1 "$work/emulator.out" | sed 's/^/  receiver: /'
}
trap '[ -n "${emulator:-}" ] && kill "$emulator" 2>/dev/null; rm -rf "$work"' EXIT

example="$root/examples/small.tnf"
road="$work/road"
mkdir -p "$road"
step "small: one edit on the road: services sorted by name, favourite list 0/0 filled anew"
"$cv3" tnf edit "$example" -o "$road/small.tnf" --flash 1 --sort name --fav-clear 0/0 --fav-add 0/0:1,2,3,29
example="$road/small.tnf"
step "small: the whole road through an emulated receiver (menu variant 3, flash variant 1)"
(cd "$road" && "$cv3" tnf2tdf "$example" small.tdf --menu 3 --flash 1)
emulate download
"$cv3" download "$road/small.tdf" --port "$dev" --speed 115200 --no-progress
finish_emulator
emulate upload
"$cv3" upload "$road/up.raw" --port "$dev" --speed 115200 --menu 3 --flash 1 --no-progress
finish_emulator
"$cv3" raw2tnf "$road/up.raw" "$road/back.tnf" --menu 3 --flash 1
roundtrip_diff "$example" "$road/back.tnf" 3 1
