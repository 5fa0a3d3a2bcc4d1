#!/usr/bin/env bash
# The main job on the bundled examples, step by step, with a readable summary of each step.
set -euo pipefail
bin=${1:?usage: demo.sh BIN_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
cv3="$bin/cv3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() { printf '\n== %s\n' "$*"; }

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
    "$cv3" images "$example" -o "$work/$name-m$menu-f$flash" --menu "$menu" --flash "$flash"
  done
done
