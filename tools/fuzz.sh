#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) and runs each on its corpus, one after another.
#
#   tools/fuzz.sh [--seconds N | --runs N] [TARGET...]
#
# --seconds N  runs each target for N seconds (60 when nothing is given);
# --runs N     runs each target until it has tried N inputs.
# Without TARGET every target runs. The corpus that a run grows is kept in build/fuzz/corpus/
# and taken up again by the next run; the seeds in fuzz/corpus/ are read, never written. An
# input that crashes, leaks, runs over 10 seconds or fails a check is kept in
# build/fuzz/findings/ and makes the command fail; replay it with
#   build/fuzz/fuzz/TARGET_fuzz build/fuzz/findings/FILE
set -uo pipefail
cd "$(dirname "$0")/.."

limit=(-max_total_time=60)
case "${1:-}" in
  --seconds) limit=(-max_total_time="$2"); shift 2 ;;
  --runs) limit=(-runs="$2"); shift 2 ;;
esac

bash tools/setup.sh linux || exit 1
bash tools/build.sh fuzz || exit 1

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(sed -n 's/^brisel_fuzz_target(\([a-z_0-9]*\).*/\1/p' fuzz/CMakeLists.txt)
fi

export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
# The targets open no window; Qt must not look for a display.
export QT_QPA_PLATFORM=offscreen
mkdir -p build/fuzz/findings
status=0
for target in "${targets[@]}"; do
  program="build/fuzz/fuzz/${target}_fuzz"
  corpus="build/fuzz/corpus/$target"
  mkdir -p "$corpus"
  log="build/fuzz/$target.log"
  start=$(date +%s)
  "$program" "${limit[@]}" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/findings/$target-" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1
  result=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  seconds=$(($(date +%s) - start))
  if [ "$result" -eq 0 ]; then
    echo "fuzz $target: clean, ${runs:-?} inputs in ${seconds} s"
  else
    echo "fuzz $target: FAILED after ${runs:-?} inputs in ${seconds} s (exit $result); the end of $log:"
    grep -E -A1 'check failed|ERROR|SUMMARY|Test unit written|Slowest unit' "$log" | grep -v '^ *#[0-9]' | head -n 30
    status=1
  fi
done
exit $status
