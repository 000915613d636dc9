#!/usr/bin/env bash
# End-to-end checks of what the program keeps about picking, one case per run: picking_test.sh CASE
set -euo pipefail
source "$(dirname "$0")/lib.sh"

clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }

start_active() {
  start_program
  id=$(wait_window)
  xdotool windowactivate --sync "$id"
  sleep 0.5
}

restart() {
  kill "$program"
  wait_exit
  start_active
}

pizza=$'\xF0\x9F\x8D\x95'

case "${1:?case}" in
recent-picks-survive-a-restart)
  start_desktop
  start_active
  xdotool type --delay 30 pizza
  sleep 0.2
  xdotool key Down Return
  wait_until_hidden
  [[ "$(clipboard)" == "$pizza" ]] || fail "clipboard holds '$(clipboard)'"
  echo -n x | xclip -selection clipboard
  restart
  # Down from the empty search goes to the recent row, whose first pick is the pizza.
  import -window root "$PICKORA_ARTIFACTS/e2e-recent-row.png"
  xdotool key Down Return
  wait_until_hidden
  [[ "$(clipboard)" == "$pizza" ]] || fail "the recent row's first cell gave '$(clipboard)'"
  ;;
skin-tone-survives-a-restart)
  start_desktop
  start_active
  # The settings page; up from its last row (About) past the shortcuts and the search language
  # to the skin tone, then three presses: light, medium-light, medium.
  xdotool key ctrl+comma
  sleep 0.8
  xdotool key Up Up Up Up
  sleep 0.2
  xdotool key space space space
  sleep 0.5
  import -window root "$PICKORA_ARTIFACTS/e2e-skin-tone.png"
  restart
  xdotool type --delay 30 'thumbs up'
  sleep 0.2
  xdotool key Down Return
  wait_until_hidden
  [[ "$(clipboard)" == $'\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD' ]] || fail "clipboard holds '$(clipboard)'"
  ;;
*)
  fail "unknown case $1"
  ;;
esac
echo "PASS: $1"
