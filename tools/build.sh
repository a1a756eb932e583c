#!/usr/bin/env bash
# Configures and builds one build: linux, linux-asan or windows, under build/<name>.
# Extra arguments go to CMake's configure step (for example -DSERVICE_BASE_URL=https://host).
set -euo pipefail
cd "$(dirname "$0")/.."
name="$1"
shift
case "$name" in
  linux) args=(-DCMAKE_BUILD_TYPE=Debug) ;;
  linux-asan) args=(-DCMAKE_BUILD_TYPE=Debug -DBRISEL_SANITIZE=ON) ;;
  windows) args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake) ;;
  *) echo "usage: tools/build.sh linux|linux-asan|windows [cmake options]" >&2; exit 2 ;;
esac
cmake -S . -B "build/$name" -G Ninja "${args[@]}" "$@" >/dev/null
cmake --build "build/$name" -j"$(nproc)"
