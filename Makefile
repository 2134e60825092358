# make run      install what is missing, build, start Calcul
# make test     install what is missing, build, run the whole test suite
# make test-asan  the suite under AddressSanitizer + UndefinedBehaviorSanitizer
# make bench    the benchmarks, as one table
# make package  a Debian package in build/
# make web      the page in build-web/ (index.html, calcul.js, calcul.wasm)
# make serve-web  serves build-web/ on http://127.0.0.1:8080/
# make test-web the core's tests under node and the page's tests in headless Chromium
PRESET ?= release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps build run test test-asan bench package clean web serve-web test-web bench-web web-test-deps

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
	@status=0; bash bench/run-all.sh || status=1; \
	  $(MAKE) --no-print-directory bench-web || status=1; exit $$status

package: build
	@bash tools/install-deps.sh --package
	@cd build && cpack -G DEB

clean:
	rm -rf build build-debug build-asan build-fuzz build-web

# emscripten's tools run under node and need Debian's node modules (acorn),
# which a node that is not Debian's finds only through NODE_PATH.
WEB_ENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}
WEB_PORT ?= 8080

web:
	@bash tools/install-deps.sh --web
	@$(WEB_ENV) emcmake cmake --preset web >/dev/null
	@$(WEB_ENV) cmake --build --preset web -j $(JOBS)

serve-web: web
	@echo "Calcul: http://127.0.0.1:$(WEB_PORT)/"
	@cd build-web && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# puppeteer-core as package-lock.json pins it; it drives the installed
# chromium and downloads no browser.
web-test-deps:
	@cd tests/web && { [ node_modules/.package-lock.json -nt package-lock.json ] || \
	  npm ci --prefer-offline --no-audit --no-fund --silent; } >&2

test-web: web web-test-deps
	@$(WEB_ENV) ctest --preset web
	@cd tests/web && node --test

# The page's rows of make bench's table (the build's output goes to stderr).
bench-web:
	@$(MAKE) --no-print-directory web web-test-deps >&2
	@node bench/web/page-bench.mjs
