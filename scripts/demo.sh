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
done
