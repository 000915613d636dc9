#!/usr/bin/env bash
# Start of the bundle to its first visible frame, and the idle window's resident memory, under
# Xvfb with openbox. Usage: startup_bench.sh <bundle-dir> [runs]
set -euo pipefail
bundle=${1:?bundle folder}
runs=${2:-15}
work=$(mktemp -d)
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT

times=()
for run in $(seq "$runs"); do
  start=$(date +%s%N)
  "$bundle/pickora" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do :; done
  times+=($((($(date +%s%N) - start) / 1000000)))
  if ((run == runs)); then
    sleep 2
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start to first frame shown: median ${sorted[$((runs / 2))]} ms (min ${sorted[0]}, max ${sorted[-1]}, $runs runs)"
echo "idle resident memory: $((rss / 1024)) MB"
