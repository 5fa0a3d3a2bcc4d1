#!/usr/bin/env bash
# Runs every libFuzzer target for a short while on a scratch copy of its seed corpus, at most
# FUZZ_JOBS (8) at a time.
set -euo pipefail
bin=$(cd "${1:?usage: fuzz-smoke.sh BIN_DIR}" && pwd)  # absolute: each target runs inside its scratch folder
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-8}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
targets=("$bin"/*_fuzzer)
if [ ${#targets[@]} -eq 0 ]; then echo "fuzz-smoke: no targets"; exit 0; fi

# Each run leaves its exit status in NAME.rc: a status reaped by `wait -n` is not asked for again.
names=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  name=$(basename "$target")
  names+=("$name")
  mkdir -p "$work/$name"
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/$name/"
  ( cd "$work" && status=0 && "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
      "$work/$name" >"$work/$name.log" 2>&1 || status=$?; echo "$status" >"$work/$name.rc" ) &
done
wait
failed=0
for name in "${names[@]}"; do
  if [ "$(cat "$work/$name.rc" 2>/dev/null)" = 0 ]; then echo "fuzz-smoke: $name: ok"; else echo "fuzz-smoke: $name: FAILED"; tail -n 40 "$work/$name.log"; failed=1; fi
done
exit $failed
