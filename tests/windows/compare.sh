#!/usr/bin/env bash
# Runs one case of the export comparison: the same export calls, with the same arguments and input
# files, through the Linux build (LINUX_BIN) and through the Windows build under Wine (WINDOWS_BIN),
# each in a directory of its own; then both directories must be equal byte for byte: the output
# files, the working files left (none), and a log of each call's exit code, result and
# CV3GetLastError(). Where the reason is the operating system's own text (a missing file, say),
# the log keeps only that the call failed.
#   compare.sh CASE     (environment: WINE_SH, WINE_PREFIX, WINDOWS_BIN, LINUX_BIN, SOURCE_DIR)
set -euo pipefail

case_name=$1
work=$PWD/compare.$case_name
rm -rf "$work"
examples=$SOURCE_DIR/examples

if [ ! -x "$LINUX_BIN/cv3-export-host" ]; then
  echo "compare.sh: no Linux build in $LINUX_BIN (make test builds it first)" >&2
  exit 1
fi

# The host of the side being run: host ARGS calls the CV3Dll export that ARGS name.
host_linux() { "$LINUX_BIN/cv3-export-host" "$LINUX_BIN/libCV3Dll.so" "$@"; }
# HOST_DIR (default WINDOWS_BIN) holds the host and the library.
host_windows() {
  local dir=${HOST_DIR:-$WINDOWS_BIN}
  "$WINE_SH" run "$WINE_PREFIX" "Z:$dir/export-host.exe" "Z:$dir/CV3Dll.dll" "$@"
}

# cv3 of the side being run.
cv3_linux() { "$LINUX_BIN/cv3" "$@"; }
cv3_windows() { "$WINE_SH" run "$WINE_PREFIX" "Z:$WINDOWS_BIN/cv3.exe" "$@"; }

# call [--os] ARGS: one export call, logged. --os: the reason may be the system's wording.
call() { logged host "$@"; }
# tool [--os] ARGS: one run of cv3, logged the same way.
tool() { logged cv3 "$@"; }

logged() {
  local program=$1
  shift
  local os=no
  if [ "$1" = --os ]; then os=yes; shift; fi
  local status=0
  echo "> $program $*" >>call.log
  "${program}_$side" "$@" >call.out 2>call.err || status=$?
  # Windows names the files of a folder with a backslash; cv3 prints such names.
  tr -d '\r' <call.out | if [ "$program" = cv3 ]; then tr '\\' /; else cat; fi >call.txt
  echo "exit $status" >>call.log
  if [ $os = yes ]; then
    sed -e '2s/^..*$/(failed)/' call.txt >>call.log
    if [ -s call.err ]; then echo "(stderr)" >>call.log; fi
  else
    cat call.txt >>call.log
    tr -d '\r' <call.err | if [ "$program" = cv3 ]; then tr '\\' /; else cat; fi >>call.log
  fi
  rm -f call.out call.err call.txt
}

# A download file's input that is not a TNF file, and an upload image built from the example bytes.
wrong_header() { printf '[SOME OTHER FILE]\r\n' >wrong.tnf; tail -c +20 "$examples/small.tnf" >>wrong.tnf; }
# (Through a file: in a pipe, head would end cat early, and pipefail would fail the case now and then.)
raw_image() {
  cat "$examples/large.tnf" "$examples/large.tnf" "$examples/large.tnf" >"$1.whole"
  head -c 401408 "$1.whole" >"$1"
  rm "$1.whole"
}

