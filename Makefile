# The two everyday commands: `make run` and `make test`.
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
GEN   := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: deps all train build build-program run test test-release test-asan test-install build-asan bench \
        fuzz fuzz-smoke build-fuzz clean build-soft test-soft test-aarch64 bench-soft format-check \
        proof-nearest

all: build

# $(call configure,DIR,ARGS): configures DIR unless it holds a generated build system. A cache
# without build.ninja or Makefile is a configure that stopped half-way: it starts afresh.
define configure
	@if [ ! -f $(1)/build.ninja ] && [ ! -f $(1)/Makefile ]; then \
	  $(CMAKE) --fresh -S . -B $(1) $(GEN) $(2) || exit 1; fi
endef

# Compilers the bridges need, installed from the system's packages where missing.
deps:
	@bash bridge/flang/install-deps.sh

# The release build optimises the run-time with a profile of the program's own job: the
# instrumented build in build-train/ runs pairtab once on a generated input (another seed than
# the benchmark's), again whenever that build changed.
PROFILE_DIR  := $(CURDIR)/build-train/profile
TRAIN_VALUES ?= 20000
TRAIN_SEED   ?= 0x7261696E

train:
	$(call configure,build-train,-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DNV_PROFILE=generate -DNV_PROFILE_DIR=$(PROFILE_DIR))
	$(CMAKE) --build build-train -j $(JOBS) --target pairtab gen_trial_input
	@if [ ! -f build-train/profile.stamp ] || [ build-train/bin/pairtab -nt build-train/profile.stamp ]; then \
	  echo "training the run-time's profile ($(TRAIN_VALUES) values)"; \
	  rm -rf $(PROFILE_DIR) build-train/run && mkdir -p build-train/run && \
	  build-train/bin/gen_trial_input $(TRAIN_VALUES) build-train/run/trial_in.dat $(TRAIN_SEED) && \
	  (cd build-train/run && ../bin/pairtab </dev/null >/dev/null) && \
	  test -n "$$(ls $(PROFILE_DIR))" && touch build-train/profile.stamp; fi

# The release build: first configured for the program alone (no test suites, no GoogleTest);
# `make build` and `make test` turn the test suites on.
RELEASE_ARGS := -DCMAKE_BUILD_TYPE=Release -DNV_PROFILE=use -DNV_PROFILE_DIR=$(PROFILE_DIR)

build-program: train
	$(call configure,build,$(RELEASE_ARGS) -DBUILD_TESTING=OFF)
	$(CMAKE) --build build -j $(JOBS) --target pairtab

build: train deps
	$(call configure,build,$(RELEASE_ARGS) -DBUILD_TESTING=ON)
	@grep -q '^BUILD_TESTING:BOOL=ON' build/CMakeCache.txt || $(CMAKE) -S . -B build -DBUILD_TESTING=ON
	$(CMAKE) --build build -j $(JOBS)

# Runs the program on the bundled example in build/demo/; it waits for Enter.
run: build-program
	@rm -rf build/demo && mkdir -p build/demo
	@cp examples/trial_in.dat build/demo/
	@cp build/bin/norva.eer build/demo/ 2>/dev/null || true
	cd build/demo && ../bin/pairtab

build-asan: deps
	$(call configure,build-asan,-DCMAKE_BUILD_TYPE=Debug -DNV_SANITIZE=ON)
	$(CMAKE) --build build-asan -j $(JOBS)

test-release: build
	ctest --test-dir build --output-on-failure -j $(JOBS) --timeout 120

test-asan: build-asan
	ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS) --timeout 300

# Installs a build into a prefix of its own under build-install/, then builds and runs each
# example against it, and a program that adds this project as a subdirectory.
test-install:
	tests/install/run.sh build-install $(JOBS)

# The whole suite with extended precision computed by the software model, as on hosts without
# the x87 format.
build-soft: deps
	$(call configure,build-soft,-DCMAKE_BUILD_TYPE=Release -DNV_SOFT_EXTENDED=ON)
	$(CMAKE) --build build-soft -j $(JOBS)

test-soft: build-soft
	ctest --test-dir build-soft --output-on-failure -j $(JOBS) --timeout 120

# The software model's cost: its REAL*8 read and write benchmarks against a plain hardware build's.
bench-soft: build-soft
	$(call configure,build-native,-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)
	$(CMAKE) --build build-native -j $(JOBS) --target benchmarks
	$(CMAKE) --build build-soft -j $(JOBS) --target benchmarks
	bench/soft_extended.sh build-native build-soft

# A cross build for aarch64 Linux run under qemu-aarch64 (installed when missing): the whole
# suite, then pairtab's console and file bytes against the native build's on 10^5 values.
test-aarch64:
	tools/cross/test-aarch64.sh $(JOBS)

# The whole suite, optimised, under AddressSanitizer and UndefinedBehaviorSanitizer and with
# extended precision in software; the installed package; then a few seconds of each fuzz target.
test: format-check test-release test-asan test-soft test-install fuzz-smoke

# Every C++ source as the repository's .clang-format lays it out.
format-check:
	@command -v clang-format >/dev/null || { echo "format-check needs clang-format (apt-get install clang-format)"; exit 1; }
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# Correctly rounded conversions at full count: 10^7 random values through each round-trip
# form and 10^6 random decimal texts against strtod and strtof (make test runs 10^6 of each).
proof-nearest: build
	NV_NEAREST_VALUES=10000000 build/bin/test_transfer --gtest_filter='NearestRoundTrip.*'
	NV_NEAREST_VALUES=1000000 build/bin/test_transfer --gtest_filter='NearestTexts.*:NearestDigits.*'

bench: build
	$(CMAKE) --build build -j $(JOBS) --target benchmarks
	@for b in build/bin/bench_*; do echo "== $$b"; $$b; done
	@if [ -x bench/compare.sh ]; then bench/compare.sh; fi

# Fuzz targets: a clang build of the targets alone (libFuzzer, ASan, UBSan).
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 5
FUZZER_LIB = $$(clang++ -print-resource-dir 2>/dev/null)/lib/linux/libclang_rt.fuzzer-$$(uname -m).a
build-fuzz:
	@if ! command -v clang++ >/dev/null 2>&1 || [ ! -f "$(FUZZER_LIB)" ]; then \
	  echo "The fuzz targets need clang++ and libFuzzer: apt-get install clang-14 libclang-rt-14-dev"; \
	  exit 1; fi
	$(call configure,build-fuzz,-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DNV_FUZZ=ON \
	  -DBUILD_TESTING=OFF)
	$(CMAKE) --build build-fuzz -j $(JOBS) --target fuzz_targets

fuzz: build-fuzz
	fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

fuzz-smoke: build-fuzz
	fuzz/run.sh build-fuzz $(FUZZ_SMOKE_SECONDS)

clean:
	rm -rf build build-train build-asan build-fuzz build-install build-soft build-aarch64 build-native
