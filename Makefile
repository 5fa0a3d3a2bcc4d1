# A thin wrapper over CMake: `make test` and `make demo` work on a fresh machine.
JOBS ?= $(shell nproc)

.PHONY: all deps build release test demo bench fuzz-smoke clean

all: release

deps:
	@bash scripts/install-deps.sh

release: deps
	cmake --preset release >/dev/null
	cmake --build build/release -j $(JOBS)

# Tests run under AddressSanitizer and UndefinedBehaviorSanitizer.
test: deps
	cmake --preset asan >/dev/null
	cmake --build build/asan -j $(JOBS)
	cd build/asan && ctest --output-on-failure -j $(JOBS) --timeout 600

demo: release
	bash scripts/demo.sh build/release/bin

bench: deps
	cmake --preset bench >/dev/null
	cmake --build build/bench -j $(JOBS)
	bash scripts/bench.sh build/bench/bin

fuzz-smoke: deps
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target fuzzers
	bash scripts/fuzz-smoke.sh build/fuzz/bin

clean:
	rm -rf build