run_case() {
  case $case_name in
  tnf2tdf.*.*)
    local example=${case_name#tnf2tdf.}; example=${example%%.*}
    local variant=${case_name##*.}
    cp "$examples/$example.tnf" .
    case $variant in
    flash*) call tnf2tdf "$example.tnf" out.tdf 0 "${variant#flash}" 1 0x12345678 ;;
    menu*) call tnf2tdf "$example.tnf" out.tdf "${variant#menu}" 1 0 7 ;;
    esac
    ;;
  raw2tnf)
    raw_image upload.raw
    head -c 1000 upload.raw >short.raw
    for menu in 0 3 6; do call raw2tnf upload.raw "menu$menu.tnf" "$menu" 1 0; done
    call raw2tnf upload.raw flash7.tnf 0 7 1
    call raw2tnf short.raw short.tnf 0 1 0
    ;;
  pack)
    cp "$examples/small.tnf" "$examples/large.tnf" .
    call pack small.tnf small.v3
    call pack large.tnf large.v3
    call unpack small.v3 small.back
    call unpack large.v3 large.back
    call unpack small.tnf plain.back
    ;;
  misc)
    call model 0 0
    call model 255 7
    call systemid 1 2 text
    call systemid 1 2 -
    call about
    ;;
  bad-inputs)
    wrong_header
    mkdir folder
    echo keep >kept.tdf
    echo keep >kept.tnf
    call --os tnf2tdf missing.tnf out.tdf 0 1 1 0
    call tnf2tdf wrong.tnf out.tdf 0 1 1 0
    call --os tnf2tdf folder out.tdf 0 1 1 0
    call tnf2tdf wrong.tnf kept.tdf 0 1 1 0
    call tnf2tdf - out.tdf 0 1 1 0
    call tnf2tdf wrong.tnf - 0 1 1 0
    call --os raw2tnf missing.raw out.tnf 0 1 0
    call --os raw2tnf folder out.tnf 0 1 0
    call --os raw2tnf missing.raw kept.tnf 0 1 0
    call raw2tnf - out.tnf 0 1 0
    call raw2tnf folder - 0 1 0
    call --os pack missing.tnf out.v3
    call --os pack folder out.v3
    call pack - out.v3
    call pack wrong.tnf -
    call --os unpack missing.v3 out.tnf
    call unpack wrong.tnf out.tnf
    call unpack wrong.tnf kept.tnf
    call unpack - out.tnf
    ;;
  cv3)
    cp "$examples/small.tnf" .
    tool about
    tool tnf check small.tnf
    tool tnf2tdf small.tnf out.tdf --menu 0 --flash 1 --system-id 0x10
    tool tdf info out.tdf
    tool tdf extract out.tdf -o sections
    tool images small.tnf -o images --menu 2 --flash 3
    tool pack small.tnf small.v3 --mode fast
    tool unpack small.v3 back.tnf
    tool pack small.tnf small.v3 --backup
    tool tnf diff small.tnf back.tnf
    tool images small.tnf -o trip --menu 0 --flash 1
    tool raw upload-file trip/Config.raw trip/Service.raw trip/upload.raw --flash 1
    tool raw2tnf trip/upload.raw trip.tnf --menu 0 --flash 1
    tool tnf diff small.tnf trip.tnf
    tool tnf diff small.tnf trip.tnf --expect-roundtrip 0 1
    tool raw2tnf small.tnf short.tnf --menu 0 --flash 1
    tool tnf2tdf small.tnf out.tdf --menu 0 --flash 1
    tool --os unpack missing.v3 none.tnf
    ;;
  cv3-serial)
    # Windows only: emulate says that cv3 cannot emulate there, --gui that it has no windows, and
    # upload and download on COM6, which leads nowhere (wine.sh), name the port.
    [ $side = windows ] || return 0
    printf 'a download file\n' >out.tdf
    for command in "upload out.raw --port COM6 --speed 9600" "download out.tdf --port COM6 --speed 9600" \
      "emulate upload --memory m" "about --gui"; do
      # shellcheck disable=SC2086
      tool $command
    done
    grep -q "not available in the Windows build of cv3: it needs a pseudo-terminal" call.log \
      || { echo "emulate did not say it is unavailable" >&2; return 1; }
    grep -cF 'Port: COM6 (//./COM6)' call.log | grep -qx 2 || { echo "a transfer did not name its port" >&2; return 1; }
    grep -q "no desktop to show windows on" call.log || { echo "about --gui did not fail" >&2; return 1; }
    ;;
  planted)
    # Windows only: what lies in the current directory never changes the outcome. A planted
    # encoder is never loaded, working files planted as links are replaced, not followed, and
    # without the real encoder beside the library the call fails, leaving the output as it was.
    [ $side = windows ] || return 0
    cp "$examples/small.tnf" "$WINDOWS_BIN/planted/zvrdll12.dll" . || return 1
    call tnf2tdf small.tnf planted.tdf 0 1 1 0
    mkdir victims
    for name in Config.raw Service.raw tovix.cfg; do
      echo victim >"victims/$name"
      ln -s "victims/$name" "$name"
    done
    call tnf2tdf small.tnf linked.tdf 0 1 1 0
    for name in Config.raw Service.raw tovix.cfg; do
      [ "$(cat "victims/$name")" = victim ] || { echo "the link $name was followed" >&2; return 1; }
      [ ! -e "$name" ] && [ ! -L "$name" ] || { echo "$name is left behind" >&2; return 1; }
    done
    cmp planted.tdf linked.tdf || return 1
    ! grep -q planted planted.tdf || { echo "the planted encoder ran" >&2; return 1; }
    # The host too, for Windows also searches the program's own folder.
    mkdir alone
    cp "$WINDOWS_BIN/CV3Dll.dll" "$WINDOWS_BIN/export-host.exe" alone/ || return 1
    echo keep >kept.tdf
    HOST_DIR=$PWD/alone call --os tnf2tdf small.tnf kept.tdf 0 1 1 0
    [ "$(tr -d '\0' <kept.tdf)" = keep ] || { echo "a failed call changed its output" >&2; return 1; }
    grep -qx "(failed)" call.log || { echo "a missing encoder was not reported" >&2; return 1; }
    ;;
  *)
    echo "compare.sh: no case $case_name" >&2
    exit 2
    ;;
  esac
}

if [[ $case_name = planted || $case_name = cv3-serial ]]; then
  side=windows
  mkdir -p "$work" && cd "$work"
  run_case || { echo "compare.sh: $case_name failed (files in $work)" >&2; exit 1; }
  cat call.log
  rm -rf "$work"
  exit 0
fi
for side in linux windows; do
  mkdir -p "$work/$side"
  (cd "$work/$side" && run_case)
done
if ! diff -r "$work/linux" "$work/windows"; then
  echo "compare.sh: $case_name: the Windows build differs from the Linux build (above; files in $work)" >&2
  exit 1
fi
cat "$work/windows/call.log"
rm -rf "$work"
