#!/bin/sh
# Runs every fuzz target of a fuzz build for a number of seconds, side by side; fails on any
# finding.
# Usage: fuzz/run.sh BUILD_DIR SECONDS
# Each target grows its working corpus in BUILD_DIR/fuzz-corpus/<target>, starting from the
# seeds and saved findings in fuzz/; a finding is written to BUILD_DIR/fuzz-findings/.
set -u
# Absolute paths: the targets work inside a scratch directory of their own.
build=$(cd "$1" && pwd)
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
targets="list_input format_io error_file decimal_input extended namelist_input"
status=0
# libFuzzer may end without the exit hooks that remove a target's scratch directory.
scratch="$build/fuzz-tmp"
rm -rf "$scratch" && mkdir -p "$scratch"
echo "== fuzzing $targets: ${seconds}s"
pids=""
for target in $targets; do
  corpus="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  mkdir -p "$corpus" "$findings" "$scratch/$target"
  TMPDIR="$scratch/$target" "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=4096 \
    -print_final_stats=0 -artifact_prefix="$findings/" \
    "$corpus" "$here/corpus/$target" "$here/regressions/$target" \
    >"$build/fuzz-$target.log" 2>&1 &
  pids="$pids $!"
done
# The results in the targets' order, each as its run ended.
set -- $pids
for target in $targets; do
  if ! wait "$1"; then
    echo "fuzz_$target found a failure (log: $build/fuzz-$target.log," \
      "input in $build/fuzz-findings/$target/):"
    grep -E 'fuzz check failed|ERROR:|runtime error|SUMMARY' "$build/fuzz-$target.log" | head -5
    status=1
  else
    echo "fuzz_$target: $(tail -1 "$build/fuzz-$target.log")"
  fi
  shift
done
rm -rf "$scratch"
exit $status
