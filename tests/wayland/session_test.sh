#!/usr/bin/env bash
# The real bundle on a real headless sway, one case per run: session_test.sh CASE. Keys come from
# one virtual keyboard; the clipboard is read with wl-paste, the windows from sway's tree.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

pizza=$'\xF0\x9F\x8D\x95'

# Starts the program and waits for its window to have the keyboard, the search field focused.
start_shown() {
  start_program
  wait_window
  sleep 0.5
}

pick_pizza() {
  type_text pizza
  sleep 0.2
  key Down
  sleep 0.2
}

start_desktop
case "${1:?case}" in
pizza-enter-copies-and-hides)
  start_shown
  pick_pizza
  screenshot wayland-emoji-tab.png
  key Return
  wait_until_hidden
  [[ "$(clipboard)" == "$pizza" ]] || fail "the clipboard holds '$(clipboard)'"
  ;;
control-enter-keeps-the-window)
  start_shown
  pick_pizza
  key ctrl+Return
  sleep 0.5
  window_visible || fail "the window hid although Control was held"
  [[ "$(clipboard)" == "$pizza" ]] || fail "the clipboard holds '$(clipboard)'"
  screenshot wayland-emoji-notice.png
  ;;
second-start-shows-the-hidden-window)
  start_shown
  key Escape
  wait_until_hidden
  first=$program
  start_program
  wait_exit
  [[ "$exit_status" == 0 ]] || fail "the second start ended with status $exit_status"
  program=$first
  wait_window
  ;;
second-start-with-the-desktops-token-takes-the-focus)
  # The picker is on screen, but another window has the keyboard; a second start with the token
  # the desktop made for it hands the picker the focus.
  start_shown
  first=$program
  open_other_window other
  window_visible || fail "the picker is no longer on screen"
  token=$(activation_token)
  "${as_user[@]}" env XDG_ACTIVATION_TOKEN="$token" "$work/bundle/pickora" >"$work/out.log" 2>"$work/err.second.log" &
  program=$!
  wait_exit
  [[ "$exit_status" == 0 ]] || fail "the second start ended with status $exit_status"
  program=$first
  wait_window
  screenshot wayland-focus-by-token.png
  ;;
tiled-size-is-not-recorded)
  # sway tiles the window: first alone on the screen, then beside another window; neither size is
  # the user's, so neither may become the next start's.
  start_shown
  open_other_window other
  sleep 1
  pkill -u "$run_uid" -f "foot --app-id other" || true
  sleep 1
  kill "$program"
  wait_exit
  preferences=$(preferences_file)
  if [[ -n "$preferences" ]] && grep -aq '"width"' "$preferences"; then
    fail "a tiled size was recorded: $(grep -ao '{"width"[^}]*}' "$preferences")"
  fi
  ;;
app-id-is-pickora)
  start_shown
  [[ "$(app_id)" == pickora ]] || fail "the window's app id is '$(app_id)'"
  ;;
pizza-typed-into-the-previous-window)
  preset_typing on
  open_terminal
  start_shown
  pick_pizza
  key Return
  wait_until_hidden
  # The compositor gave the keyboard back to the terminal, which got the pizza.
  wait_focused_app typing-target
  for _ in $(seq 60); do [[ -s "$typed" ]] && break; sleep 0.05; done
  sleep 0.3
  [[ "$(cat "$typed")" == "$pizza" ]] || fail "the terminal read '$(cat "$typed")'"
  [[ "$(clipboard)" == "$pizza" ]] || fail "the clipboard lost the pick"
  ;;
table-flip-typed-into-the-previous-window)
  # An emoticon of many scripts arrives whole: the emoticon tab is the third, two Ctrl+Tabs on.
  preset_typing on
  open_terminal
  start_shown
  key ctrl+Tab ctrl+Tab
  sleep 0.3
  type_text 'table flip'
  sleep 0.2
  key Return Return
  wait_until_hidden
  wait_focused_app typing-target
  flip='(╯°□°）╯︵ ┻━┻'
  for _ in $(seq 60); do [[ "$(cat "$typed")" == "$flip" ]] && break; sleep 0.05; done
  [[ "$(cat "$typed")" == "$flip" ]] || fail "the terminal read '$(cat "$typed")'"
  ;;
nothing-typed-when-off)
  preset_typing off
  open_terminal
  start_shown
  pick_pizza
  key Return
  wait_until_hidden
  wait_focused_app typing-target
  sleep 1
  [[ ! -s "$typed" ]] || fail "the terminal read '$(cat "$typed")'"
  [[ "$(clipboard)" == "$pizza" ]] || fail "the clipboard does not hold the pick"
  ;;
*)
  fail "unknown case $1"
  ;;
esac
echo "PASS: $1"
