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

clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }

autostart_entries() { find "$XDG_CONFIG_HOME/autostart" -name '*.desktop' 2>/dev/null | wc -l; }

# Leaves the window on the settings page by Escape, brings it back as ARGS say ("hot-key" or
# "second-start"), then searches and picks: the pick must come from the main page's search, and
# the settings must stay as they were.
settings_then_back_by() {
  start_active
  [[ "$(autostart_entries)" == 1 ]] || fail "no autostart entry after the start"
  xdotool key ctrl+comma
  sleep 0.8
  xdotool key Escape
  wait_until_hidden
  bring_back "$1"
  wait_shown "the window did not come back"
  sleep 0.5
  import -window root "$PICKORA_ARTIFACTS/e2e-shown-again-after-settings-$1.png"
  printf 'unchanged' | xclip -selection clipboard
  xdotool type --delay 30 heart
  sleep 0.3
  xdotool key Down
  sleep 0.2
  xdotool key Return
  wait_until_hidden
  [[ "$(clipboard)" != unchanged ]] || fail "nothing was picked"
  [[ "$(autostart_entries)" == 1 ]] || fail "the typing changed the start-at-login setting"
}

# Where the gear and the Back arrow are, from the window's size: the gear at the foot of the tab
# strip, the Back arrow at the title bar's left end, both inside the panel's 10-pixel margin.
click_gear() {
  local w h
  read -r w h _ _ < <(geometry "$id")
  xdotool mousemove --window "$id" 35 $((h - 28)) click 1
}
click_back() { xdotool mousemove --window "$id" 22 22 click 1; }

case "${1:?case}" in
escape-on-the-settings-then-hot-key-shows-the-main-page)
  settings_then_back_by hot-key
  ;;
escape-on-the-settings-then-second-start-shows-the-main-page)
  settings_then_back_by second-start
  ;;
back-from-the-settings-gives-the-search-field-the-keyboard)
  start_active
  printf 'unchanged' | xclip -selection clipboard
  click_gear
  sleep 0.8
  import -window root "$PICKORA_ARTIFACTS/e2e-settings-by-gear.png"
  click_back
  sleep 0.8
  xdotool type --delay 30 'thumbs up'
  sleep 0.3
  xdotool key Down
  sleep 0.2
  xdotool key Return
  wait_until_hidden
  [[ "$(clipboard)" == $'\xF0\x9F\x91\x8D' ]] || fail "clipboard holds '$(clipboard)'"
  ;;
change-the-global-shortcut)
  start_active
  # Settings by its shortcut, then the keyboard shortcuts page (up from the last row, About) and
  # the first row's picker.
  xdotool key ctrl+comma
  sleep 0.8
  xdotool key Up Up Return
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
hot-key-held-elsewhere-is-taken-once-free)
  : "${PICKORA_HOLD_KEY:?the program that holds Ctrl+Alt+Period}"
  start_desktop
  "$PICKORA_HOLD_KEY" >"$work/hold.out" 2>&1 &
  holder=$!
  pids+=("$holder")
  for _ in $(seq 100); do grep -q held "$work/hold.out" && break; sleep 0.05; done
  grep -q held "$work/hold.out" || fail "the other program holds nothing: $(cat "$work/hold.out")"
  start_program
  id=$(wait_window)
  xdotool windowactivate --sync "$id"
  sleep 0.5
  # The keyboard shortcuts page marks the row (for review).
  xdotool key ctrl+comma
  sleep 0.8
  xdotool key Up Up Return
  sleep 0.5
  import -window root "$PICKORA_ARTIFACTS/e2e-hot-key-taken.png"
  xdotool key Escape
  wait_until_hidden
  xdotool key ctrl+alt+period
  stays_hidden "the combination another program holds reached the program"

  # The other program lets go; the window's next showing (here by a second start) takes it.
  kill "$holder"
  wait "$holder" 2>/dev/null || true
  first=$program
  start_program
  wait_exit
  [[ "$exit_status" == 0 ]] || fail "the second start ended with status $exit_status"
  program=$first
  wait_shown "a second start did not show the window"
  xdotool key Escape
  wait_until_hidden
  xdotool key ctrl+alt+period
  wait_shown "Ctrl+Alt+Period still does nothing after the other program let go"
  ;;
*)
  fail "unknown case $1"
  ;;
esac
echo "PASS: $1"
