# make run        install what building and running need, build the program alone, start Calcul
# make test       install what the suite needs, build everything, run the whole test suite
# make test-asan  the suite under AddressSanitizer + UndefinedBehaviorSanitizer
# make bench      the benchmarks, as one table
# make package    a Debian package in build/, checked by lintian
PRESET ?= release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_DIR = $(if $(filter release,$(PRESET)),build,build-$(PRESET))
# The builds' own make says nothing about the folders it enters.
MAKEFLAGS += --no-print-directory

.PHONY: deps-run deps-test deps-bench deps-package display program build run test test-asan bench package clean

# The Debian packages, by group (see tools/install-deps.sh).
deps-run:
	@bash tools/install-deps.sh run
deps-test:
	@bash tools/install-deps.sh run test
deps-bench:
	@bash tools/install-deps.sh run test bench
deps-package:
	@bash tools/install-deps.sh run test package

# Stops make with one line when no display server answers.
display:
	$(eval problem := $(shell bash tools/check-display.sh))$(if $(problem),$(error $(problem)))

# Configured again only when the presets change (the build itself notices
# changed CMakeLists). A first configure leaves the tests out, as their
# libraries may be missing; a failed one is marked stale so the next retries.
$(BUILD_DIR)/CMakeCache.txt: CMakePresets.json
	@cmake --preset $(PRESET) $(if $(wildcard $@),,-DCALCUL_TESTS=OFF) >/dev/null && touch $@ || { touch -c -d @0 $@; exit 1; }

# The program alone, silently: the build's output shows only when it fails.
program: deps-run $(BUILD_DIR)/CMakeCache.txt
	@test -x $(BUILD_DIR)/calcul || echo "Building $(BUILD_DIR)/calcul for the first time"
	@out=$$(cmake --build --preset $(PRESET) -j $(JOBS) --target calcul 2>&1) || { printf '%s\n' "$$out" >&2; exit 1; }

# Everything: the program, its tools, the tests and the benchmarks.
build: deps-test
	@cmake --preset $(PRESET) -DCALCUL_TESTS=ON >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: display program
	@./$(BUILD_DIR)/calcul

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench: deps-bench
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@bash bench/run-all.sh

package: deps-package build
	@cd $(BUILD_DIR) && cpack -G DEB
	@lintian --display-info --fail-on error,warning $(BUILD_DIR)/calcul_*.deb

clean:
	rm -rf build build-debug build-asan build-fuzz
