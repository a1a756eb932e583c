#!/usr/bin/env bash
# Configures and builds one build of CMakePresets.json (linux, linux-asan, linux-release, windows,
# bench, fuzz, and the run and release builds) under build/<name>. Extra arguments go to CMake's configure step (for example
# -DSERVICE_BASE_URL=https://host).
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:-}"
case "$name" in
  linux | linux-asan | linux-release | windows | bench | fuzz | run-linux | run-windows | release-linux | release-windows) shift ;;
  *) echo "usage: tools/build.sh linux|linux-asan|linux-release|windows|bench|fuzz|run-linux|run-windows|release-linux|release-windows [cmake options]" >&2; exit 2 ;;
esac
cmake --preset "$name" "$@" >/dev/null
cmake --build --preset "$name" -j"$(nproc)"
