#!/usr/bin/env bash
# End-to-end comparison of build/bin/pairtab with the same program built by gfortran (and
# flang where Debian's flang-19 is installed) and with a C program near the practical floor.
# Runs alternate within one run; reports median, min and max wall times and their ratios,
# peak resident memory, and user-space instructions per value (callgrind).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BIN=$ROOT/build/bin
WORK=$ROOT/build/bench
ROUNDS=${ROUNDS:-7}
SIZES=${SIZES:-"100000 1000000"}
mkdir -p "$WORK"

need_pkg() {  # command or file, Debian package
  if [ -e "$1" ] || command -v "$1" >/dev/null 2>&1; then return 0; fi
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "installing $2 ..." >&2
    (apt-get install -y -qq "$2" >/dev/null 2>&1 || { apt-get update -qq >/dev/null 2>&1 && apt-get install -y -qq "$2" >/dev/null 2>&1; }) || true
  fi
  if [ -e "$1" ] || command -v "$1" >/dev/null 2>&1; then return 0; fi
  echo "missing: $2 (for $1)" >&2
  return 1
}

[ -x "$BIN/pairtab" ] || { echo "build/bin/pairtab is missing: run make bench" >&2; exit 1; }
[ -x "$BIN/gen_trial_input" ] || { echo "build/bin/gen_trial_input is missing: run make bench" >&2; exit 1; }
need_pkg /usr/bin/time time

PROGRAMS=("pairtab:$BIN/pairtab")
if need_pkg gfortran gfortran; then
  gfortran -O2 -o "$WORK/pairtab_gfortran" app/pairtab.f90
  PROGRAMS+=("gfortran:$WORK/pairtab_gfortran")
fi
if command -v flang-new-19 >/dev/null 2>&1; then
  flang-new-19 -O2 -o "$WORK/pairtab_flang" app/pairtab.f90 && PROGRAMS+=("flang:$WORK/pairtab_flang")
else
  echo "flang-new-19 not installed: no flang build (apt-get install flang-19 to add it)" >&2
fi
if need_pkg /usr/include/fast_float/fast_float.h libfast-float-dev &&
   need_pkg /usr/include/double-conversion/double-conversion.h libdouble-conversion-dev; then
  g++ -O2 -std=c++20 -o "$WORK/floor" bench/tools/floor.cpp -ldouble-conversion
  PROGRAMS+=("floor:$WORK/floor")
fi

now_ns() { date +%s%N; }

# run NAME PROGRAM DIR STDOUT -> wall nanoseconds
time_one() {
  local prog=$1 dir=$2 out=$3 t0 t1
  rm -f "$dir/trial_out.dat"
  t0=$(now_ns)
  (cd "$dir" && "$prog" </dev/null >"$out" 2>/dev/null) || true
  t1=$(now_ns)
  echo $((t1 - t0))
}

stats() {  # numbers on stdin -> "median min max" in milliseconds
  sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2;
    printf "%.1f %.1f %.1f\n", m/1e6, a[1]/1e6, a[NR]/1e6}'
}

for n in $SIZES; do
  dir=$WORK/n$n
  mkdir -p "$dir"
  "$BIN/gen_trial_input" "$n" "$dir/trial_in.dat"
  cp "$BIN/norva.eer" "$dir/" 2>/dev/null || true
  for sink in file null; do
    declare -A samples=()
    for ((r = 0; r < ROUNDS; r++)); do
      for entry in "${PROGRAMS[@]}"; do
        name=${entry%%:*}; prog=${entry#*:}
        if [ $sink = file ]; then target=$dir/stdout.$name; else target=/dev/null; fi
        samples[$name]+="$(time_one "$prog" "$dir" "$target") "
      done
    done
    echo "== N=$n, stdout to $sink ($ROUNDS alternating rounds; ms: median min max)"
    base=""
    for entry in "${PROGRAMS[@]}"; do
      name=${entry%%:*}
      read -r med min max < <(tr ' ' '\n' <<<"${samples[$name]}" | grep . | stats)
      [ "$name" = pairtab ] && base=$med
      ratio=$(awk -v a="$med" -v b="$base" 'BEGIN{printf "%.2f", a/b}')
      printf "  %-9s %9s %9s %9s   %sx pairtab's time\n" "$name" "$med" "$min" "$max" "$ratio"
    done
    unset samples
  done
  echo "== N=$n, peak resident memory"
  for entry in "${PROGRAMS[@]}"; do
    name=${entry%%:*}; prog=${entry#*:}
    kb=$( (cd "$dir" && /usr/bin/time -f "%M" "$prog" </dev/null >/dev/null 2>"$dir/time.$name") ; tail -1 "$dir/time.$name")
    awk -v kb="$kb" -v n="$n" -v name="$name" 'BEGIN{printf "  %-9s %8d KiB  (%.1f bytes per value beyond 4 MiB)\n", name, kb, (kb*1024-4194304)/n}'
  done
done

if command -v valgrind >/dev/null 2>&1; then
  n=100000
  dir=$WORK/n$n
  mkdir -p "$dir"
  [ -f "$dir/trial_in.dat" ] || "$BIN/gen_trial_input" "$n" "$dir/trial_in.dat"
  cp "$BIN/norva.eer" "$dir/" 2>/dev/null || true
  echo "== N=$n, user-space instructions per value (callgrind)"
  for entry in "${PROGRAMS[@]}"; do
    name=${entry%%:*}; prog=${entry#*:}
    [ "$name" = flang ] && continue
    ir=$( (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$prog" </dev/null >/dev/null 2>"$dir/cg.$name") ;
          grep -o 'Collected : [0-9]*' "$dir/cg.$name" | grep -o '[0-9]*$')
    awk -v ir="$ir" -v n="$n" -v name="$name" 'BEGIN{printf "  %-9s %12d instructions, %7.0f per value\n", name, ir, ir/n}'
  done
else
  echo "valgrind missing: no instruction counts" >&2
fi
