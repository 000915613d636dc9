#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, then the unit and
# screen tests again under AddressSanitizer and UndefinedBehaviorSanitizer (the integration and
# end-to-end tests drive the desktop's own libraries, whose leaks are not ours to report), and
# last a short fuzz round of the web records' parsers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/check-format.sh"
"$root/scripts/check-includes.sh"

"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j 2

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICKORA_SANITIZE=ON \
  -DPICKORA_BENCHMARKS=OFF
cmake --build "$root/build-asan" -j 2 --target unit_tests screen_tests pickora-cli
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j 2 -E '^(e2e|integration|install)[.]'

# A short fixed-seed fuzz round of the web records' parsers (clang, libFuzzer, ASan, UBSan).
"$root/scripts/fuzz.sh" "$root/build-fuzz"

# The Win32 runner and the Windows cores of the plug-ins, cross-built and run under Wine.
"$root/scripts/test-windows.sh" "$root/build-windows"
