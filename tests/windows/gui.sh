#!/usr/bin/env bash
# The native windows under Wine, on a private Xvfb and in a Wine prefix of their own (the shared
# prefix's desktop runs without a display): the window tests, then a host that shows the about box and
# the "Corrupt data table.." box while a second thread of it finds, reads and closes them, and the
# windowed transfers of serial.sh against the Linux emulator (LINUX_BIN), which own this prefix's ports.
#   gui.sh WINE_SH PREFIX BIN SOURCE_DIR LINUX_BIN
# Every Wine run has a deadline; the server, its processes and the Xvfb end with the script.
set -euo pipefail

wine_sh=$1
prefix=$(realpath -m "$2")
bin=$3
source_dir=$4
linux_bin=$5
work=$prefix.work

xvfb=
finish() {
  "$wine_sh" cleanup "$prefix"
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT

rm -rf "$work" && mkdir -p "$work"

# Xvfb picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
display=:$(head -n1 "$work/display")
[ "$display" != ":" ] || { cat "$work/xvfb.log" >&2; echo "gui.sh: Xvfb did not start" >&2; exit 1; }
export CV3_WINE_DISPLAY=$display
# Made with the display, so that the prefix's desktop shows on it.
"$wine_sh" setup "$prefix"
# There is no window manager: Wine draws the frames itself (title, close box) instead of waiting for
# one to take the windows.
timeout 60 "$wine_sh" run "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null

run() { timeout 120 "$wine_sh" run "$prefix" "$@"; }

status=0
run "Z:$bin/tests_gui.exe" || status=1

cp "$bin/CV3Dll.dll" "$bin/zvrdll12.dll" "$bin/window-host.exe" "$work/"
printf 'NOT A CHANNEL LIST\r\n' >"$work/bad.tnf"
cd "$work"
run "Z:$work/window-host.exe" "Z:$work/CV3Dll.dll" about | tr -d '\r' >about.out || status=1
run "Z:$work/window-host.exe" "Z:$work/CV3Dll.dll" corrupt bad.tnf out.tdf | tr -d '\r' >corrupt.out || status=1
expect() {
  if ! diff -u "$2" "$1"; then echo "gui.sh: $1 differs" >&2; status=1; fi
}
expect about.out <(printf '%s\n' "user: about box 155x43 at 498,388, close box yes, minimise no" "TAVAbout: 2" "")
# The box comes first; the conversion then goes on with an empty model and fails for it.
# cv3 about --gui: the same box, closed from another process.
run "Z:$work/window-host.exe" - about | tr -d '\r' >cv3-about.out &
user=$!
run "Z:$bin/cv3.exe" about --gui || status=1
wait $user || status=1
expect cv3-about.out <(printf '%s\n' "user: about box 155x43 at 498,388, close box yes, minimise no")
expect corrupt.out <(printf '%s\n' 'user: Error box "Corrupt data table..", button "&Yes", another button no' \
  "TnfToTDF: -" "bad.tnf: Corrupt data table..")
for case in window-download window-cancel; do
  WINE_SH=$wine_sh WINE_PREFIX=$prefix WINDOWS_BIN=$bin LINUX_BIN=$linux_bin SOURCE_DIR=$source_dir \
    "$source_dir/tests/windows/serial.sh" $case || status=1
done
exit $status
