#!/usr/bin/env bash
# Writes every command's outputs on the bundled examples into OUTDIR, for every variant pair the
# examples cover, so that two builds can be compared byte for byte:
#   scripts/outputs.sh OLD/bin /tmp/old; scripts/outputs.sh NEW/bin /tmp/new; diff -r /tmp/old /tmp/new
set -u
bin=$(cd "${1:?usage: outputs.sh BIN_DIR OUTDIR}" && pwd)
out=${2:?usage: outputs.sh BIN_DIR OUTDIR}
examples=$(cd "$(dirname "$0")/../examples" && pwd)
rm -rf "$out" && mkdir -p "$out" && cd "$out" || exit 1
run() { "$bin/cv3" "$@" >/dev/null 2>&1; }
for f in "$examples"/*.tnf; do
  n=$(basename "$f" .tnf)
  run tnf normalize "$f" "$n.norm.tnf"
  run pack "$f" "$n.good.v3"
  run pack "$f" "$n.fast.v3" --mode fast
  run unpack "$n.good.v3" "$n.good.out"
  for m in 0 3 4 6; do
    for fl in 0 1 2 3 4 5 6 7; do
      v=$n-$m-$fl
      run images "$f" -o "img-$v" --menu $m --flash $fl
      run tnf2tdf "$f" "$v.tdf" --menu $m --flash $fl
      run tdf extract "$v.tdf" -o "ext-$v"
      run raw upload-file "img-$v/Config.raw" "img-$v/Service.raw" "up-$v.raw" --flash $fl
      run raw2tnf "up-$v.raw" "back-$v.tnf" --menu $m --flash $fl
      "$bin/cv3" tnf diff "$f" "back-$v.tnf" --expect-roundtrip $m $fl --show-expected >"diff-$v.txt" 2>&1
    done
  done
done
echo "outputs.sh: $(find . -type f | wc -l) files in $out"
