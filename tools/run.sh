#!/usr/bin/env bash
# Builds the program and starts its window: the Linux build, or with "windows" the Windows
# build under Wine. Without a display it starts a virtual one (Xvfb) and says so.
#
# The download service: when SERVICE_BASE_URL is set in the environment, the program is built
# against that service. Otherwise the demo service (tools/demo_service.py) is started on a free
# port of 127.0.0.1, the program is built against it, and the demo is stopped when the program
# ends. The service's address is fixed when the program is built, so these builds live in
# build/run-linux and build/run-windows, apart from the test builds.
set -euo pipefail
cd "$(dirname "$0")/.."
which_build="${1:-linux}"
case "$which_build" in
  linux | windows) ;;
  *) echo "usage: tools/run.sh [linux|windows]   (SERVICE_BASE_URL=https://host to use a real service)" >&2; exit 2 ;;
esac
bash tools/setup.sh "$([ "$which_build" = windows ] && echo all || echo linux)"
source tools/lib.sh

cleanup=()
trap 'for pid in "${cleanup[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT

if [ -z "${DISPLAY:-}" ]; then
  brisel_start_xvfb 77
  cleanup+=("$BRISEL_XVFB_PID")
  echo "No display: the window is shown on the virtual display $DISPLAY (Xvfb)."
fi

service="${SERVICE_BASE_URL:-}"
if [ -z "$service" ]; then
  address_file="$(mktemp)"
  python3 tools/demo_service.py --address-file "$address_file" >/dev/null &
  cleanup+=($!)
  for _ in $(seq 1 100); do [ -s "$address_file" ] && break; sleep 0.1; done
  service="$(cat "$address_file")"
  rm -f "$address_file"
  [ -n "$service" ] || { echo "The demo service did not start." >&2; exit 1; }
  echo "Demo service on $service (open $service/ to read about it). Paste a Baidu Wenku, Docin, Doc88 or"
  echo "Book118 document link, for example https://wenku.baidu.com/view/abc123.html, and click 下载."
else
  echo "Download service: $service"
fi

# Optimised builds of the program alone, in folders of their own (the address is built in).
if [ "$which_build" = windows ]; then
  cmake --preset run-windows "-DSERVICE_BASE_URL=$service" >/dev/null
  cmake --build build/run-windows -j"$(nproc)" --target brisel
  program=(tools/wine-run.sh build/run-windows/app/brisel.exe)
else
  cmake --preset run-linux "-DSERVICE_BASE_URL=$service" >/dev/null
  cmake --build build/run-linux -j"$(nproc)" --target brisel
  program=(build/run-linux/app/brisel)
fi
# Not exec: the demo service and the virtual display are stopped when the program ends.
status=0
"${program[@]}" || status=$?
exit "$status"
