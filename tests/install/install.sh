# cmake --install into a scratch prefix: the layout, cv3 from bin/ (finding the encoder through its
# run path), and examples/host.c built from the installed files with pkg-config and with a CMake
# consumer, each converting the example channel list as cv3 does.
source "$(dirname "$0")/common.sh"

root=$scratch/root
cmake --install "$build" --prefix "$root/usr" >/dev/null
multiarch=$(cd "$root/usr/lib" && find . -name libCV3Dll.so | sed 's|^\./||; s|/cv3/libCV3Dll.so$||')
for f in bin/cv3 "lib/$multiarch/cv3/libCV3Dll.so" "lib/$multiarch/cv3/libzvrdll12.so" \
         "lib/$multiarch/cv3/libcv3gui.so" include/CV3Dll.h \
         include/zvrdll12.h "lib/$multiarch/pkgconfig/cv3.pc" "lib/$multiarch/cmake/cv3/cv3Config.cmake" \
         "lib/$multiarch/cmake/cv3/cv3ConfigVersion.cmake" share/man/man1/cv3.1.gz \
         share/bash-completion/completions/cv3 share/zsh/vendor-completions/_cv3 share/doc/cv3/README.md \
         share/doc/cv3/examples/host.c share/doc/cv3/examples/small.tnf; do
    [ -f "$root/usr/$f" ] || fail "$f is not installed"
done
version=$("$root/usr/bin/cv3" --version)
[ "$version" = "cv3 $(awk '/^Version:/ { print $2 }' "$root/usr/lib/$multiarch/pkgconfig/cv3.pc")" ] ||
    fail "cv3 --version says '$version', cv3.pc another version"

mkdir "$scratch/work" && cd "$scratch/work"
cp "$root/usr/share/doc/cv3/examples/small.tnf" .
"$build/bin/cv3" tnf2tdf small.tnf by-cv3.tdf --menu 0 --flash 1 >/dev/null
# The installed cv3 finds the encoder through its run path. Under the sanitizers the loader sees
# their dlopen wrapper as the caller and never reads cv3's run path, so there it is not tried.
if [ -z "${CV3_HOST_FLAGS:-}" ]; then
    "$root/usr/bin/cv3" tnf2tdf small.tnf by-installed.tdf --menu 0 --flash 1 >/dev/null
    cmp by-cv3.tdf by-installed.tdf || fail "the installed cv3 wrote another download file"
    expect_window_module "$root/usr/bin/cv3"
fi

build_host_pkgconfig "$root" host-pc
./host-pc small.tnf by-pkgconfig.tdf 0 1 >/dev/null
cmp by-cv3.tdf by-pkgconfig.tdf || fail "the pkg-config host wrote another download file than cv3"
if ./host-pc missing.tnf never.tdf 0 1 2>error.txt; then fail "the host succeeded on a missing input"; fi
grep -q '^host: .*missing.tnf' error.txt || fail "the host printed no CV3GetLastError reason: $(cat error.txt)"
[ ! -e never.tdf ] || fail "a failed conversion wrote its output"

cmake -S "$source_dir/tests/install/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$root/usr" \
      -DCMAKE_C_COMPILER="${CC:-cc}" -DCMAKE_C_FLAGS="${CV3_HOST_FLAGS:-}" \
      -DHOST_SOURCE="$root/usr/share/doc/cv3/examples/host.c" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
"$scratch/consumer/host" small.tnf by-cmake.tdf 0 1 >/dev/null
cmp by-cv3.tdf by-cmake.tdf || fail "the CMake host wrote another download file than cv3"
echo "install: ok ($root)"
