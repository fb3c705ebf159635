#!/bin/sh
# The run-time as other projects use it. Installs this project into a prefix of its own, then:
# each installed header compiles alone; every example under examples/ (a folder with a
# CMakeLists.txt, building a program of the folder's name) builds against the prefix with
# nothing but find_package(nvrt), and so does the first through the pkg-config file; each runs
# in an empty directory and its console bytes, exit code and files must equal those in its
# expected/ folder (console.txt, exit_code when not 0, one file per file it writes). An
# installed program finds the installed error file. Last, a project that adds this one with
# add_subdirectory builds the first example with its own build type and flags.
# Usage: tests/install/run.sh WORK_DIR [JOBS]
set -u
src=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1" && work=$(cd "$1" && pwd)
jobs=${2:-2}
gen=
if command -v ninja >/dev/null 2>&1; then gen="-G Ninja"; fi
prefix="$work/prefix"
# Programs run without the error file on their PATH.
run_path=/usr/bin:/bin
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# step LOG COMMAND...: runs a build step, its output kept in LOG and shown when it fails.
step() {
  log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    cat "$log"
    echo "FAIL: $*"
    exit 1
  fi
}

# check_run NAME PROGRAM EXPECTED_DIR: runs PROGRAM in an empty directory and compares.
check_run() {
  name=$1
  program=$2
  expected=$3
  dir="$work/run/$(echo "$name" | tr -c 'a-zA-Z0-9_\n' '_')"
  before=$failures
  rm -rf "$dir" && mkdir -p "$dir/files"
  (cd "$dir/files" && PATH=$run_path "$program" </dev/null >"$dir/console" 2>"$dir/stderr")
  code=$?
  want=0
  if [ -f "$expected/exit_code" ]; then want=$(cat "$expected/exit_code"); fi
  [ "$code" = "$want" ] || fail "$name: exit code $code, expected $want"
  cmp -s "$dir/console" "$expected/console.txt" ||
    fail "$name: console bytes differ from $expected/console.txt:
$(od -c "$dir/console" | head -20)"
  [ -s "$dir/stderr" ] && fail "$name: wrote to standard error: $(head -5 "$dir/stderr")"
  produced=$(cd "$dir/files" && ls -A)
  wanted=$(cd "$expected" && ls -A | grep -v -x -e console.txt -e exit_code)
  [ "$produced" = "$wanted" ] || fail "$name: wrote files '$produced', expected '$wanted'"
  for f in $wanted; do
    [ -f "$dir/files/$f" ] || continue
    cmp -s "$dir/files/$f" "$expected/$f" ||
      fail "$name: $f differs from $expected/$f:
$(od -c "$dir/files/$f" | head -20)"
  done
  [ "$failures" = "$before" ] && echo "ok: $name"
}

# The error file's installed place is compiled into the run-time: the build is configured for
# the prefix it is installed into.
rm -rf "$prefix" "$work/run"
if { [ ! -f "$work/build/build.ninja" ] && [ ! -f "$work/build/Makefile" ]; } ||
  ! grep -qx "CMAKE_INSTALL_PREFIX:PATH=$prefix" "$work/build/CMakeCache.txt"; then
  step "$work/configure.log" cmake --fresh -S "$src" -B "$work/build" $gen \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
fi
step "$work/build.log" cmake --build "$work/build" -j "$jobs"
step "$work/install.log" cmake --install "$work/build"

libdir=$(dirname "$(find "$prefix" -name libnvrt.a | head -1)")
for f in bin/pairtab bin/nvfmt share/pairtab/norva.eer include/nvrt/nvrt.h \
  include/nvrt/nv_status.h include/nvrt/encoder.h; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for f in libnvrt.a libnvrt_entry.a libnvfmt_encoder.a cmake/nvrt/nvrtConfig.cmake \
  cmake/nvrt/nvrtConfigVersion.cmake pkgconfig/nvrt.pc; do
  [ -f "$libdir/$f" ] || fail "not installed: $libdir/$f"
done

# Each public header on its own, at the oldest standard its target asks for.
for h in nvrt.h:c++11 nv_status.h:c++11 encoder.h:c++17; do
  echo "#include \"${h%%:*}\"" | c++ -std="${h##*:}" -Wall -Wextra -Werror -fsyntax-only \
    -I"$prefix/include/nvrt" -x c++ - || fail "installed header ${h%%:*} does not compile alone"
done

