#!/usr/bin/env bash
# The Wine side of the Windows tests, one prefix per test run (shared through a ctest fixture):
#   wine.sh setup PREFIX               makes a fresh prefix (no crash dialog, no serial line) and
#                                      starts its server, which stays up until cleanup
#   wine.sh run PREFIX PROGRAM ARGS    runs PROGRAM in it from the current directory, exit code passed on
#   wine.sh cleanup PREFIX             ends the prefix's server and removes the prefix
#
# Wine maps the first serial devices it finds to COM1... and opens them when a program asks, and
# here /dev/ttyS0 is the system console. So every Wine process (and the server) runs in a mount
# namespace of its own whose /dev holds only null, zero, full, random, urandom, tty, the machine's
# pseudo-terminals (pts, ptmx) and shm, and the prefix's registry points COM1 to COM9 at the links
# PREFIX.ports/com1 ... com9, which do not exist until a serial case makes one point at
# the pseudo-terminal of its emulated receiver (tests/windows/serial.sh). No other COM port exists:
# with no serial device in sight, Wine finds none to add.
#
# The server opens the devices. The first pseudo-terminal it opens becomes its controlling
# terminal, and when that one's other side closes it dumps its object table to stderr: its output
# goes to PREFIX.server.log, never to a test's.
set -euo pipefail

action=$1
prefix=$(realpath -m "$2")
shift 2
export WINEPREFIX=$prefix WINEARCH=win32
# Loader errors stay visible: without err+module a missing DLL is a bare exit code 53.
export WINEDEBUG=-all,err+module
# No Mono or Gecko installer, and no display unless a window test names one: the exports must not
# wait for one.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# The window tests name their private X server.
if [ -n "${CV3_WINE_DISPLAY:-}" ]; then export DISPLAY=$CV3_WINE_DISPLAY; fi

# Runs "$@" with the private /dev described above: its nodes are bound from the real /dev (which
# also works in a user namespace, where no node can be made), then the whole moves over /dev.
private_dev() {
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(--map-root-user)
  unshare --mount --propagation private "${as_root[@]}" -- bash -c '
    set -e
    new=$(mktemp -d)
    mount -t tmpfs -o mode=755 cv3-test-dev "$new"
    for node in null zero full random urandom tty; do
      touch "$new/$node"
      mount --bind "/dev/$node" "$new/$node"
    done
    mkdir "$new/pts" "$new/shm"
    # The machine pseudo-terminals: the emulated receivers run outside, and theirs must be seen here.
    mount --bind /dev/pts "$new/pts"
    touch "$new/ptmx"
    mount --bind /dev/ptmx "$new/ptmx"
    ln -s /proc/self/fd "$new/fd"
    mount -t tmpfs -o mode=1777 cv3-test-shm "$new/shm"
    mount --move "$new" /dev
    rmdir "$new" 2>/dev/null || true
    if compgen -G "/dev/ttyS*" >/dev/null; then echo "wine.sh: a serial device is visible" >&2; exit 70; fi
    exec "$@"' private-dev "$@"
}

case $action in
setup)
  rm -rf "$prefix"
  mkdir -p "$prefix"
  # wineboot's services keep inherited pipes open: its output goes to a file.
  private_dev wineboot -i >"$prefix.boot.log" 2>&1 || { cat "$prefix.boot.log" >&2; exit 1; }
  reg=$prefix.settings.reg
  {
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\n"ShowCrashDialog"=dword:00000000\n\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n'
    for n in 1 2 3 4 5 6 7 8 9; do printf '"COM%s"="%s"\n' $n "$prefix.ports/com$n"; done
  } >"$reg"
  rm -rf "$prefix.ports"
  mkdir "$prefix.ports"
  (cd "$(dirname "$reg")" && private_dev wine regedit /S "$(basename "$reg")") >>"$prefix.boot.log" 2>&1 </dev/null \
    || { cat "$prefix.boot.log" >&2; exit 1; }
  # The ports are read when the server starts: this one, which serves the whole run. It stays for
  # 15 minutes after its last client, so that a run stopped before its cleanup leaves no server.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  private_dev wineserver -p900 >"$prefix.server.log" 2>&1 </dev/null
  # Its first client starts the services, which live as long as the server and keep the output they
  # were given: a file, never a test's pipe (ctest would wait for it to close).
  private_dev wine cmd /c exit >>"$prefix.boot.log" 2>&1 </dev/null
  ;;
run)
  private_dev wine "$@" </dev/null
  ;;
cleanup)
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix" "$prefix.boot.log" "$prefix.settings.reg" "$prefix.ports" "$prefix.server.log"
  ;;
*)
  echo "usage: wine.sh setup|run|cleanup PREFIX [PROGRAM ARGS...]" >&2
  exit 2
  ;;
esac
