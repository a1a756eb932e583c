#!/usr/bin/env bash
# Builds the program and starts its window: the Linux build, or with "windows" the Windows
# build under Wine. Without a display it starts a virtual one (Xvfb) and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
which_build="${1:-linux}"
bash tools/setup.sh "$([ "$which_build" = windows ] && echo all || echo linux)"

if [ -z "${DISPLAY:-}" ]; then
  display=77
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  export DISPLAY=":$display"
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -noreset >/dev/null 2>&1 &
  for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  echo "No display: the window is shown on the virtual display $DISPLAY (Xvfb)."
fi

# Optimised builds of the program alone.
if [ "$which_build" = windows ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j"$(nproc)" --target brisel
  exec tools/wine-run.sh build/windows/app/brisel.exe
else
  cmake --preset linux-release >/dev/null
  cmake --build --preset linux-release -j"$(nproc)" --target brisel
  exec build/linux-release/app/brisel
fi
