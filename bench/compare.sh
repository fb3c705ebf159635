#!/usr/bin/env bash
# End-to-end comparison of build/bin/pairtab with the same program built by gfortran (and
# flang where Debian's flang-19 is installed), through each bridge (nvgfortran, nvflang), with
# a C program near the practical floor, and with the bare system calls of the job (console
# and file in 8 KiB windows, as pairtab writes them when standard output is not a terminal).
# Runs alternate within one run; prints one table per sink: median, min and max wall times
# and each row's speed as a ratio to gfortran's (gfortran's time / the row's: above 1 is
# faster), then peak resident memory and user-space instructions per value (callgrind) with
# the same ratio, each target beside its figure.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BIN=$ROOT/build/bin
WORK=$ROOT/build/bench
ROUNDS=${ROUNDS:-7}
SIZES=${SIZES:-"100000 1000000"}
mkdir -p "$WORK"

# Targets.
T_FILE_VS_GFORTRAN=4.0   # gfortran's time / pairtab's, stdout to a regular file: at least
T_NULL_VS_GFORTRAN=3.5   # the same, stdout to /dev/null: at least
T_VS_FLOOR=1.3           # pairtab's time / the floor program's: at most
T_RSS_PER_VALUE=16       # bytes per value beyond 4 MiB: at most
T_INSTR_PER_VALUE=3904   # user-space instructions per value, N = 10^5: at most
T_BRIDGE_VS_PAIRTAB=1.15 # pairtab.f90 through nvgfortran / build/bin/pairtab: at most
T_NVFLANG_VS_PAIRTAB=1.15 # pairtab.f90 through nvflang / build/bin/pairtab: at most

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

# The helpers are outside the default build: build them when they are missing.
if [ ! -x "$BIN/gen_trial_input" ] || [ ! -x "$BIN/bare_writes" ]; then
  cmake --build build --target benchmarks >/dev/null
fi
[ -x "$BIN/pairtab" ] || { echo "build/bin/pairtab is missing: run make bench" >&2; exit 1; }
[ -x "$BIN/gen_trial_input" ] || { echo "build/bin/gen_trial_input is missing: run make bench" >&2; exit 1; }
need_pkg /usr/bin/time time

PROGRAMS=("pairtab:$BIN/pairtab")
if need_pkg gfortran gfortran; then
  gfortran -O2 -o "$WORK/pairtab_gfortran" app/pairtab.f90
  PROGRAMS+=("gfortran:$WORK/pairtab_gfortran")
fi
# The same source through the gfortran bridge, with the legacy's subscript checks; -flto
# optimises the run-time with the program, as pairtab's own build does.
if [ -x "$BIN/nvgfortran" ]; then
  "$BIN/nvgfortran" -O2 -flto -fcheck=bounds -o "$WORK/pairtab_bridge" app/pairtab.f90 &&
    PROGRAMS+=("nvgfortran:$WORK/pairtab_bridge")
fi
# The same source through the flang bridge.
if [ -x "$BIN/nvflang" ]; then
  "$BIN/nvflang" -O2 -flto -o "$WORK/pairtab_nvflang" app/pairtab.f90 &&
    PROGRAMS+=("nvflang:$WORK/pairtab_nvflang")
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
[ -x "$BIN/bare_writes" ] && PROGRAMS+=("writes:$BIN/bare_writes")

now_ns() { date +%s%N; }

# time_one PROGRAM DIR STDOUT -> wall nanoseconds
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

# ratio_to_gfortran GFORTRAN ROW -> "N.NNx" (gfortran's figure / the row's), "-" without one
ratio_to_gfortran() {
  if [ -z "$1" ] || [ -z "$2" ]; then echo "-"; return; fi
  awk -v a="$1" -v b="$2" 'BEGIN{if (b > 0) printf "%.2fx", a/b; else print "-"}'
}

