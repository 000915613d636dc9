#!/usr/bin/env bash
# End-to-end checks of the window, one case per run: window_test.sh CASE
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# Drags the window by the title bar until parts of it are off the screen (X and Y name where its
# top-left corner goes), hides it with Escape, brings it back as HOW says ("hot-key" or
# "second-start"), and checks that it lies on the screen again with its size kept.
off_screen_then_back_by() {
  local how=$1 to_x=$2 to_y=$3 w h x y
  start_desktop
  start_program
  id=$(wait_window)
  sleep 1
  read -r w h _ _ < <(geometry "$id")
  read -r from_x from_y < <(xdotool getwindowgeometry --shell "$id" | awk -F= '$1=="X"{x=$2} $1=="Y"{y=$2} END{print x, y}')
  # The drag grips the title bar's handle in the middle; the window follows the pointer.
  xdotool mousemove $((from_x + w / 2)) $((from_y + 20)) mousedown 1
  sleep 0.2
  xdotool mousemove $((from_x + w / 2 + 20)) $((from_y + 20))
  sleep 0.2
  xdotool mousemove $((to_x + w / 2)) $((to_y + 20))
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
  read -r _ _ x y < <(geometry "$id")
  ((x + w > 1920 || y + h > 1080 || x < 0 || y < 0)) || fail "the drag left the window on the screen at $x,$y"
  xdotool windowactivate --sync "$id" key Escape
  wait_until_hidden
  bring_back "$how"
  id=$(wait_window)
  sleep 0.8
  import -window root "$PICKORA_ARTIFACTS/e2e-back-on-screen-$how.png"
  local now_w now_h
  read -r now_w now_h x y < <(geometry "$id")
  [[ "$now_w $now_h" == "$w $h" ]] || fail "the size changed from ${w}x${h} to ${now_w}x${now_h}"
  ((x >= 0 && y >= 0 && x + w <= 1920 && y + h <= 1080)) || fail "shown off the screen at $x,$y (${w}x${h})"
}

case "${1:?case}" in
dragged-off-the-right-edge-then-hot-key-brings-it-back)
  off_screen_then_back_by hot-key 1700 500
  ;;
dragged-off-the-bottom-left-then-second-start-brings-it-back)
  off_screen_then_back_by second-start -200 900
  ;;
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
