#!/usr/bin/env bash
# Runs every benchmark program and bench script, then prints one table: every goal of
# bench/goals.tsv with its figure and "met" or "not met" ("not measured" where no bench gave one).
# The LZHUF rows need the classic coder, built by the user from its public source outside this
# tree: LZHUF_CLASSIC=/path/to/it (make bench LZHUF_CLASSIC=...).
set -uo pipefail
bin=${1:?usage: bench.sh BIN_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
failed=0

run() {  # NAME COMMAND...
  echo "== $1"
  shift
  "$@" | tee -a "$rows" || { echo "!! $* failed"; failed=1; }
}

for b in "$bin"/bench_*; do
  run "$(basename "$b")" "$b"
done
if [[ -n ${LZHUF_CLASSIC:-} ]]; then
  run lzhuf_vs_classic.sh bash "$root/bench/lzhuf_vs_classic.sh" "$bin" "$LZHUF_CLASSIC"
else
  echo "== lzhuf_vs_classic.sh: skipped, LZHUF_CLASSIC is not set"
fi

echo
echo "== goals (load: $(cut -d' ' -f1-3 /proc/loadavg))"
awk -F'\t' -v rows="$rows" '
  BEGIN { while ((getline line < rows) > 0) if (split(line, f, " ") == 3 && f[1] == "@row") figure[f[2]] = f[3] }
  /^#/ || NF < 4 { next }
  {
    if (!($1 in figure)) { status = "not measured"; shown = "-" }
    else {
      v = figure[$1] + 0; shown = sprintf("%.2f", v)
      status = (($2 == "<=") ? (v <= $3 + 0) : (v >= $3 + 0)) ? "met" : "not met"
    }
    printf "%-24s %8s  %s %-5s %-13s %s\n", $1, shown, $2, $3, status, $4
  }' "$root/bench/goals.tsv"
exit $failed