# verdict VALUE TARGET at-least|at-most -> "ok" or "MISSED"
verdict() {
  awk -v v="$1" -v t="$2" -v how="$3" 'BEGIN{
    ok = (how == "at-least") ? (v >= t) : (v <= t); print ok ? "ok" : "MISSED"}'
}

echo "programs: pairtab; gfortran, the same source by gfortran -O2; nvgfortran, the same source by"
echo "nvgfortran -O2 -flto -fcheck=bounds on this run-time; nvflang, the same by nvflang -O2 -flto; flang, by"
echo "flang-new-19 -O2; floor, fast_float and double-conversion with the same write pattern; writes, the"
echo "bare system calls alone. 'x gfortran': gfortran's figure / the row's (above 1: faster, leaner)."
for n in $SIZES; do
  dir=$WORK/n$n
  mkdir -p "$dir"
  "$BIN/gen_trial_input" "$n" "$dir/trial_in.dat"
  cp "$BIN/norva.eer" "$dir/" 2>/dev/null || true
  sinks="file null"
  # A regular file on tmpfs as well, for information: it shows what the file system's write
  # path costs; the file target is judged on the build tree's own file system.
  if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
    sinks="file shm null"
  fi
  for sink in $sinks; do
    declare -A samples=()
    declare -A medians=()
    for ((r = 0; r < ROUNDS; r++)); do
      for entry in "${PROGRAMS[@]}"; do
        name=${entry%%:*}; prog=${entry#*:}
        case $sink in
          file) target=$dir/stdout.$name ;;
          shm) target=/dev/shm/pairtab-bench.$$.$name ;;
          *) target=/dev/null ;;
        esac
        samples[$name]+="$(time_one "$prog" "$dir" "$target") "
      done
    done
    rm -f /dev/shm/pairtab-bench.$$.*
    case $sink in
      file) where="a file in $dir" ;;
      shm) where="a file on tmpfs (/dev/shm), for information" ;;
      *) where=/dev/null ;;
    esac
    echo "== N=$n, stdout to $where ($ROUNDS alternating rounds, wall ms)"
    printf "  %-11s %9s %9s %9s  %10s\n" program median min max "x gfortran"
    declare -A rows=()
    for entry in "${PROGRAMS[@]}"; do
      name=${entry%%:*}
      rows[$name]=$(tr ' ' '\n' <<<"${samples[$name]}" | grep . | stats)
      medians[$name]=${rows[$name]%% *}
    done
    # The ratio needs gfortran's median: the rows are printed once all are known.
    for entry in "${PROGRAMS[@]}"; do
      name=${entry%%:*}
      read -r med min max <<<"${rows[$name]}"
      ratio=$(ratio_to_gfortran "${medians[gfortran]:-}" "$med")
      printf "  %-11s %9s %9s %9s  %10s\n" "$name" "$med" "$min" "$max" "$ratio"
    done
    base=${medians[pairtab]}
    if [ $sink = null ]; then want=$T_NULL_VS_GFORTRAN; else want=$T_FILE_VS_GFORTRAN; fi
    if [ -n "${medians[gfortran]:-}" ]; then
      r=$(awk -v a="${medians[gfortran]}" -v b="$base" 'BEGIN{printf "%.2f", a/b}')
      if [ $sink = shm ]; then
        printf "  gfortran / pairtab  %6sx   (no target on tmpfs)\n" "$r"
      else
        printf "  gfortran / pairtab  %6sx   target >= %sx   %s\n" "$r" "$want" "$(verdict "$r" "$want" at-least)"
      fi
    fi
    if [ -n "${medians[nvgfortran]:-}" ]; then
      r=$(awk -v a="${medians[nvgfortran]}" -v b="$base" 'BEGIN{printf "%.2f", a/b}')
      printf "  nvgfortran / pairtab %5sx   target <= %sx   %s\n" "$r" "$T_BRIDGE_VS_PAIRTAB" "$(verdict "$r" "$T_BRIDGE_VS_PAIRTAB" at-most)"
    fi
    if [ -n "${medians[nvflang]:-}" ]; then
      r=$(awk -v a="${medians[nvflang]}" -v b="$base" 'BEGIN{printf "%.2f", a/b}')
      printf "  nvflang / pairtab   %6sx   target <= %sx   %s\n" "$r" "$T_NVFLANG_VS_PAIRTAB" "$(verdict "$r" "$T_NVFLANG_VS_PAIRTAB" at-most)"
    fi
    if [ -n "${medians[floor]:-}" ] && [ $sink != shm ]; then
      r=$(awk -v a="$base" -v b="${medians[floor]}" 'BEGIN{printf "%.2f", a/b}')
      printf "  pairtab / floor     %6sx   target <= %sx   %s\n" "$r" "$T_VS_FLOOR" "$(verdict "$r" "$T_VS_FLOOR" at-most)"
    fi
    if [ -n "${medians[writes]:-}" ] && [ -n "${medians[gfortran]:-}" ]; then
      # The fastest pairtab the write rule allows is the bare calls' time.
      r=$(awk -v a="${medians[gfortran]}" -v b="${medians[writes]}" 'BEGIN{printf "%.2f", a/b}')
      printf "  gfortran / writes   %6sx   (the ratio with no conversion work at all)\n" "$r"
    fi
    unset samples medians rows
  done
  echo "== N=$n, peak resident memory (target <= $T_RSS_PER_VALUE bytes per value beyond 4 MiB)"
  for entry in "${PROGRAMS[@]}"; do
    name=${entry%%:*}; prog=${entry#*:}
    kb=$( (cd "$dir" && /usr/bin/time -f "%M" "$prog" </dev/null >/dev/null 2>"$dir/time.$name") ; tail -1 "$dir/time.$name")
    per=$(awk -v kb="$kb" -v n="$n" 'BEGIN{printf "%.1f", (kb*1024-4194304)/n}')
    mark=""
    [ "$name" = pairtab ] && mark=$(verdict "$per" "$T_RSS_PER_VALUE" at-most)
    printf "  %-11s %8d KiB  %6s bytes per value beyond 4 MiB  %s\n" "$name" "$kb" "$per" "$mark"
  done
done

if command -v valgrind >/dev/null 2>&1; then
  n=100000
  dir=$WORK/n$n
  mkdir -p "$dir"
  [ -f "$dir/trial_in.dat" ] || "$BIN/gen_trial_input" "$n" "$dir/trial_in.dat"
  cp "$BIN/norva.eer" "$dir/" 2>/dev/null || true
  echo "== N=$n, user-space instructions per value (callgrind, whole job; target <= $T_INSTR_PER_VALUE)"
  printf "  %-11s %16s %10s  %10s\n" program instructions "per value" "x gfortran"
  declare -A counts=()
  for entry in "${PROGRAMS[@]}"; do
    name=${entry%%:*}; prog=${entry#*:}
    [ "$name" = flang ] && continue
    ir=$( (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$prog" </dev/null >/dev/null 2>"$dir/cg.$name") ;
          grep -o 'Collected : [0-9]*' "$dir/cg.$name" | grep -o '[0-9]*$')
    counts[$name]=$ir
  done
  for entry in "${PROGRAMS[@]}"; do
    name=${entry%%:*}
    [ -n "${counts[$name]:-}" ] || continue
    ir=${counts[$name]}
    per=$(awk -v ir="$ir" -v n="$n" 'BEGIN{printf "%.0f", ir/n}')
    mark=""
    [ "$name" = pairtab ] && mark=$(verdict "$per" "$T_INSTR_PER_VALUE" at-most)
    ratio=$(ratio_to_gfortran "${counts[gfortran]:-}" "$ir")
    # Counts pass 2^31: printed as floating point, which awk's %d would cut at 2147483647.
    printf "  %-11s %16s %10s  %10s  %s\n" "$name" "$(awk -v ir="$ir" 'BEGIN{printf "%.0f", ir}')" "$per" "$ratio" "$mark"
  done
  unset counts
else
  echo "valgrind missing: no instruction counts" >&2
fi
