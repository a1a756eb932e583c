#!/usr/bin/env bash
# Configures and builds one build of CMakePresets.json (linux, linux-asan, linux-release, windows
# bench or fuzz) under build/<name>. Extra arguments go to CMake's configure step (for example
# -DSERVICE_BASE_URL=https://host).
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:-}"
case "$name" in
  linux | linux-asan | linux-release | windows | bench | fuzz) shift ;;
  *) echo "usage: tools/build.sh linux|linux-asan|linux-release|windows|bench|fuzz [cmake options]" >&2; exit 2 ;;
esac
cmake --preset "$name" "$@" >/dev/null
cmake --build --preset "$name" -j"$(nproc)"
