# make play: install what the game needs, build the program alone, open the game.
# make test: install what testing needs too, build everything, check formatting, pass every
#            test (also under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang).
# make bench: the benchmarks' figures; make bench-window: the window's latency and start-up
#            measured from outside, in an X server of its own.
# make fuzz: build the libFuzzer targets with clang and run each for FUZZ_SECONDS over its seeds;
#            make fuzz-smoke runs each over the same inputs every time (their number in
#            fuzz/smoke-runs, from the fixed FUZZ_SMOKE_SEED), for CI.
# make fuzz-coverage: the fuzz targets built with clang's source-based coverage, each run over its
#            corpus: which lines and branches of the project each corpus reaches and which not.
# make web: install what is missing, build the browser page build-web/quinzelot.html with emcc.
# make test-web: build-web's headless runner under Node gives every scenario's files byte for
#            byte as the native build does; the page passes its tests in headless Chromium.
# make soak: the whole game for SOAK_ROUNDS rounds of random input under AddressSanitizer and
#            UndefinedBehaviorSanitizer (make test runs a short soak of 100 rounds in both builds).
# make install: the program, its desktop entry, icons, metainfo, manual page and docs under
#            PREFIX (/usr/local), staged under DESTDIR when given.
# make deb: the Debian package, in the folder above (dpkg-buildpackage; debian/ builds with
#            CMake and Ninja and never runs this Makefile).
# make build-headless-only: the program built without SDL (-DQUINZELOT_WITH_SDL=OFF), checked to
#            play headless and to refuse the window in one line.
# make check-packaging: the desktop entry and metainfo validate, a DESTDIR install and the
#            Debian package play headless as the build does, lintian is content (as root, for CI).
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
HEADLESS_ONLY_BUILD ?= build-headless-only
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
FUZZ_SMOKE_SEED ?= 1
FUZZ_COVERAGE_BUILD ?= build-fuzz-coverage
SOAK_ROUNDS ?= 1000
SOAK_SEED ?= 1
WEB_BUILD ?= build-web
JOBS ?= $(shell nproc)
# What building and playing the game needs, and what testing adds (print-packages lists both:
# .ci/run installs through it).
PLAY_PACKAGES := cmake ninja-build g++ libsdl2-dev libpng-dev zlib1g-dev pkg-config \
                 libavcodec-dev libavformat-dev libavutil-dev libvpx-dev
TEST_PACKAGES := clang libgtest-dev libgmock-dev libbenchmark-dev clang-format libclang-rt-14-dev \
                 libswscale-dev \
                 python3 groff man-db xvfb openbox xdotool libx11-dev libxtst-dev
PACKAGES := $(PLAY_PACKAGES) $(TEST_PACKAGES)
# The browser build: Debian's emcc (node-acorn for its optimising link), dpkg-dev to unpack
# Debian's zlib and libpng sources for it; chromium for the page's tests.
WEB_PACKAGES := cmake ninja-build emscripten node-acorn dpkg-dev
WEB_TEST_PACKAGES := $(WEB_PACKAGES) chromium
# llvm-cov and llvm-profdata of the clang that builds the fuzz targets.
FUZZ_COVERAGE_PACKAGES := llvm-14
DEB_PACKAGES := dpkg-dev debhelper fakeroot lintian
PACKAGING_CHECK_PACKAGES := $(DEB_PACKAGES) desktop-file-utils appstream python3
PREFIX ?= /usr/local
# The page's tests drive Debian's chromium through playwright-core from npm (no browser of its
# own is downloaded).
PLAYWRIGHT_CORE := playwright-core@1.66.1
# The release build is compiled with the hardening Debian's package build adds, so that what the
# package build refuses (an unchecked read() under _FORTIFY_SOURCE) fails `make test` too.
RELEASE_CONFIG := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2 \
    -DQUINZELOT_SEPARATE_DEBUG_INFO=ON
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
                 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all print-packages deps play-deps build play-build play test unit-test sanitize-test
.PHONY: check-format format bench bench-window clean
.PHONY: fuzz-build fuzz fuzz-smoke fuzz-coverage soak web web-deps test-web bench-web install deb
.PHONY: check-packaging build-headless-only

all: build

print-packages:
	@echo $(PACKAGES)

deps:
	@tools/install-deps.sh $(PACKAGES)

play-deps:
	@tools/install-deps.sh $(PLAY_PACKAGES)

build: deps
	@cmake -S . -B $(BUILD) $(RELEASE_CONFIG) -DQUINZELOT_TESTS=ON \
	    -DQUINZELOT_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The program alone: no tests, so none of what only testing needs.
play-build: play-deps
	@cmake -S . -B $(BUILD) $(RELEASE_CONFIG) -DQUINZELOT_TESTS=OFF \
	    -DQUINZELOT_BENCH=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target quinzelot

