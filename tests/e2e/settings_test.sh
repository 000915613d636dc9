#!/usr/bin/env bash
# End-to-end checks of the settings pages, one case per run: settings_test.sh CASE
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# Starts the program and waits for its window to be active.
start_active() {
  start_desktop
  start_program "$@"
  id=$(wait_window)
  xdotool windowactivate --sync "$id"
  sleep 0.5
}

# Waits for the program's window to be visible again.
wait_shown() {
  for _ in $(seq 60); do window_visible && return 0; sleep 0.05; done
  fail "the window did not come back: $1"
}

# Asserts the window stays hidden for a while.
stays_hidden() {
  sleep 1
  if window_visible; then fail "the window came back: $1"; fi
}

case "${1:?case}" in
change-the-global-shortcut)
  start_active
  # Settings by its shortcut, then (past the two switches) the keyboard shortcuts page and the
  # first row's picker.
  xdotool key ctrl+comma
  sleep 0.8
  xdotool key Down Down Down Return
  sleep 0.5
  import -window root "$PICKORA_ARTIFACTS/e2e-keyboard-shortcuts.png"
  xdotool key Down space
  sleep 0.8
  # The menu's field has the focus: filter to E, pick it, then Ok (after the four boxes and
  # Cancel). Control and Alt stay ticked from Ctrl+Alt+Period.
  xdotool key ctrl+a
  xdotool type --delay 50 e
  sleep 0.5
  xdotool key Down Return
  sleep 0.3
  import -window root "$PICKORA_ARTIFACTS/e2e-shortcut-picker.png"
  xdotool key Tab Tab Tab Tab Tab Tab space
  sleep 0.8
  import -window root "$PICKORA_ARTIFACTS/e2e-shortcut-changed.png"
  xdotool key Escape
  wait_until_hidden
  xdotool key ctrl+alt+e
  wait_shown "Ctrl+Alt+E did not show the window"
  xdotool key Escape
  wait_until_hidden
  xdotool key ctrl+alt+period
  stays_hidden "the old Ctrl+Alt+Period still works"

  # The choice survives a restart.
  kill "$program"
  wait_exit
  start_program --headless
  sleep 1.5
  xdotool key ctrl+alt+e
  wait_shown "Ctrl+Alt+E did not show the window after a restart"
  xdotool key Escape
  wait_until_hidden
  xdotool key ctrl+alt+period
  stays_hidden "Ctrl+Alt+Period works again after a restart"
  ;;
*)
  fail "unknown case $1"
  ;;
esac
echo "PASS: $1"