first=
for dir in "$src"/examples/*/; do
  [ -f "$dir/CMakeLists.txt" ] || continue
  name=$(basename "$dir")
  [ -n "$first" ] || first=$name
  out="$work/examples/$name"
  rm -rf "$out"
  step "$work/example-$name.log" cmake -S "$dir" -B "$out" $gen -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix"
  step "$work/example-$name.log" cmake --build "$out" -j "$jobs"
  check_run "$name" "$out/$name" "$dir/expected"
done
[ -n "$first" ] || fail "no example with a CMakeLists.txt under examples/"

# The pkg-config file: the same program from a plain compiler command.
if [ -n "$first" ]; then
  dir="$src/examples/$first"
  export PKG_CONFIG_PATH="$libdir/pkgconfig"
  step "$work/pkg-config.log" sh -c "c++ -std=c++17 -O2 -o '$work/examples/$first-pc' \
    \$(pkg-config --cflags nvrt) '$dir'/*.cpp \$(pkg-config --libs nvrt)"
  check_run "$first (pkg-config)" "$work/examples/$first-pc" "$dir/expected"
fi

# The installed gfortran driver, where the bridge is built: a program of examples/bridge/
# through it, linked with the installed libraries.
if [ -x "$prefix/bin/nvgfortran" ]; then
  [ -f "$libdir/libnvgfortran_bridge.a" ] || fail "not installed: $libdir/libnvgfortran_bridge.a"
  mkdir -p "$work/examples"
  step "$work/nvgfortran.log" "$prefix/bin/nvgfortran" -o "$work/examples/bridge-tables" \
    "$src/examples/bridge/tables/tables.f90"
  check_run "tables (installed nvgfortran)" "$work/examples/bridge-tables" \
    "$src/examples/bridge/tables/expected"
fi

# A CMake project in Fortran with CMAKE_Fortran_COMPILER set to each installed driver.
for driver in nvgfortran nvflang; do
  [ -x "$prefix/bin/$driver" ] || continue
  out="$work/fortran-$driver"
  rm -rf "$out"
  step "$work/fortran-$driver.log" cmake -S "$src/tests/install/fortran_project" -B "$out" $gen \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_Fortran_COMPILER="$prefix/bin/$driver" -DNV_SOURCE_DIR="$src"
  step "$work/fortran-$driver.log" cmake --build "$out" -j "$jobs"
  check_run "tables (CMake project, $driver)" "$out/tables" "$src/examples/bridge/tables/expected"
done

# An installed program in an empty directory: trial_in.dat is created empty, and the end of
# file is reported with the text of the installed error file. Checked where the run-time
# searches its install directory (the marker: its source uses NV_INSTALL_DATADIR).
if grep -q NV_INSTALL_DATADIR "$src"/runtime/errors/*.cpp; then
  dir="$work/run/installed-pairtab" && rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && PATH=$run_path "$prefix/bin/pairtab" </dev/null >"$dir/console" 2>&1)
  code=$?
  [ "$code" = 4 ] || fail "installed pairtab: exit code $code, expected 4"
  # The report opens with the text of message 93 (its first words: a long text is broken).
  text=$(sed -n 's/^93 .*"\(.*\)"$/\1/p' "$src/errors/norva.eer.txt" | cut -c1-20)
  if [ -z "$text" ] || [ "$(head -c ${#text} "$dir/console")" != "$text" ]; then
    fail "installed pairtab did not find its error file: $(head -c 300 "$dir/console")"
  fi
  echo "checked: installed pairtab finds its error file"
else
  echo "skipped: the run-time does not search its install directory for the error file"
fi

# As a subdirectory: the consumer's build type and flags reach its code and the run-time;
# the run-time's own flags stay on its targets, and only what the trace-back needs of the
# program's code reaches the program.
out="$work/consumer"
rm -rf "$out"
step "$work/consumer.log" cmake -S "$src/tests/install/consumer" -B "$out" $gen \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNV_SOURCE_DIR="$src"
step "$work/consumer.log" cmake --build "$out" -j "$jobs"
check_run "subdirectory" "$out/report" "$src/examples/$first/expected"
program=$(grep '"command".*examples/report/main.cpp' "$out/compile_commands.json")
runtime=$(grep '"command".*runtime/storage/heap.cpp' "$out/compile_commands.json")
for want in "-O2 -g -DNDEBUG" -fno-omit-frame-pointer -fno-optimize-sibling-calls; do
  case "$program" in *" $want "*) ;; *) fail "the program is compiled without $want" ;; esac
done
for unwanted in -Wall -ffp-contract=off; do
  case "$program" in *" $unwanted "*) fail "the program is compiled with $unwanted" ;; esac
done
for want in "-O2 -g -DNDEBUG" -ffp-contract=off -fno-fast-math -fno-omit-frame-pointer; do
  case "$runtime" in *" $want "*) ;; *) fail "the run-time is compiled without $want" ;; esac
done
[ -e "$out/pairtab/tests" ] && fail "a subdirectory build configures the test suites"
[ -e "$out/pairtab/bin/pairtab" ] && fail "a subdirectory build builds pairtab"
[ -f "$out/pairtab/bin/norva.eer" ] || fail "a subdirectory build does not build the error file"
echo "checked: the flags of a subdirectory build"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "the installed run-time works"