# The program without the window (-DQUINZELOT_WITH_SDL=OFF): it plays headless and says in one
# line that it has no window.
build-headless-only: play-deps
	@cmake -S . -B $(HEADLESS_ONLY_BUILD) $(RELEASE_CONFIG) \
	    -DQUINZELOT_WITH_SDL=OFF -DQUINZELOT_TESTS=OFF -DQUINZELOT_BENCH=OFF >/dev/null
	@cmake --build $(HEADLESS_ONLY_BUILD) -j $(JOBS) --target quinzelot
	@tools/check-headless-only.sh $(HEADLESS_ONLY_BUILD)/quinzelot

# Status 1 is the program's own "cannot open a window" (or another outside problem), which it has
# said in one line: make adds no error line of its own after it. A crash still fails make.
play: play-build
	@./$(BUILD)/quinzelot; status=$$?; [ $$status -le 1 ]

test: check-format unit-test sanitize-test

unit-test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize-test: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_COMPILER=clang++ -DQUINZELOT_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

check-format: deps
	@tools/check-format.sh

format: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

bench: build
	./$(BUILD)/bench/quinzelot_bench

# The window measured from outside in an X server of its own (bench/x11/window_latency.sh):
# XTest pointer move -> gun in X framebuffer, and exec -> the prompt's pixels. BENCH_WINDOW
# names the modes (pointer, startup, cold-startup).
BENCH_WINDOW ?= pointer startup
bench-window: build
	bench/x11/window_latency.sh $(BUILD)/bench/quinzelot_window_latency_bench $(BUILD)/quinzelot \
	    $(BENCH_WINDOW)

fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_COMPILER=clang++ -DQUINZELOT_FUZZ=ON -DQUINZELOT_WITH_SDL=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target quinzelot_fuzzers

fuzz: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) --smoke $(FUZZ_SMOKE_SEED)

fuzz-coverage: deps
	@tools/install-deps.sh $(FUZZ_COVERAGE_PACKAGES)
	@cmake -S . -B $(FUZZ_COVERAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_COMPILER=clang++ -DQUINZELOT_FUZZ=ON -DQUINZELOT_WITH_SDL=OFF \
	    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
	    -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate >/dev/null
	@cmake --build $(FUZZ_COVERAGE_BUILD) -j $(JOBS) --target quinzelot_fuzzers
	fuzz/coverage.py $(FUZZ_COVERAGE_BUILD)

soak: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_COMPILER=clang++ -DQUINZELOT_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target quinzelot_soak
	$(SANITIZER_ENV) ./$(SANITIZE_BUILD)/quinzelot_soak --rounds $(SOAK_ROUNDS) --seed $(SOAK_SEED)

web-deps:
	@tools/install-deps.sh $(WEB_PACKAGES)
	@tools/debian-png-sources.sh $(WEB_BUILD)/debian-sources

# emcc's optimising link runs acorn under Node, found through NODE_PATH.
web: export NODE_PATH := /usr/share/nodejs
web: web-deps
	@emcmake cmake -S . -B $(WEB_BUILD)/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DQUINZELOT_WITH_SDL=OFF -DQUINZELOT_WEB_SOURCES=$(CURDIR)/$(WEB_BUILD)/debian-sources \
	    -DQUINZELOT_PAGE_OUTPUT=$(CURDIR)/$(WEB_BUILD)/quinzelot.html >/dev/null
	@cmake --build $(WEB_BUILD)/cmake -j $(JOBS)

test-web: web build
	@tools/install-deps.sh $(WEB_TEST_PACKAGES)
	@[ -d $(WEB_BUILD)/node/node_modules/playwright-core ] || \
	    npm install --prefix $(WEB_BUILD)/node --no-audit --no-fund --no-save $(PLAYWRIGHT_CORE)
	tests/web/headless_matches_native.sh $(BUILD)/quinzelot $(WEB_BUILD)/cmake/quinzelot.js tests/scenarios
	QUINZELOT_PAGE=$(CURDIR)/$(WEB_BUILD)/quinzelot.html QUINZELOT_NATIVE=$(CURDIR)/$(BUILD)/quinzelot \
	    QUINZELOT_PLAYWRIGHT=$(CURDIR)/$(WEB_BUILD)/node/node_modules CHROMIUM=/usr/bin/chromium \
	    node --test tests/web/page_test.mjs

# The page's figures (bench/web_page_bench.mjs): BENCH_SOUND_SECONDS of held fire for the sound.
bench-web: test-web
	QUINZELOT_PAGE=$(CURDIR)/$(WEB_BUILD)/quinzelot.html \
	    QUINZELOT_PLAYWRIGHT=$(CURDIR)/$(WEB_BUILD)/node/node_modules CHROMIUM=/usr/bin/chromium \
	    node bench/web_page_bench.mjs

install: play-build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

deb:
	@tools/install-deps.sh $(DEB_PACKAGES)
	@tools/install-build-deps.sh
	DEB_BUILD_OPTIONS="parallel=$(JOBS) $$DEB_BUILD_OPTIONS" dpkg-buildpackage -us -uc -b

check-packaging:
	@tools/install-deps.sh $(PACKAGING_CHECK_PACKAGES)
	tools/check-packaging.sh

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(HEADLESS_ONLY_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) build-install
