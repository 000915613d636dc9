#!/usr/bin/env bash
# Figures of the Windows product under Wine, warm (after one start that is not counted), on a
# private Xvfb with openbox and the Wine prefix of the Windows tests:
#   - start -> first frame: from the start of the process to its window on the screen (the runner
#     shows its window once the first frame is drawn), against a bare Qt window built with the
#     same Qt (bench/windows/bare_window.cpp), started alternately, with the ratio pair by pair;
#   - keystroke -> repaint on the emoji tab, seen from the X server (keystroke_latency.py);
#   - resident memory of the running program, and of the bare window.
#   bench/windows/measure.sh [product build folder [runs]]   (build-windows-qt, 7)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-windows-qt}
runs=${2:-7}
work=$(mktemp -d)
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wineprefix} WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The bare window runs from a copy of the product's folder, beside the same Qt DLLs and plug-ins.
cp -r "$build/deploy/Pickora" "$work/bundle"
cp "$build/bench/bare_window.exe" "$work/bundle/"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
[[ -f $WINEPREFIX/system.reg ]] || wineboot --init >/dev/null 2>&1
wineboot >/dev/null 2>&1 || true
sleep 1

now_ms() { echo $(($(date +%s%N) / 1000000)); }
window_of() { xdotool search --onlyvisible --classname "$1" 2>/dev/null | head -1; }
# Starts the program and answers the milliseconds to its visible window; leaves it running.
start_until_window() { # start_until_window <exe>
  local exe=$1 start
  start=$(now_ms)
  wine "$work/bundle/$exe" >/dev/null 2>&1 &
  program=$!
  until [[ -n $(window_of "$exe") ]]; do sleep 0.01; done
  echo $(($(now_ms) - start))
}
# The started "wine" is a launcher: the Windows process is found by its name.
stop() {
  pkill -f '[p]ickora\.exe|[b]are_window\.exe' || true
  wait "$program" 2>/dev/null || true
  while pgrep -f '[p]ickora\.exe|[b]are_window\.exe' >/dev/null; do sleep 0.05; done
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
resident_mb() { # resident memory of the Windows process of that name, in MB
  local pid
  pid=$(pgrep -f "$1" | head -1)
  awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status"
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
start_until_window pickora.exe >/dev/null
stop
start_until_window bare_window.exe >/dev/null
stop
: >"$work/product" && : >"$work/bare" && : >"$work/ratio"
for ((i = 0; i < runs; i++)); do
  a=$(start_until_window pickora.exe)
  stop
  b=$(start_until_window bare_window.exe)
  stop
  echo "$a" >>"$work/product"
  echo "$b" >>"$work/bare"
  awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f\n", a / b}' >>"$work/ratio"
done
echo "start -> first frame, ms (median of $runs; min-max):"
for what in product bare; do
  echo "  $what: $(median <"$work/$what") ($(sort -n "$work/$what" | head -1)-$(sort -n "$work/$what" | tail -1))"
done
echo "  ratio product/bare, pair by pair: $(median <"$work/ratio") ($(sort -n "$work/ratio" | head -1)-$(sort -n "$work/ratio" | tail -1))"

start_until_window bare_window.exe >/dev/null
sleep 2
echo "resident memory, bare window: $(resident_mb bare_window.exe) MB"
stop
start_until_window pickora.exe >/dev/null
sleep 3
echo "resident memory, product after start: $(resident_mb pickora.exe) MB"
window=$(window_of pickora.exe)
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
# The first rows of results, below the search field (the window's logical layout at DPI 96).
python3 "$root/bench/windows/keystroke_latency.py" "$window" 60 60 $((WIDTH - 100)) 120 4 pizza >"$work/keys"
echo "keystroke -> repaint on the emoji tab, ms ($(grep -cv timeout "$work/keys") keys, $(grep -c timeout "$work/keys") without a change):"
grep -v timeout "$work/keys" | sort -n | awk '{a[NR]=$1} END {printf "  median %s, 90th %s, max %s\n", a[int((NR + 1) / 2)], a[int(NR * 0.9 + 0.5)], a[NR]}'
echo "resident memory, product after typing: $(resident_mb pickora.exe) MB"
stop
