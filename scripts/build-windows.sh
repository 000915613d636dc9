#!/usr/bin/env bash
# Cross-builds the Windows product against Qt for Windows (built once by scripts/windows-qt, then
# reused from its cache): pickora.exe, pickora_engine.dll, data/app.dll, the deployed folder with
# Qt and mingw's runtime, its zip and the installer. The data generators come from the native
# build, which must exist.
#   scripts/build-windows.sh [build folder [native build folder]]   (build-windows-qt, build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows-qt}
native=${2:-$root/build}
[[ -x $native/tools/gen_emoji_table ]] || {
  echo "build-windows: build the native tools first (scripts/build.sh $native)" >&2
  exit 1
}
qt=$("$root/scripts/windows-qt/build-qt.sh")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$qt/mingw-w64-qt.toolchain.cmake" -DCMAKE_PREFIX_PATH="$qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DPICKORA_HOST_TOOLS_DIR="$native/tools" >/dev/null
cmake --build "$build" -j "$(nproc)"
