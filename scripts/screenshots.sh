#!/usr/bin/env bash
# Takes the README's screenshots under a private X server: the about box, and both transfer windows
# halfway through a transfer against the receiver emulator (which pauses there for the picture).
# Each window must also close by itself at the end of its transfer, and cv3 must exit 0. Then, when
# the Windows build is there, its three native windows under Wine, as they look in use
# (show-window.exe), named windows-*.png.
#
# Usage: scripts/screenshots.sh [BIN_DIR] [OUT_DIR] [WINDOWS_BIN_DIR]
#        (defaults: build/release/bin, docs, build/windows/bin)
# Needs Xvfb, xdotool and ImageMagick's import (scripts/install-deps.sh installs them), and Wine for
# the Windows pictures.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/release/bin}" && pwd)
out=$(mkdir -p "${2:-$root/docs}" && cd "${2:-$root/docs}" && pwd)
windows_bin=$(cd "${3:-$root/build/windows/bin}" 2>/dev/null && pwd) || windows_bin=
work=$(mktemp -d)
pids=()
cleanup() {
  if [ -d "$work/wine-prefix" ]; then WINEPREFIX=$work/wine-prefix wineserver -k 2>/dev/null || true; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server on a display number that nobody uses.
for attempt in 1 2 3 4 5 6 7 8; do
  number=$((200 + RANDOM % 29000))
  Xvfb ":$number" -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$work/display" ] || ! kill -0 "$xvfb" 2>/dev/null && break; sleep 0.1; done
  if [ -s "$work/display" ]; then pids+=("$xvfb"); break; fi
  wait "$xvfb" 2>/dev/null || true
done
[ -s "$work/display" ] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

# Every wait below has a deadline and ends the script with a message: a window or a picture that
# does not come must not leave it hanging.

# The window titled $1, once it is shown.
window() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) || true
  [ -n "$id" ] || { echo "screenshots: the window \"$1\" did not appear" >&2; return 1; }
  echo "$id"
}

# The colour of pixel ($2, $3) of window $1, as ImageMagick's "srgb(...)" text; empty when it cannot
# be read.
pixel() {
  { timeout 5 import -window "$1" -crop "1x1+$2+$3" +repage txt:- || true; } |
    sed -n 's/.*\(s\?rgb[a]\?([^)]*)\).*/\1/p'
}

# Waits until the bar of transfer window $1 is filled past column $2, so the picture is taken in the
# emulator's pause rather than at some moment of a moving transfer.
wait_for_bar() {
  local x=$((5 + $2)) end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    case "$(pixel "$1" "$x" 26)" in *"(0,0,0)"*|"") sleep 0.1 ;; *) return 0 ;; esac
  done
  echo "screenshots: the bar of window $1 never got past column $2" >&2
  return 1
}

shoot() {
  timeout 20 import -window "$1" "$out/$2" || { echo "screenshots: could not capture $out/$2" >&2; return 1; }
  echo "screenshots: $out/$2" >&2
}

# Waits until process $1 ($2 names it) has ended, at most $3 seconds, and returns its exit status.
wait_exit() {
  local end=$((SECONDS + $3))
  while kill -0 "$1" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then
    echo "screenshots: $2 did not end within $3 s" >&2
    return 1
  fi
  wait "$1"
}

# The about box. Without a window manager nobody draws its close box, so the script ends it.
"$bin/cv3" about --gui & about=$!
pids+=("$about")
id=$(window "CV3 DLL")
shoot "$id" about-box.png
kill "$about"
wait "$about" || true

# One transfer with --gui against an emulator that pauses at $4: the emulator mode ($1), the window's
# title ($2), the picture's file ($3), the bar column to wait for ($5), then cv3's arguments. cv3 must
# close its window and exit 0 at the end.
transfer() {
  local mode=$1 title=$2 picture=$3 pause=$4 column=$5
  shift 5
  rm -f "$work/emulator.out"
  "$bin/cv3" emulate "$mode" --memory "$work/memory.bin" --stall-at "$pause" --stall-ms 8000 \
    --pc-timeout-ms 20000 >"$work/emulator.out" 2>"$work/emulator.err" &
  pids+=($!)
  local end=$((SECONDS + 20))
  until [ -s "$work/emulator.out" ]; do
    [ "$SECONDS" -lt "$end" ] || { echo "screenshots: the emulator did not name its port" >&2; return 1; }
    sleep 0.1
  done
  "$bin/cv3" "$@" --port "$(head -n 1 "$work/emulator.out")" --speed 115200 --gui &
  local run=$!
  pids+=("$run")
  local id
  id=$(window "$title")
  wait_for_bar "$id" "$column"
  shoot "$id" "$picture"
  wait_exit "$run" "cv3 $1" 60
}

# An upload: the emulator pauses before data byte 200000, just under half of the 401408.
python3 -c "import sys; sys.stdout.buffer.write(bytes((i * 7 + (i >> 12)) & 255 for i in range(1 << 20)))" \
  >"$work/memory.bin"
transfer upload "STB to PC" upload-window.png data:200000 160 upload "$work/upload.bin" --timeout-ms 20000

# A download of a channel list's download file: the emulator pauses before its ninth request, about a
# third of the way.
"$bin/cv3" tnf2tdf "$root/examples/large.tnf" "$work/large.tdf" --menu 0 --flash 1 >/dev/null
rm "$work/memory.bin"
transfer download "PC to STB" download-window.png request:8 60 download "$work/large.tdf"

# The Windows build's windows, in a Wine prefix of the script's own on the same X server. There is no
# window manager, so Wine draws the frames itself.
[ -n "$windows_bin" ] && [ -x "$windows_bin/show-window.exe" ] || exit 0
wine_sh=$root/tests/windows/wine.sh
prefix=$work/wine-prefix
export CV3_WINE_DISPLAY=$DISPLAY
timeout 120 "$wine_sh" setup "$prefix"
timeout 60 "$wine_sh" run "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null

# show-window.exe $1 in the window titled $2, taken as picture $3; the prefix's server then ends it.
native() {
  rm -f "$work/shown"
  timeout 60 "$wine_sh" run "$prefix" "Z:$windows_bin/show-window.exe" "$1" >"$work/shown" 2>/dev/null &
  pids+=($!)
  local end=$((SECONDS + 30))
  until grep -q shown "$work/shown" 2>/dev/null; do
    [ "$SECONDS" -lt "$end" ] || { echo "screenshots: show-window $1 did not show its window" >&2; return 1; }
    sleep 0.1
  done
  local id
  id=$(window "$2")
  shoot "$id" "$3"
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
}

native upload "STB to PC" windows-upload-window.png
native download "PC to STB" windows-download-window.png
native about "CV3 DLL" windows-about-box.png
