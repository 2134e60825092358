# make run        install what building and running need, build the program alone, start Calcul
# make test       install what the suite needs, build everything, run the whole test suite
# make test-asan  the suite under AddressSanitizer + UndefinedBehaviorSanitizer
# make bench      the benchmarks, as one table
# make package    a Debian package in build/, checked by lintian
# make web        the page, staged in build-web/site/ (index.html, calcul.js, calcul.wasm, icons, ...)
# make serve-web  serves build-web/site/ on http://127.0.0.1:8080/
# make test-web   the core's tests under node and the page's tests in headless Chromium and Firefox ESR
# make bench-web  the page's rows of make bench
PRESET ?= release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_DIR = $(if $(filter release,$(PRESET)),build,build-$(PRESET))
# The builds' own make says nothing about the folders it enters.
MAKEFLAGS += --no-print-directory

.PHONY: deps-run deps-test deps-bench deps-package display program build run test test-asan bench package clean
.PHONY: deps-web web serve-web test-web bench-web web-test-deps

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

# $(call quiet_build,PRESET,TARGET): builds TARGET silently; the build's
# output shows only when it fails.
quiet_build = out=$$(cmake --build --preset $(1) -j $(JOBS) --target $(2) 2>&1) || { printf '%s\n' "$$out" >&2; exit 1; }

# The program alone, silently.
program: deps-run $(BUILD_DIR)/CMakeCache.txt
	@test -x $(BUILD_DIR)/calcul || echo "Building $(BUILD_DIR)/calcul for the first time"
	@$(call quiet_build,$(PRESET),calcul)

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

# The table alone on stdout: the build's output goes to stderr.
bench: deps-bench
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) >&2
	@status=0; bash bench/run-all.sh || status=1; \
	  $(MAKE) --no-print-directory bench-web || status=1; exit $$status

package: deps-package build
	@cd $(BUILD_DIR) && cpack -G DEB
	@lintian --display-info --fail-on error,warning $(BUILD_DIR)/calcul_*.deb

clean:
	rm -rf build build-debug build-asan build-fuzz build-web

# emscripten's tools run under node and need Debian's node modules (acorn),
# which a node that is not Debian's finds only through NODE_PATH.
WEB_ENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}
WEB_PORT ?= 8080

deps-web:
	@bash tools/install-deps.sh run web

# The glyphs and the icons come from the native build's baker and icon
# drawer (a cross build cannot run what it builds):
# build/generated/BakedGlyphs.cpp, build/tools/calcul-icon/calcul-icon.
web: deps-web
	@cmake --preset release $(if $(wildcard build/CMakeCache.txt),,-DCALCUL_TESTS=OFF) >/dev/null
	@$(call quiet_build,release,calcul_baked_glyphs calcul-icon)
	@$(WEB_ENV) emcmake cmake --preset web -DCALCUL_BAKED_GLYPHS=$(CURDIR)/build/generated/BakedGlyphs.cpp \
	  -DCALCUL_ICON_TOOL=$(CURDIR)/build/tools/calcul-icon/calcul-icon >/dev/null
	@$(WEB_ENV) cmake --build --preset web -j $(JOBS)

# Only the staged page: the build's own files (its cache, compile commands)
# are no one's business.
serve-web: web
	@echo "Calcul: http://127.0.0.1:$(WEB_PORT)/"
	@cd build-web/site && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# puppeteer-core as package-lock.json pins it; it drives the installed
# chromium and firefox-esr and downloads no browser.
web-test-deps:
	@cd tests/web && { [ node_modules/.package-lock.json -nt package-lock.json ] || \
	  npm ci --prefer-offline --no-audit --no-fund --silent; } >&2

# The page's tests compare its canvas with the native headless runner's
# picture. Every test file runs in each engine (CALCUL_ENGINE, read by
# tests/web/support.mjs); both run even when the first fails.
WEB_ENGINES ?= chromium firefox
test-web: web web-test-deps
	@$(call quiet_build,release,calcul-session)
	@$(WEB_ENV) ctest --preset web
	@status=0; for engine in $(WEB_ENGINES); do echo "The page in $$engine:"; \
	  (cd tests/web && CALCUL_ENGINE=$$engine node --test) || status=1; done; exit $$status

# The page's rows of make bench's table (the build's output goes to stderr).
bench-web:
	@$(MAKE) --no-print-directory web web-test-deps >&2
	@node bench/web/page-bench.mjs
