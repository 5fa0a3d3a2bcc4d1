#!/usr/bin/env bash
# Fails when a file of a room (src/<room>, and its tests in tests/<room>) includes a header of a
# higher room (see "Rooms" in docs/architecture.md). An include names its room as the first part of
# its path ("image/..."). tools/ and the tests outside the rooms (support, e2e) may include any room.
set -euo pipefail
cd "$(dirname "$0")/.."

rooms=(toolkit compress channel image encoder convert serial transfer emulator gui interface)
declare -A level
for i in "${!rooms[@]}"; do level[${rooms[$i]}]=$i; done

status=0
for room in "${rooms[@]}"; do
  dirs=()
  for dir in src/$room tests/$room; do [[ -d $dir ]] && dirs+=("$dir"); done
  (( ${#dirs[@]} )) || continue
  while IFS=: read -r file line target; do
    to=${target%%/*}
    [[ -n ${level[$to]+x} ]] || continue
    if (( level[$to] > level[$room] )); then
      echo "$file:$line: $room includes $target from the higher room $to" >&2
      status=1
    fi
  done < <(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "${dirs[@]}" |
           sed -E 's/^([^:]+):([0-9]+):.*"([^"]+)"$/\1:\2:\3/')
done
for room in "${!level[@]}"; do
  [[ -d src/$room ]] || { echo "src/$room: a room of the order is missing" >&2; status=1; }
done
for dir in src/*/; do
  dir=${dir%/}; dir=${dir#src/}
  [[ -n ${level[$dir]+x} ]] || { echo "src/$dir: not a room of the order" >&2; status=1; }
done
exit $status
