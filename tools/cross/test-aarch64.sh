#!/bin/sh
# The aarch64 proof: installs the cross tools when missing, builds GoogleTest and the project for
# the target, runs the whole suite under qemu-aarch64, then compares pairtab's console and file
# bytes with the native build's on the benchmark's input.
# Usage: tools/cross/test-aarch64.sh JOBS [VALUES]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${1:-2}
values=${2:-100000}
build=$root/build-aarch64
native=$root/build-native
toolchain=$root/cmake/aarch64-linux-gnu.cmake
gen=""
command -v ninja >/dev/null 2>&1 && gen="-G Ninja"

"$root/tools/cross/install-aarch64.sh"

# GoogleTest from Debian's sources, built once for the target.
deps=$build/deps
if [ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ]; then
  # shellcheck disable=SC2086
  cmake -S /usr/src/googletest -B "$build/googletest" $gen -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=OFF >/dev/null
  cmake --build "$build/googletest" -j "$jobs" >/dev/null
  cmake --install "$build/googletest" >/dev/null
fi

if [ ! -f "$build/project/CMakeCache.txt" ]; then
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$build/project" $gen -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DNV_CROSS_PREFIX="$deps" >/dev/null
fi
cmake --build "$build/project" -j "$jobs"
ctest --test-dir "$build/project" --output-on-failure -j "$jobs" --timeout 600

# The same job natively and under emulation: every byte of the console and of the file.
if [ ! -f "$native/CMakeCache.txt" ]; then
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$native" $gen -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$native" -j "$jobs" --target pairtab gen_trial_input >/dev/null
run=$build/compare
rm -rf "$run" && mkdir -p "$run/native" "$run/aarch64"
"$native/bin/gen_trial_input" "$values" "$run/native/trial_in.dat"
cp "$run/native/trial_in.dat" "$run/aarch64/"
(cd "$run/native" && "$native/bin/pairtab" </dev/null >console.txt 2>&1) || true
(cd "$run/aarch64" && qemu-aarch64 -L /usr/aarch64-linux-gnu "$build/project/bin/pairtab" \
  </dev/null >console.txt 2>&1) || true
status=0
for f in console.txt trial_out.dat; do
  if cmp -s "$run/native/$f" "$run/aarch64/$f"; then
    echo "aarch64 pairtab, $values values: $f identical ($(wc -c <"$run/native/$f") bytes)"
  else
    echo "aarch64 pairtab, $values values: $f differs:"
    cmp "$run/native/$f" "$run/aarch64/$f" | head -3 || true
    status=1
  fi
done
exit $status
