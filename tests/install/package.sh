# cpack -G DEB from the build: the control fields, then the package unpacked with dpkg -x into a
# scratch root, where cv3 --version runs and the example host builds and converts.
source "$(dirname "$0")/common.sh"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null
deb=$(find "$scratch/package" -maxdepth 1 -name 'cv3_*.deb' -print -quit)
[ -n "$deb" ] || fail "cpack made no cv3_*.deb"
version=$("$build/bin/cv3" --version)
[ "$(dpkg-deb -f "$deb" Package)" = cv3 ] || fail "package name"
[ "cv3 $(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version differs from '$version'"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
# Fields are read into variables first: under pipefail, `dpkg-deb | grep -q` fails whenever grep
# leaves before dpkg-deb has written its last line.
depends=$(dpkg-deb -f "$deb" Depends)
description=$(dpkg-deb -f "$deb" Description)
grep -q 'libc6' <<<"$depends" || fail "no computed dependencies: $depends"
grep -q 'channel' <<<"$description" || fail "no description"

root=$scratch/root
dpkg -x "$deb" "$root"
[ "$("$root/usr/bin/cv3" --version)" = "$version" ] || fail "the unpacked cv3 does not run"
[ -f "$(dirname "$(find "$root/usr/lib" -name libCV3Dll.so -print -quit)")/libcv3gui.so" ] ||
    fail "the window module is not packaged beside libCV3Dll.so"
if [ -z "${CV3_HOST_FLAGS:-}" ]; then expect_window_module "$root/usr/bin/cv3"; fi
mkdir "$scratch/work" && cd "$scratch/work"
cp "$root/usr/share/doc/cv3/examples/small.tnf" .
build_host_pkgconfig "$root" host
./host small.tnf small.tdf 0 1 >/dev/null
"$build/bin/cv3" tdf info small.tdf >/dev/null || fail "the unpacked host wrote no valid download file"
echo "package: ok ($deb)"
