#!/usr/bin/env bash
# One serial case of the Windows build: the transfer exports of CV3Dll.dll (through export-host.exe,
# a plain C host with no message sink, or window-host.exe, whose second thread acts as the user of
# the window) or cv3.exe, under Wine, against the Linux `cv3 emulate` on a pseudo-terminal; and the
# port's event-thread wait (tests_serial_wait.exe) against a terminal that echoes. The case's COM
# port is the link WINE_PREFIX.ports/comN (wine.sh), pointed at the emulator's terminal
# only while the case runs; the case owns that port (a ctest resource lock in the shared prefix).
# The window-* cases need a prefix with a display: gui.sh runs them, one after the other, in its own.
#   serial.sh CASE     (environment: WINE_SH, WINE_PREFIX, WINDOWS_BIN, LINUX_BIN, SOURCE_DIR)
set -euo pipefail

case_name=$1
work=$PWD/serial.$case_name
rm -rf "$work"
mkdir "$work"
cd "$work"
ports=$WINE_PREFIX.ports
emulator_pid=

fail() {
  echo "serial.sh $case_name: $*" >&2
  for log in emulator.out emulator.err host.out host.err; do
    if [ -s "$log" ]; then echo "--- $log" >&2; tr -d '\r' <"$log" | tail -n 20 >&2; fi
  done
  exit 1
}

# The port never points anywhere once the case is over, and the emulator is ended.
finish() {
  for link in "$ports"/com?; do
    [ "$(readlink "$link" 2>/dev/null)" != "$(cat pty 2>/dev/null)" ] || rm -f "$link"
  done
  if [ -n "$emulator_pid" ]; then kill "$emulator_pid" 2>/dev/null || true; wait "$emulator_pid" 2>/dev/null || true; fi
}
trap finish EXIT

# line PROGRAM ARGS: starts the program that holds the case's terminal and waits (10 s at most) for
# the terminal it prints.
line() {
  "$@" >emulator.out 2>emulator.err &
  emulator_pid=$!
  for _ in $(seq 100); do
    [ -s emulator.out ] && break
    sleep 0.1
  done
  head -n 1 emulator.out >pty
  [ -c "$(cat pty)" ] || fail "the emulator gave no terminal"
}

# emulate MODE ARGS: the terminal of `cv3 emulate MODE --memory memory.bin ARGS`.
emulate() {
  local mode=$1
  shift
  line "$LINUX_BIN/cv3" emulate "$mode" --memory memory.bin "$@"
}

