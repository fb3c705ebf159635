# The two everyday commands: `make run` and `make test`.
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
GEN   := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: deps all train build run test test-release test-asan build-asan bench fuzz fuzz-smoke build-fuzz clean

all: build

# Compilers the bridges need, installed from the system's packages where missing.
deps:
	@bash bridge/flang/install-deps.sh

# The release build optimises the run-time with a profile of the program's own job: the
# instrumented build in build-train/ runs pairtab once on a generated input (another seed than
# the benchmark's), again whenever that build changed.
PROFILE_DIR  := $(CURDIR)/build-train/profile
TRAIN_VALUES ?= 20000
TRAIN_SEED   ?= 0x7261696E

train: deps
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

build-asan: deps
	@test -f build-asan/CMakeCache.txt || $(CMAKE) -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DNV_SANITIZE=ON
	$(CMAKE) --build build-asan -j $(JOBS)

test-release: build
	ctest --test-dir build --output-on-failure -j $(JOBS) --timeout 120

test-asan: build-asan
	ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS) --timeout 300

# The whole suite, optimised and then under AddressSanitizer and UndefinedBehaviorSanitizer,
# then a few seconds of each fuzz target.
test: test-release test-asan fuzz-smoke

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
	rm -rf build build-train build-asan build-fuzz
