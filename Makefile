# make play: install what is missing, build, open the game.
# make test: install what is missing, build, check formatting, pass every test (also under
#            AddressSanitizer and UndefinedBehaviorSanitizer, built with clang).
# make fuzz: build the libFuzzer targets with clang and run each for FUZZ_SECONDS over its seeds;
#            make fuzz-smoke runs each over the same inputs every time (their number in
#            fuzz/smoke-runs, from the fixed FUZZ_SMOKE_SEED), for CI.
# make soak: the whole game for SOAK_ROUNDS rounds of random input under AddressSanitizer and
#            UndefinedBehaviorSanitizer (make test runs a short soak of 100 rounds in both builds).
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
FUZZ_SMOKE_SEED ?= 1
SOAK_ROUNDS ?= 1000
SOAK_SEED ?= 1
JOBS ?= $(shell nproc)
PACKAGES := cmake ninja-build g++ clang libsdl2-dev libgtest-dev libgmock-dev libbenchmark-dev \
            libpng-dev zlib1g-dev pkg-config clang-format libclang-rt-14-dev
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
                 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all print-packages deps build play test unit-test sanitize-test check-format format bench clean
.PHONY: fuzz-build fuzz fuzz-smoke soak

all: build

print-packages:
	@echo $(PACKAGES)

deps:
	@tools/install-deps.sh $(PACKAGES)

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/quinzelot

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

fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_COMPILER=clang++ -DQUINZELOT_FUZZ=ON -DQUINZELOT_WITH_SDL=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target quinzelot_fuzzers

fuzz: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) --smoke $(FUZZ_SMOKE_SEED)

soak: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_COMPILER=clang++ -DQUINZELOT_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target quinzelot_soak
	$(SANITIZER_ENV) ./$(SANITIZE_BUILD)/quinzelot_soak --rounds $(SOAK_ROUNDS) --seed $(SOAK_SEED)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
