#!/usr/bin/env bash
# Shared set-up for the end-to-end tests: a private X server with a window manager (and a
# compositor for screenshots), private data and config folders, and helpers to drive the program.
set -euo pipefail

: "${PICKORA_BUNDLE:?the bundle folder}"
: "${PICKORA_ARTIFACTS:?the folder for screenshots}"

work=$(mktemp -d)
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$PICKORA_ARTIFACTS"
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

# Starts Xvfb on a free display, then openbox (and xcompmgr when asked). Tests run side by side,
# so each picks its own display number and retries when another test got there first.
start_desktop() {
  local display xvfb
  unset DISPLAY
  for _ in $(seq 20); do
    display=$((100 + RANDOM % 800))
    [[ -e "/tmp/.X${display}-lock" ]] && continue
    Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
      DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$xvfb" 2>/dev/null && DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1; then
      pids+=("$xvfb")
      export DISPLAY=":$display"
      break
    fi
    kill "$xvfb" 2>/dev/null || true
  done
  [[ -n "${DISPLAY:-}" ]] || fail "no X server could be started"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  if [[ "${1:-}" == compositor ]]; then
    # A checkered desktop behind the window shows its translucency in screenshots.
    convert -size 1920x1080 pattern:checkerboard -fill '#3a6ea5' -tint 60 "$work/desktop.png"
    display -window root "$work/desktop.png" >/dev/null 2>&1 || true
    xcompmgr >/dev/null 2>&1 &
    pids+=($!)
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
      fail "the program (start $starts) ended with status $status: $(cat "$work/err.$starts.log"); X server $(xdotool getdisplaygeometry 2>&1)"
    fi
    sleep 0.05
  done
  fail "no window appeared: $(cat "$work/err.$starts.log")"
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

# Waits (at most 10 seconds) for the program to end; its exit status goes to $exit_status.
wait_exit() {
  (sleep 10 && kill -9 "$program") 2>/dev/null &
  local watchdog=$!
  exit_status=0
  wait "$program" || exit_status=$?
  kill "$watchdog" 2>/dev/null || true
}

preferences_file() { find "$XDG_DATA_HOME" -name 'preferences*' -not -name '*corrupt*' | head -n 1; }
