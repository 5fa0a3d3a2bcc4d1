# A thin wrapper over CMake: `make test` and `make demo` work on a fresh machine.
JOBS ?= $(shell nproc)
# WERROR=ON (set by .ci/run) makes every compiler warning an error.
WERROR ?= OFF

.PHONY: all deps build release package test windows tsan demo bench fuzz-smoke clean

all: release

deps:
	@bash scripts/install-deps.sh

# The release build (and so the demo and the package) builds cv3 and the libraries, no tests.
release: deps
	cmake --preset release -DCV3_BUILD_TESTS=OFF >/dev/null
	cmake --build build/release -j $(JOBS)

# The Debian package, build/release/cv3_<version>_<arch>.deb.
package: release
	cd build/release && cpack -G DEB

# Tests run under AddressSanitizer and UndefinedBehaviorSanitizer, then the Windows build's tests
# under Wine, which compare its outputs with those of the build/asan build.
test: deps
	cmake --preset asan -DCV3_WERROR=$(WERROR) >/dev/null
	cmake --build build/asan -j $(JOBS)
	cd build/asan || exit 1; status=0; ctest --output-on-failure -j $(JOBS) --timeout 600 || status=$$?; \
	  $(MAKE) -C $(CURDIR) --no-print-directory windows || status=$$?; exit $$status

# The Windows DLL pair and cv3.exe, and their tests under Wine (docs/windows.md); first the parts of
# build/asan whose outputs they must match.
windows: deps
	cmake --preset asan -DCV3_WERROR=$(WERROR) >/dev/null
	cmake --build build/asan -j $(JOBS) --target cv3-export-host cv3
	cmake --preset windows -DCV3_WERROR=$(WERROR) >/dev/null
	cmake --build build/windows -j $(JOBS)
	cd build/windows && ctest --output-on-failure -j $(JOBS) --timeout 600

# The threaded rooms under ThreadSanitizer. Every process, the test programs' children included,
# writes its reports to build/tsan/reports instead of its stderr (which some tests compare); any
# report fails the run.
TSAN_ROOMS = toolkit|compress|serial|transfer|emulator|gui|e2e|interface
tsan: deps
	cmake --preset tsan -DCV3_WERROR=$(WERROR) >/dev/null
	cmake --build build/tsan -j $(JOBS)
	rm -rf build/tsan/reports && mkdir -p build/tsan/reports
	cd build/tsan || exit 1; status=0; \
	  TSAN_OPTIONS="log_path=$(CURDIR)/build/tsan/reports/tsan" \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -L '^($(TSAN_ROOMS))$$' || status=$$?; \
	  if ls reports/tsan.* >/dev/null 2>&1; then cat reports/tsan.*; echo "ThreadSanitizer reported races" >&2; exit 1; fi; \
	  exit $$status

demo: release
	bash scripts/demo.sh build/release/bin

bench: deps
	cmake --preset bench >/dev/null
	cmake --build build/bench -j $(JOBS)
	bash scripts/bench.sh build/bench/bin

fuzz-smoke: deps
	cmake --preset fuzz -DCV3_WERROR=$(WERROR) >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target fuzzers
	bash scripts/fuzz-smoke.sh build/fuzz/bin

clean:
	rm -rf build
