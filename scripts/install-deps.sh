#!/usr/bin/env bash
# Installs the Debian packages the build, the tests (the install and package tests too), the
# benchmarks, the fuzzers and the Windows build and its tests need, skipping those already installed.
# Works as root or through sudo.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  dpkg-dev file man-db zsh
  libgtest-dev libgmock-dev
  libcli11-dev
  libfltk1.3-dev xvfb xauth x11-apps imagemagick xdotool
  libbenchmark-dev liblz4-dev zlib1g-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-i686-posix wine wine32:i386
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "install-deps: installing ${missing[*]}" >&2
# The Windows tests run 32-bit programs, so Wine needs the i386 architecture. Adding it makes apt
# upgrade many amd64 packages to versions matching their i386 counterparts.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
