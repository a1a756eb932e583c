#!/usr/bin/env bash
# Builds both builds and runs every test: the Linux suites natively and again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the Windows suites under Wine with the
# Chinese locale (ANSI code page 936), then the release artefacts of a demo release
# (tools/release_test.sh), then every fuzz target for a minute on its seeds.
# Window tests draw on a virtual display (Xvfb).
set -uo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh release || exit 1
source tools/lib.sh

export WINEPREFIX="${WINEPREFIX:-${HOME:-/root}/.wine-brisel}"
brisel_start_xvfb 99
trap 'kill $BRISEL_XVFB_PID 2>/dev/null; wineserver -k 2>/dev/null' EXIT

# A new Wine prefix takes a while to set up; do it once before any suite is timed.
(brisel_wine_environment && wineboot -i >/dev/null 2>&1) || true

passed=0
failed=0
status=0
for build in linux linux-asan windows; do
  echo "=== $build: build"
  if ! bash tools/build.sh "$build"; then
    echo "=== $build: build failed"
    status=1
    continue
  fi
  echo "=== $build: tests"
  log="build/$build/ctest.log"
  ctest --preset "$build" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  summary=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [[ "$summary" =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  else
    status=1
  fi
done

echo "=== release artefacts"
log="build/release-test.log"
bash tools/release_test.sh 2>&1 | tee "$log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
summary=$(tail -n 1 "$log")
if [[ "$summary" =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
  passed=$((passed + BASH_REMATCH[1]))
  failed=$((failed + BASH_REMATCH[2]))
else
  status=1
fi

echo "=== fuzz targets, a minute each"
bash tools/fuzz.sh --seconds "${FUZZ_SECONDS:-60}" || status=1

echo "Total: $passed passed, $failed failed"
exit $status
