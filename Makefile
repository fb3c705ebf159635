# The two everyday commands: `make run` and `make test`.
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
GEN   := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all train build run test test-release test-asan build-asan bench fuzz fuzz-smoke build-fuzz clean \
        build-soft test-soft test-aarch64 bench-soft

all: build

# The release build optimises the run-time with a profile of the program's own job: the
# instrumented build in build-train/ runs pairtab once on a generated input (another seed than
# the benchmark's), again whenever that build changed.
PROFILE_DIR  := $(CURDIR)/build-train/profile
TRAIN_VALUES ?= 20000
TRAIN_SEED   ?= 0x7261696E

train:
	@test -f build-train/CMakeCache.txt || $(CMAKE) -S . -B build-train $(GEN) \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DNV_PROFILE=generate -DNV_PROFILE_DIR=$(PROFILE_DIR)
	$(CMAKE) --build build-train -j $(JOBS) --target pairtab gen_trial_input
	@if [ ! -f build-train/profile.stamp ] || [ build-train/bin/pairtab -nt build-train/profile.stamp ]; then \
	  echo "training the run-time's profile ($(TRAIN_VALUES) values)"; \
	  rm -rf $(PROFILE_DIR) build-train/run && mkdir -p build-train/run && \
	  build-train/bin/gen_trial_input $(TRAIN_VALUES) build-train/run/trial_in.dat $(TRAIN_SEED) && \
	  (cd build-train/run && ../bin/pairtab </dev/null >/dev/null) && \
	  test -n "$$(ls $(PROFILE_DIR))" && touch build-train/profile.stamp; fi

build: train
	@test -f build/CMakeCache.txt || $(CMAKE) -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DNV_PROFILE=use -DNV_PROFILE_DIR=$(PROFILE_DIR)
	$(CMAKE) --build build -j $(JOBS)

# Runs the program on the bundled example in build/demo/; it waits for Enter.
run: build
	@rm -rf build/demo && mkdir -p build/demo
	@cp examples/trial_in.dat build/demo/
	@cp build/bin/norva.eer build/demo/ 2>/dev/null || true
	cd build/demo && ../bin/pairtab

build-asan:
	@test -f build-asan/CMakeCache.txt || $(CMAKE) -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DNV_SANITIZE=ON
	$(CMAKE) --build build-asan -j $(JOBS)

test-release: build
	ctest --test-dir build --output-on-failure -j $(JOBS) --timeout 120

test-asan: build-asan
	ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS) --timeout 300

# The whole suite with extended precision computed by the software model, as on hosts without
# the x87 format.
build-soft:
	@test -f build-soft/CMakeCache.txt || $(CMAKE) -S . -B build-soft $(GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DNV_SOFT_EXTENDED=ON
	$(CMAKE) --build build-soft -j $(JOBS)

test-soft: build-soft
	ctest --test-dir build-soft --output-on-failure -j $(JOBS) --timeout 120

# The software model's cost: its REAL*8 read and write benchmarks against a plain hardware build's.
bench-soft: build-soft
	@test -f build-native/CMakeCache.txt || $(CMAKE) -S . -B build-native $(GEN) \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	$(CMAKE) --build build-native -j $(JOBS) --target benchmarks
	$(CMAKE) --build build-soft -j $(JOBS) --target benchmarks
	bench/soft_extended.sh build-native build-soft

# A cross build for aarch64 Linux run under qemu-aarch64 (installed when missing): the whole
# suite, then pairtab's console and file bytes against the native build's on 10^5 values.
test-aarch64:
	tools/cross/test-aarch64.sh $(JOBS)

# The whole suite, optimised and then under AddressSanitizer and UndefinedBehaviorSanitizer,
# then with extended precision in software, then a few seconds of each fuzz target.
test: test-release test-asan test-soft fuzz-smoke

bench: build
	$(CMAKE) --build build -j $(JOBS) --target benchmarks
	@for b in build/bin/bench_*; do echo "== $$b"; $$b; done
	@if [ -x bench/compare.sh ]; then bench/compare.sh; fi

# Fuzz targets: a clang build of the targets alone (libFuzzer, ASan, UBSan).
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 5
build-fuzz:
	@test -f build-fuzz/CMakeCache.txt || CXX=clang++ $(CMAKE) -S . -B build-fuzz $(GEN) \
	  -DCMAKE_BUILD_TYPE=Release -DNV_FUZZ=ON -DBUILD_TESTING=OFF
	$(CMAKE) --build build-fuzz -j $(JOBS) --target fuzz_targets

fuzz: build-fuzz
	fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

fuzz-smoke: build-fuzz
	fuzz/run.sh build-fuzz $(FUZZ_SMOKE_SECONDS)

clean:
	rm -rf build build-train build-asan build-fuzz build-soft build-aarch64 build-native
