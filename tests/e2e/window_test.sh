#!/usr/bin/env bash
# End-to-end checks of the window, one case per run: window_test.sh CASE
set -euo pipefail
source "$(dirname "$0")/lib.sh"

case "${1:?case}" in
appears)
  start_desktop compositor
  start_program
  id=$(wait_window)
  sleep 1 # the ready callback and the first paints settle
  read -r w h x y < <(geometry "$id")
  ((w >= 400 && w <= 720 && h >= 300 && h <= 480)) || fail "size ${w}x${h} out of bounds"
  # Centred on the only display's work area.
  ((x + w / 2 >= 940 && x + w / 2 <= 980)) || fail "not centred horizontally: x=$x w=$w"
  import -window root "$PICKORA_ARTIFACTS/window.png"
  ;;
escape-hides)
  start_desktop
  start_program
  id=$(wait_window)
  sleep 0.5
  xdotool windowactivate --sync "$id" key Escape
  wait_until_hidden
  kill -0 "$program" || fail "hiding ended the program"
  ;;
close-button-hides)
  start_desktop
  start_program
  id=$(wait_window)
  sleep 0.5
  read -r w _ _ _ < <(geometry "$id")
  # The close button sits at the title bar's right end, inside the panel's 10-pixel margin.
  xdotool mousemove --window "$id" $((w - 22)) 24 click 1
  wait_until_hidden
  kill -0 "$program" || fail "hiding ended the program"
  ;;
system-close-ends)
  start_desktop
  start_program
  id=$(wait_window)
  sleep 0.5
  xdotool windowactivate --sync "$id" key alt+F4
  wait_exit
  [[ "$exit_status" == 0 ]] || fail "exit status $exit_status"
  ;;
headless-still-shows)
  start_desktop
  start_program --headless
  wait_window >/dev/null
  ;;
size-is-restored)
  start_desktop
  start_program
  id=$(wait_window)
  sleep 0.5
  xdotool windowsize --sync "$id" 520 360
  sleep 0.5
  [[ -n "$(preferences_file)" ]] || fail "no preferences written"
  xdotool windowactivate --sync "$id" key alt+F4
  wait_exit
  start_program
  id=$(wait_window)
  sleep 1
  read -r w h _ _ < <(geometry "$id")
  [[ "$w" == 520 && "$h" == 360 ]] || fail "restored size ${w}x${h}"
  ;;
corrupt-store-kept-aside)
  start_desktop
  start_program
  id=$(wait_window)
  sleep 0.5
  xdotool windowsize --sync "$id" 500 350
  sleep 0.5
  file=$(preferences_file)
  [[ -n "$file" ]] || fail "no preferences written"
  xdotool windowactivate --sync "$id" key alt+F4
  wait_exit
  printf 'not a store \xff\xfe' >"$file"
  start_program
  wait_window >/dev/null
  ls "$(dirname "$file")" | grep -q corrupt || fail "the corrupt file was not kept aside"
  ;;
*)
  fail "unknown case $1"
  ;;
esac
echo "PASS: $1"
