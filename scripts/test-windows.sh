#!/usr/bin/env bash
# The Windows product under Wine, on a Wine prefix inside the build folder and a display of its
# own. First the Win32 runner and the Windows cores of the plug-ins, cross-built with mingw-w64
# against a stub engine (no Qt needed); then the real product, cross-built against Qt for Windows
# (scripts/build-windows.sh, which needs the native build's tools in build/), through the journeys
# of tests/windows_bundle from its deployed folder and its installer.
#   scripts/test-windows.sh [build folder [ctest options]]     (default: build-windows)
# e.g. scripts/test-windows.sh build-windows -V -R system
# PICKORA_WINDOWS_PRODUCT=0 leaves the real product out; the ctest options apply to both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)
product_build=$build-qt

cmake -S "$root/cross-windows" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cross-windows/toolchain-mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j 2
if [[ ${PICKORA_WINDOWS_PRODUCT:-1} != 0 ]]; then
  product_started=$SECONDS
  "$root/scripts/build-windows.sh" "$product_build" "$root/build"
  echo "test-windows: the product built in $((SECONDS - product_started)) s"
fi

export WINEPREFIX="$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko prompts: nothing here needs .NET or an HTML engine.
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=
openbox_pid=
cleanup() {
  # wineserver first: Wine's processes need the display to end cleanly.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  for pid in $openbox_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT
# A Wine left running on this prefix from an earlier run would keep its own display.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

display_file="$build/display"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $display_file ]] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$display_file")"
# Wine waits for a window manager whenever it maps a window; without one each showing costs 2 s.
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "test-windows: making the Wine prefix"
  wineboot --init >/dev/null 2>&1
fi
wineserver -p || true
wineboot >/dev/null 2>&1 || true # the desktop process, ready before the first test

# The tests share the display, the clipboard and the registry: one at a time.
ctest --test-dir "$build" --output-on-failure -j 1 "${@:2}"
if [[ ${PICKORA_WINDOWS_PRODUCT:-1} != 0 ]]; then
  ctest --test-dir "$product_build" --output-on-failure -j 1 "${@:2}"
fi
