#!/usr/bin/env bash
# Builds the parsers' fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs a short round of each with a fixed seed over its corpus in tests/fuzz/corpus/.
# Usage: fuzz.sh [build-dir]. FUZZ_RUNS sets the inputs per target (default 20000). New inputs
# go to a scratch folder; to keep useful ones, merge them into the corpus with -merge=1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-fuzz}
runs=${FUZZ_RUNS:-20000}
cmake -S "$root/tests/fuzz" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$dir" -j 2
for target in tenor_page giphy_page giphy_date; do
  scratch=$(mktemp -d)
  echo "fuzz: $target ($runs runs, seed 1)"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$dir/${target}_fuzz" -seed=1 -runs="$runs" -max_total_time=300 -print_final_stats=1 \
    "$scratch" "$root/tests/fuzz/corpus/$target" 2>&1 | tail -n 12
  rc=${PIPESTATUS[0]}
  rm -rf "$scratch"
  [[ $rc -eq 0 ]] || { echo "fuzz: $target failed" >&2; exit "$rc"; }
done
