#!/bin/sh
# The aarch64 proof: installs the cross tools when missing, builds GoogleTest and the project for
# the target, runs the whole suite under qemu-aarch64, then compares pairtab's console and file
# bytes with the native build's on the benchmark's input and on values next to every power of ten.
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
status=0
compare() {  # name: runs both builds on $build/compare/name/trial_in.dat
  run=$build/compare/$1
  mkdir -p "$run/native" "$run/aarch64"
  cp "$run/trial_in.dat" "$run/native/"
  cp "$run/trial_in.dat" "$run/aarch64/"
  (cd "$run/native" && "$native/bin/pairtab" </dev/null >console.txt 2>&1) || true
  (cd "$run/aarch64" && qemu-aarch64 -L /usr/aarch64-linux-gnu "$build/project/bin/pairtab" \
    </dev/null >console.txt 2>&1) || true
  for f in console.txt trial_out.dat; do
    if cmp -s "$run/native/$f" "$run/aarch64/$f"; then
      echo "aarch64 pairtab, $1: $f identical ($(wc -c <"$run/native/$f") bytes)"
    else
      echo "aarch64 pairtab, $1: $f differs:"
      cmp "$run/native/$f" "$run/aarch64/$f" | head -3 || true
      status=1
    fi
  done
}
rm -rf "$build/compare" && mkdir -p "$build/compare/benchmark" "$build/compare/edges"
"$native/bin/gen_trial_input" "$values" "$build/compare/benchmark/trial_in.dat"
compare benchmark
# Values next to every power of ten, where the estimate's exact comparisons and the logarithm
# decide, and at the ends of the double range.
awk 'BEGIN {
  n = split("1 9.999999999999999 9.9999999999999995 1.0000000000000002 1.00002302585093 " \
            "1.0000230258509299 1.00002302585 2.2250738585072014 4.9406564584124654", m, " ")
  printf "%d\r\n", n * 632 + 3
  for (k = -323; k <= 308; k++) for (i = 1; i <= n; i++) printf "%sE%d\r\n", m[i], k
  printf "0\r\n1.7976931348623157E308\r\n123456789012345678901234567890\r\n"
}' >"$build/compare/edges/trial_in.dat"
compare edges
exit $status
