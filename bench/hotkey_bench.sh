#!/usr/bin/env bash
# Ctrl+Alt+Period to the hidden window's MapNotify and first Expose, seen from the X server under
# Xvfb with openbox: the bundle, then a bare Qt window of the same size and flags that grabs the
# same key and shows itself (the floor). Usage: hotkey_bench.sh <bundle-dir> <bench-build-dir> [rounds]
set -euo pipefail
bundle=${1:?bundle folder}
tools=${2:?the build folder of the benchmarks (build/bench)}
rounds=${3:-20}
work=$(mktemp -d)
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
program=
trap 'kill $program $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT

measure() { # measure NAME COMMAND...
  local name=$1
  shift
  "$@" >/dev/null 2>"${HOTKEY_BENCH_LOG:-/dev/null}" &
  program=$!
  for _ in $(seq 200); do xdotool search --onlyvisible --pid "$program" >/dev/null 2>&1 && break; sleep 0.05; done
  sleep 1.5 # past the start's own work
  "$tools/hotkey_probe" "$program" "$rounds" >"$work/$name.txt"
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=
  echo "$name: $(tail -n 1 "$work/$name.txt")"
}
measure bundle "$bundle/pickora"
measure bare "$tools/hotkey_bare_window"
read -r bundle_map bundle_expose < <(awk '/^median/ {print $3, $7}' "$work/bundle.txt")
read -r bare_map bare_expose < <(awk '/^median/ {print $3, $7}' "$work/bare.txt")
awk -v a="$bundle_map" -v b="$bare_map" -v c="$bundle_expose" -v d="$bare_expose" \
  'BEGIN { printf "bundle / bare: mapped %.2f×, first expose %.2f×\n", a / b, c / d }'
