#!/usr/bin/env bash
# Cross-builds the smoke program against the Windows Qt prefix of build-qt.sh, puts the DLLs it
# needs beside it and runs it under Wine on a display of its own: a window must come up on the
# "windows" platform, draw text that needs font fallback, and own the clipboard with our text.
#   scripts/windows-qt/smoke/run-smoke.sh [build folder]      (default /tmp/pickora-qt-smoke)
set -Eeuo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
die() {
  echo "smoke: FAIL: $*" >&2
  exit 1
}

prefix=${PICKORA_QT_PREFIX:-$("$here/../build-qt.sh" --print-prefix)}
[[ -f $prefix/.complete ]] || die "$prefix is not a complete Qt build; run scripts/windows-qt/build-qt.sh"
build=${1:-/tmp/pickora-qt-smoke}
mkdir -p "$build"
build=$(cd "$build" && pwd)

# A build folder of another prefix starts afresh: its CMake files name that prefix's toolchain.
toolchain=$prefix/mingw-w64-qt.toolchain.cmake
if [[ -f $build/CMakeCache.txt ]] && ! grep -qx "CMAKE_TOOLCHAIN_FILE:[A-Z]*=$toolchain" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# The mingw toolchain file inside the prefix makes the prefix a find root: CMAKE_PREFIX_PATH is enough.
nice -n 19 cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
nice -n 19 cmake --build "$build"

# What a bundle needs: the Qt DLLs, the platform and style plug-ins, the compiler's runtime.
app=$build/app
rm -rf "$app"
mkdir -p "$app/platforms" "$app/styles"
cp "$build/qt_smoke.exe" "$app/"
cp "$prefix"/bin/Qt6{Core,Gui,Widgets}.dll "$app/"
cp "$prefix/plugins/platforms/qwindows.dll" "$app/platforms/"
cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$app/styles/"
cp /usr/lib/gcc/x86_64-w64-mingw32/12-posix/{libstdc++-6.dll,libgcc_s_seh-1.dll} /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$app/"
x86_64-w64-mingw32-strip --strip-unneeded "$app"/lib*.dll

export WINEPREFIX="$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko prompts: nothing here needs .NET or an HTML engine.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine passes no QT_* variable to the program; the WINE prefix is stripped on the way in.
export WINEQT_QPA_PLATFORM=windows
# Command-line text reaches the program through the Unix locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

xvfb_pid=
openbox_pid=
smoke_pid=
cleanup() {
  [[ -z $smoke_pid ]] || kill "$smoke_pid" 2>/dev/null || true
  # wineserver first: Wine's processes need the display to end cleanly.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  for pid in $openbox_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

display_file="$build/display"
rm -f "$display_file"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $display_file ]] && break; sleep 0.05; done
[[ -s $display_file ]] || die "Xvfb did not start"
DISPLAY=":$(head -1 "$display_file")"
export DISPLAY
# Wine waits for a window manager whenever it maps a window; without one each showing costs 2 s.
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "smoke: making the Wine prefix"
  wineboot --init >/dev/null 2>&1
  # A crash must end the program, not wait on a dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
fi
wineserver -p || true
wineboot >/dev/null 2>&1 || true

clip="Pickora clipboard ツ 😀 $$"
out=$build/smoke.out
start=$(date +%s.%N)
(cd "$app" && exec wine qt_smoke.exe "$clip" 4000) >"$out" 2>"$build/smoke.err" &
smoke_pid=$!
for _ in $(seq 600); do
  grep -q '^ready' "$out" 2>/dev/null && break
  kill -0 "$smoke_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q '^ready' "$out" || { cat "$out" "$build/smoke.err" >&2; die "the program ended or hung before it was ready"; }
ready=$(date +%s.%N)
# Read while the program runs: Wine empties the clipboard when it exits.
got=$(timeout 10 xclip -o -selection clipboard 2>/dev/null || true)
if command -v import >/dev/null; then
  import -display "$DISPLAY" -window root "$build/screen.png" 2>/dev/null || true
fi
status=0
wait "$smoke_pid" || status=$?
smoke_pid=

sed 's/\r$//' "$out"
printf 'smoke: ready %.1f s after start; clipboard from X: %s\n' "$(awk -v a="$start" -v b="$ready" 'BEGIN { print b - a }')" "$got"
[[ -f $build/screen.png ]] && echo "smoke: screenshot $build/screen.png"
((status == 0)) || die "the program exited with status $status"
grep -q '^platform=windows' "$out" || die "not on the windows platform"
grep -qE '^label=.* inked=[1-9]' "$out" || die "the label drew nothing"
[[ $(grep '^clipboard-readback=' "$out" | sed 's/\r$//; s/^clipboard-readback=//') == "$clip" ]] ||
  die "the program read back other text from its clipboard"
[[ $got == "$clip" ]] || die "X saw '$got' on the clipboard, not '$clip'"
echo "smoke: OK"
