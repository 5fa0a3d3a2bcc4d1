#!/usr/bin/env bash
# Runs every libFuzzer target for a short while on a scratch copy of its seed corpus.
set -euo pipefail
bin=$(cd "${1:?usage: fuzz-smoke.sh BIN_DIR}" && pwd)  # absolute: each target runs inside its scratch folder
seconds=${FUZZ_SECONDS:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
targets=("$bin"/*_fuzzer)
if [ ${#targets[@]} -eq 0 ]; then echo "fuzz-smoke: no targets"; exit 0; fi

pids=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  mkdir -p "$work/$name"
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/$name/"
  ( cd "$work" && "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
      "$work/$name" >"$work/$name.log" 2>&1 ) &
  pids+=("$!:$name")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid"; then echo "fuzz-smoke: $name: ok"; else echo "fuzz-smoke: $name: FAILED"; tail -n 40 "$work/$name.log"; failed=1; fi
done
exit $failed
