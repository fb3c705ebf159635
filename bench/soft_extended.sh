#!/bin/sh
# The software extended model's cost: the list-directed REAL*8 read and write benchmarks of a
# build with -DNV_SOFT_EXTENDED=ON against the hardware build's, as ratios beside the target.
# Usage: bench/soft_extended.sh HARDWARE_BUILD SOFTWARE_BUILD
set -eu
hard=$1
soft=$2
target=3.0  # the software path's time / the hardware path's: at most
median() {  # program filter: the median real time in ns
  "$1" --benchmark_filter="$2" --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, '/_median"/ {print $3}'
}
status=0
for spec in bench_input:BM_ListReadReal8 bench_output:BM_Real8Item bench_output:BM_Real8Statement; do
  prog=${spec%%:*}
  name=${spec#*:}
  h=$(median "$hard/bin/$prog" "$name")
  s=$(median "$soft/bin/$prog" "$name")
  awk -v n="$name" -v h="$h" -v s="$s" -v t="$target" 'BEGIN {
    r = s / h; printf "%-20s hardware %7.1f ns  software %7.1f ns  ratio %.2f (target <= %.1f)%s\n",
      n, h, s, r, t, (r <= t ? "" : "  MISSED"); exit (r <= t ? 0 : 1) }' || status=1
done
exit $status
