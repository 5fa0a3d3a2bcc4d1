#!/usr/bin/env bash
# LZHUF speed of `cv3 pack`/`cv3 unpack` against a reference coder, whole processes on the bench
# inputs (1 MB channel text, the 393216-byte flash image, 1 MiB random bytes).
#
#   lzhuf_vs_classic.sh BIN_DIR CLASSIC          the classic 16-bit-table LZHUF program, built by
#                                                the user from its public source (`CLASSIC e IN OUT`,
#                                                `CLASSIC d IN OUT`; its output is a size field and
#                                                the coded body)
#   lzhuf_vs_classic.sh BIN_DIR --cv3 OTHER_CV3  another build of cv3 as the reference
#
# Before timing, every coded body is checked to be bit-identical to the reference's. Each figure is
# the median over ROUNDS (default 11) interleaved rounds of reference time / our time, so above 1
# means we are faster. Against the classic coder each figure is also printed as "@row ID VALUE" for
# bench.sh's table; the readable lines show the goals of bench/goals.tsv.
set -euo pipefail
bin=${1:?usage: lzhuf_vs_classic.sh BIN_DIR CLASSIC | BIN_DIR --cv3 OTHER_CV3}
shift
if [[ ${1:-} == --cv3 ]]; then
  ref_kind=cv3
  ref=${2:?--cv3 needs the other cv3}
else
  ref_kind=classic
  ref=${1:?usage: lzhuf_vs_classic.sh BIN_DIR CLASSIC | BIN_DIR --cv3 OTHER_CV3}
fi
rounds=${ROUNDS:-11}
cv3=$bin/cv3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/write_bench_inputs" "$work"

ref_pack() {  # IN OUT
  if [[ $ref_kind == cv3 ]]; then "$ref" pack --force "$1" "$2" >/dev/null 2>&1; else "$ref" e "$1" "$2" >/dev/null; fi
}
ref_unpack() {
  if [[ $ref_kind == cv3 ]]; then "$ref" unpack --force "$1" "$2" >/dev/null 2>&1; else "$ref" d "$1" "$2" >/dev/null; fi
}
our_pack() { "$cv3" pack --force "$1" "$2" >/dev/null 2>&1; }
our_unpack() { "$cv3" unpack --force "$1" "$2" >/dev/null 2>&1; }

# Microseconds of wall time that the command takes.
elapsed() {
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  echo $(((${end/./} - ${start/./})))
}

# The goal of a row as bench/goals.tsv sets it, e.g. ">= 1.50".
goal() { awk -F'\t' -v id="$1" '$1 == id { print $2, $3 }' "$(dirname "$0")/goals.tsv"; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Median of reference time / our time over interleaved rounds; the order alternates per round.
ratio() {  # REF_FN REF_IN REF_OUT OUR_FN OUR_IN OUR_OUT
  local i r o
  for ((i = 0; i < rounds; i++)); do
    if ((i % 2)); then
      o=$(elapsed "$4" "$5" "$6"); r=$(elapsed "$1" "$2" "$3")
    else
      r=$(elapsed "$1" "$2" "$3"); o=$(elapsed "$4" "$5" "$6")
    fi
    awk -v r="$r" -v o="$o" 'BEGIN { printf "%.4f\n", r / o }'
  done | median
}

for input in text image random; do
  in=$work/$input
  ref_pack "$in" "$work/$input.ref"
  our_pack "$in" "$work/$input.v3"
  # Our body follows the container's 8-byte header; the reference's follows its own size field.
  ours=$(($(stat -c %s "$work/$input.v3") - 8))
  head=$(($(stat -c %s "$work/$input.ref") - ours))
  if ((head < 0 || head > 8)) || ! cmp -s <(tail -c +9 "$work/$input.v3") <(tail -c +$((head + 1)) "$work/$input.ref"); then
    echo "lzhuf_vs_classic: the $input body differs from the reference's: no ratio is given" >&2
    exit 1
  fi
  c=$(ratio ref_pack "$in" "$work/$input.ref" our_pack "$in" "$work/$input.v3")
  d=$(ratio ref_unpack "$work/$input.ref" "$work/$input.out.ref" our_unpack "$work/$input.v3" "$work/$input.out")
  cmp -s "$in" "$work/$input.out" || { echo "lzhuf_vs_classic: $input does not round-trip" >&2; exit 1; }
  if [[ $ref_kind == classic ]]; then
    echo "@row lzhuf.compress.$input $c"
    echo "@row lzhuf.decompress.$input $d"
  fi
  printf 'LZHUF %-6s against %s (median of %d): compress %.2fx (goal %s), decompress %.2fx (goal %s)\n' \
    "$input" "$ref_kind" "$rounds" "$c" "$(goal "lzhuf.compress.$input")" "$d" "$(goal "lzhuf.decompress.$input")"
done
