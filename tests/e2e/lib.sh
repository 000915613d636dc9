#!/usr/bin/env bash
# Shared set-up for the end-to-end tests: a private X server with a window manager (and a
# compositor for screenshots), private data and config folders, and helpers to drive the program.
set -euo pipefail

: "${PICKORA_BUNDLE:?the bundle folder}"
: "${PICKORA_ARTIFACTS:?the folder for screenshots}"

work=$(mktemp -d)
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
# The running-instance socket and lock live here, apart from any other session's.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$PICKORA_ARTIFACTS"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts Xvfb on a display it picks itself (tests run side by side), then openbox (and xcompmgr
# when asked). No server reset: the program may be its only client for a moment between starts.
start_desktop() {
  unset DISPLAY
  Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp -noreset 4>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 200); do [[ -s "$work/display" ]] && break; sleep 0.05; done
  [[ -s "$work/display" ]] || fail "no X server could be started: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
  openbox >/dev/null 2>&1 &
  pids+=($!)
  if [[ "${1:-}" == compositor ]]; then
    # A checkered desktop behind the window shows its translucency in screenshots.
    convert -size 1920x1080 pattern:checkerboard -fill '#3a6ea5' -tint 60 "$work/desktop.png"
    xcompmgr >/dev/null 2>&1 &
    pids+=($!)
    # As a window (the compositor paints no root picture), under everything the test opens.
    display -geometry +0+0 -title desktop "$work/desktop.png" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 60); do xdotool search --onlyvisible --name desktop >/dev/null 2>&1 && break; sleep 0.05; done
  fi
  sleep 0.5
}

# Starts the program (arguments passed on) and remembers its process.
starts=0
start_program() {
  starts=$((starts + 1))
  "$PICKORA_BUNDLE/pickora" "$@" >"$work/out.log" 2>"$work/err.$starts.log" &
  program=$!
  pids+=("$program")
}

# Waits for the program's visible window and prints its id.
wait_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | head -n 1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    if ! kill -0 "$program" 2>/dev/null; then
      local status=0
      wait "$program" || status=$?
      fail "the program (start $starts) ended with status $status: $(cat "$work/err.$starts.log"); X server: $(tail -n 5 "$work/xvfb.log")"
    fi
    sleep 0.05
  done
  fail "no window appeared: $(cat "$work/err.$starts.log")"
}

# Waits for a visible window titled exactly NAME (another program's) and prints its id.
wait_named_window() {
  local found
  for _ in $(seq 100); do
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [[ -n "$found" ]] && { echo "$found"; return 0; }
    sleep 0.05
  done
  fail "the window '$1' did not appear"
}

window_visible() { xdotool search --onlyvisible --pid "$program" >/dev/null 2>&1; }

# Prints "width height x y" of a window.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$WIDTH $HEIGHT $X $Y"
}

wait_until_hidden() {
  for _ in $(seq 60); do window_visible || return 0; sleep 0.05; done
  fail "the window is still visible"
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/program.sh" # wait_exit

# Asks the hidden program's window back: by the hot key, or by a second start that must hand
# over to the running program and end with 0.
bring_back() { # bring_back hot-key|second-start
  if [[ "$1" == hot-key ]]; then
    xdotool key ctrl+alt+period
  else
    local first=$program
    start_program
    wait_exit
    [[ "$exit_status" == 0 ]] || fail "the second start ended with status $exit_status"
    program=$first
  fi
}

preferences_file() { find "$XDG_DATA_HOME" -name 'preferences*' -not -name '*corrupt*' | head -n 1; }
