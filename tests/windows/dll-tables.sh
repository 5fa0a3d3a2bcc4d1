#!/usr/bin/env bash
# The pair's export and import tables, read with objdump -p: each DLL exports exactly its names,
# undecorated, and imports only system DLLs (no C++, GCC or thread runtime DLL to ship).
#   dll-tables.sh OBJDUMP BIN
set -euo pipefail
objdump=$1
bin=$2
status=0

# The exported names of $1, sorted, one a line.
exports() {
  "$objdump" -p "$1" | awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next} on && /^\t\[/ {print $NF; next} on {on = 0}' | sort
}

check() {
  local dll=$bin/$1
  shift
  local expected
  expected=$(printf '%s\n' "$@" | sort)
  if [ "$(exports "$dll")" != "$expected" ]; then
    echo "$dll exports:"; exports "$dll"; echo "expected:"; echo "$expected"
    status=1
  fi
  local imports
  imports=$("$objdump" -p "$dll" | awk '/DLL Name:/ {print $3}' | sort -u)
  if grep -qviE '^(kernel32|user32|gdi32|msvcrt|advapi32|shell32|ole32|ws2_32|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$imports"; then
    echo "$dll imports a DLL that is not part of Windows:"; echo "$imports"
    status=1
  fi
}

check CV3Dll.dll TAVAbout UploadSystemID GetIRDModel TnfToTDF RawToTnf TnfToV3Tnf V3TnfToTnf UploadData DownloadData \
  CV3GetLastError
check zvrdll12.dll EncodeTDF EncodeTDFError
exit $status
