#!/usr/bin/env bash
# End-to-end picks from the emoji and emoticon tabs, one case per run: tabs_test.sh CASE
set -euo pipefail
source "$(dirname "$0")/lib.sh"

clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }

# Enter with Control held; the pause lets the server's key state settle before the pick reads it.
control_return() {
  xdotool keydown Control_L
  sleep 0.1
  xdotool key Return
  sleep 0.1
  xdotool keyup Control_L
}

# Starts the program and waits for its window to be active, with the search field focused.
start_active() {
  start_desktop compositor
  start_program
  id=$(wait_window)
  xdotool windowactivate --sync "$id"
  sleep 0.5
}

case "${1:?case}" in
pizza-enter-copies-and-hides)
  start_active
  xdotool type --delay 30 pizza
  sleep 0.2
  xdotool key Down
  sleep 0.3
  import -window root "$PICKORA_ARTIFACTS/emoji-tab.png"
  xdotool key Return
  wait_until_hidden
  [[ "$(clipboard)" == $'\xF0\x9F\x8D\x95' ]] || fail "clipboard holds '$(clipboard)'"
  ;;
control-enter-keeps-the-window)
  start_active
  xdotool type --delay 30 pizza
  sleep 0.2
  xdotool key Down
  sleep 0.2
  control_return
  sleep 0.5
  window_visible || fail "the window hid although Control was held"
  [[ "$(clipboard)" == $'\xF0\x9F\x8D\x95' ]] || fail "clipboard holds '$(clipboard)'"
  sleep 0.3
  import -window root "$PICKORA_ARTIFACTS/emoji-notice.png"
  # The next pick replaces the clipboard.
  xdotool key Right
  control_return
  sleep 0.3
  [[ "$(clipboard)" == $'\xF0\x9F\xA5\xA7' ]] || fail "second pick left '$(clipboard)'"
  ;;
quick-control-enter-keeps-the-window)
  # A fast typist's chord, all four key events at once: Control has gone up at the server before
  # the program reads the Enter.
  start_active
  xdotool type --delay 30 pizza
  sleep 0.2
  xdotool key Down
  sleep 0.2
  xdotool key --delay 0 ctrl+Return
  sleep 0.5
  window_visible || fail "the window hid although Control was held"
  [[ "$(clipboard)" == $'\xF0\x9F\x8D\x95' ]] || fail "clipboard holds '$(clipboard)'"
  # Without Control the next pick hides it.
  xdotool key Return
  wait_until_hidden
  ;;
table-flip-emoticon)
  start_active
  read -r _ _ _ _ < <(geometry "$id")
  # The emoticon tab's button is the third of the strip (40 high each, below the title bar).
  xdotool mousemove --window "$id" 30 $((10 + 20 + 5 + 40 * 2 + 20)) click 1
  sleep 0.5
  import -window root "$PICKORA_ARTIFACTS/emoticon-tab.png"
  xdotool type --delay 30 'table flip'
  sleep 0.2
  xdotool key Return Return
  wait_until_hidden
  [[ "$(clipboard)" == '(╯°□°）╯︵ ┻━┻' ]] || fail "clipboard holds '$(clipboard)'"
  ;;
*)
  fail "unknown case $1"
  ;;
esac
echo "PASS: $1"
