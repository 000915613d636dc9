#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, then the unit and
# screen tests again under AddressSanitizer and UndefinedBehaviorSanitizer (the integration and
# end-to-end tests drive the desktop's own libraries, whose leaks are not ours to report), and
# last a short fuzz round of the web records' parsers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

# Qt for Windows: built once per recipe into a cache outside the clone (or unpacked from a
# prepared archive), at the lowest priority beside the Linux phases, which leave the cores idle
# while their tests wait on windows and servers. The Windows phase at the end waits for it.
# A failure in between leaves it running: what it builds is kept for the next run.
mkdir -p "$root/build"
qt_log="$root/build/windows-qt.log"
"$root/scripts/windows-qt/build-qt.sh" >/dev/null 2>"$qt_log" &
qt_build=$!

"$root/scripts/check-format.sh"
"$root/scripts/check-includes.sh"

"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j 2

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICKORA_SANITIZE=ON \
  -DPICKORA_BENCHMARKS=OFF
cmake --build "$root/build-asan" -j 2 --target unit_tests screen_tests pickora-cli
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j 2 -E '^(e2e|integration|install|wayland|portal)[.]'

# A short fixed-seed fuzz round of the web records' parsers (clang, libFuzzer, ASan, UBSan).
"$root/scripts/fuzz.sh" "$root/build-fuzz"

# The Windows product under Wine: the Win32 runner and the Windows cores against a stub engine,
# then the real product, cross-built against Qt for Windows, from its deployed folder.
started=$SECONDS
if ! wait "$qt_build"; then
  tail -n 80 "$qt_log" >&2
  echo "test: Qt for Windows could not be built (the whole log: $qt_log)" >&2
  exit 1
fi
echo "test: Qt for Windows ready after waiting $((SECONDS - started)) s: $([[ -s $qt_log ]] && tail -n 1 "$qt_log" || echo "reused from its cache")"
"$root/scripts/test-windows.sh" "$root/build-windows"
