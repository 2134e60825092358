# make run      install what is missing, build, start Calcul
# make test     install what is missing, build, run the whole test suite
# make test-asan  the suite under AddressSanitizer + UndefinedBehaviorSanitizer
# make bench    the benchmarks, as one table
# make package  a Debian package in build/
PRESET ?= release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps build run test test-asan bench package clean

deps:
	@bash tools/install-deps.sh

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	@./build/calcul

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench: deps
	@bash tools/install-deps.sh --extra
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@bash bench/run-all.sh

package: build
	@bash tools/install-deps.sh --package
	@cd build && cpack -G DEB

clean:
	rm -rf build build-debug build-asan build-fuzz