# connect N: points COMN at the emulator's terminal, and checks that it does.
connect() {
  local link=$ports/com$1 pty
  pty=$(cat pty)
  case $pty in /dev/pts/*) ;; *) fail "the emulator's terminal $pty is no pseudo-terminal" ;; esac
  ln -sfn "$pty" "$link"
  [ "$(readlink "$link")" = "$pty" ] && [ -c "$link" ] || fail "$link does not point at $pty"
}

# emulator_done: waits (60 s at most) for the emulator to end; fails unless it completed.
emulator_done() {
  local status=0
  for _ in $(seq 600); do
    kill -0 "$emulator_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$emulator_pid" 2>/dev/null || true
  wait "$emulator_pid" || status=$?
  emulator_pid=
  [ $status = 0 ] || fail "the emulator ended with $status"
}

host() { "$WINE_SH" run "$WINE_PREFIX" "Z:$WINDOWS_BIN/export-host.exe" "Z:$WINDOWS_BIN/CV3Dll.dll" "$@" >host.out 2>host.err; }
window_host() {
  timeout 120 "$WINE_SH" run "$WINE_PREFIX" "Z:$WINDOWS_BIN/window-host.exe" "Z:$WINDOWS_BIN/CV3Dll.dll" "$@" >host.out 2>host.err
}
cv3() { "$WINE_SH" run "$WINE_PREFIX" "Z:$WINDOWS_BIN/cv3.exe" "$@" >host.out 2>host.err; }
# expect_host LINE...: the host's lines (export-host: the modal result and CV3GetLastError()).
expect_host() {
  [ "$(tr -d '\r' <host.out)" = "$(printf '%s\n' "$@")" ] || fail "the host said $(tr -d '\r' <host.out | tr '\n' '|')"
}

# memory.bin: 1 MiB of random bytes; uploaded.expected: what an upload delivers from it (the EEPROM
# block, then the flash from 0xA0000, every byte complemented).
random_memory() {
  head -c 1048576 /dev/urandom >memory.bin
  { head -c 8192 memory.bin; tail -c +$((0xA0000 + 1)) memory.bin; } |
    perl -0777 -pe '$_ = ~$_' >uploaded.expected
}

# A download file from the small example, and what the Linux cv3 download leaves in a fresh
# receiver's memory from it: the Windows build's receiver must end with the same bytes.
download_reference() {
  "$LINUX_BIN/cv3" tnf2tdf "$SOURCE_DIR/examples/small.tnf" small.tdf --menu 1 --flash 0 >/dev/null
  mkdir linux
  (
    cd linux
    "$LINUX_BIN/cv3" emulate download --memory memory.bin >emulator.out 2>emulator.err &
    pid=$!
    for _ in $(seq 100); do [ -s emulator.out ] && break; sleep 0.1; done
    "$LINUX_BIN/cv3" download ../small.tdf --port "$(head -n 1 emulator.out)" --speed 57600 >/dev/null 2>&1 || status=$?
    wait $pid
    exit "${status:-0}"
  ) || fail "the Linux download failed"
}

case $case_name in
refused-wait)
  # The Windows port's event-thread wait on COM6, against a terminal that echoes every byte.
  line "$LINUX_BIN/echo-terminal"
  connect 6
  "$WINE_SH" run "$WINE_PREFIX" "Z:$WINDOWS_BIN/tests_serial_wait.exe" >host.out 2>host.err ||
    fail "the test program failed: $(tr -d '\r' <host.out | grep -E 'Failure|Expected|Which is|Value of|FAILED' | tr '\n' '|')"
  ;;
upload)
  # A whole upload through UploadData on COM1 at 115200 bit/s, in which one byte of the first flash
  # block is lost and the receiver later stalls past the PC's 10 s time-out: each costs one retry,
  # and the file is still every byte of the receiver's memory, complemented.
  random_memory
  emulate upload --drop-at 100 --stall-at data:200000 --stall-ms 11000 --pc-timeout-ms 10000
  connect 1
  host upload 0 0 up.raw || fail "the host failed"
  expect_host 2 ""
  emulator_done
  grep -q "blocks served, 2 retries" emulator.out || fail "not two retries: $(tail -n 1 emulator.out)"
  cmp up.raw uploaded.expected || fail "the uploaded file differs"
  ;;
download)
  # A whole download through DownloadData on COM2 at 57600 bit/s.
  download_reference
  emulate download
  connect 2
  host download 1 1 small.tdf || fail "the host failed"
  expect_host 2 ""
  emulator_done
  cmp memory.bin linux/memory.bin || fail "the receiver's memory differs from the Linux build's"
  ;;
failed)
  # The receiver hangs up in the middle of an upload on COM3: the call fails, saying so, and the
  # file of an earlier upload is left as it was.
  random_memory
  echo "an earlier upload" >up.raw
  emulate upload --stall-at data:100 --stall-ms 20000
  connect 3
  ( sleep 3; kill "$emulator_pid" ) &
  host upload 2 0 up.raw || fail "the host failed"
  wait
  [ "$(head -n 1 host.out | tr -d '\r')" = 2 ] || fail "the result is not 2"
  grep -qF 'The serial device Com3 (\\.\COM3) has gone away' host.out || fail "no reason given"
  [ "$(cat up.raw)" = "an earlier upload" ] || fail "the earlier file was changed"
  ;;
missing)
  # COM4 leads nowhere (wine.sh maps it to a link that no case makes): both calls fail at once,
  # naming the port and why it is refused; an earlier file is left as it was.
  echo "an earlier upload" >up.raw
  host upload 3 0 up.raw || fail "the host failed"
  # The second line is the reason: the port's text with the error number and its meaning, the port.
  sed 's/\r$//' host.out | tr '\r' '\n' >reason
  [ "$(head -n 1 reason)" = 2 ] || fail "the result is not 2"
  [ "$(sed -n 2p reason)" = "Invalid device handle, access denied (Error: -1) not a serial device" ] \
    || fail "not the refusal of a name that is no serial line"
  [ "$(sed -n 3p reason)" = 'Port: Com4 (\\.\COM4)' ] || fail "the port is not named"
  [ "$(cat up.raw)" = "an earlier upload" ] || fail "the earlier file was changed"
  host download 3 0 up.raw || fail "the host failed"
  grep -qF 'Port: Com4 (\\.\COM4)' host.out || fail "the download did not name the port"
  ;;
cv3)
  # cv3.exe download on COM5 with its progress line (the line paced, so that it is drawn), and
  # cv3 ports listing the prefix's ports.
  download_reference
  emulate download --pace-baud 38400
  connect 5
  cv3 download small.tdf --port COM5 --speed 38400 --progress || fail "cv3 download failed"
  grep -q "%" host.err || fail "no progress line"
  emulator_done
  cmp memory.bin linux/memory.bin || fail "the receiver's memory differs from the Linux build's"
  cv3 ports || fail "cv3 ports failed"
  grep -q '^\\\\.\\COM5 *Com5 ' host.out || fail "cv3 ports did not list COM5: $(tr -d '\r' <host.out)"
  ;;
window-download)
  # DownloadData in its window on COM2: the window shows, closes by itself at the end, and the
  # receiver's memory ends as in the headless download.
  download_reference
  emulate download
  connect 2
  window_host download 1 1 small.tdf || fail "the host failed"
  expect_host "user: PC to STB window shown" "user: the window closed by itself" "DownloadData: 2" ""
  emulator_done
  cmp memory.bin linux/memory.bin || fail "the receiver's memory differs from the Linux build's"
  ;;
window-cancel)
  # UploadData in its window on COM1, cancelled by the user a few blocks in: the call says so, and
  # the file of an earlier upload is left exactly as it was.
  random_memory
  head -c 401408 /dev/urandom >up.raw
  cp up.raw earlier.raw
  emulate upload
  connect 1
  window_host cancel-upload 0 0 up.raw || fail "the host failed"
  expect_host "user: STB to PC window at [2/98] or later; Cancel pressed" "user: the window closed" "UploadData: 2" "cancelled"
  cmp up.raw earlier.raw || fail "the earlier file was changed"
  ;;
*)
  fail "no such case"
  ;;
esac
