#!/usr/bin/env bash
# End-to-end checks of typing a pick into the window that was active before the picker, one case
# per run: typing_test.sh CASE. The window is an xterm whose shell copies what it reads to a file.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

typed="$work/typed.txt"
pizza=$'\xF0\x9F\x8D\x95'

# Starts the program with the preset store; its window shows, then Escape hides it.
start_shown_then_hidden() {
  start_program
  local id
  id=$(wait_window)
  xdotool windowactivate --sync "$id"
  sleep 0.5
  xdotool key Escape
  wait_until_hidden
}

# An xterm that writes each line typed into it to $typed; its window id goes to $target.
open_xterm() {
  : >"$typed"
  LC_ALL=C.UTF-8 xterm -u8 -title typing-target -e sh -c "exec cat > '$typed'" >/dev/null 2>&1 &
  pids+=($!)
  target=$(wait_named_window typing-target)
  xdotool windowactivate --sync "$target"
  sleep 0.3
}

# From the xterm: the hot key, "pizza", Down, Enter.
pick_pizza_from_xterm() {
  xdotool key ctrl+alt+period
  wait_window >/dev/null
  for _ in $(seq 60); do
    [[ "$(xdotool getactivewindow 2>/dev/null || true)" != "$target" ]] && break
    sleep 0.05
  done
  sleep 0.3
  xdotool type --delay 30 pizza
  sleep 0.2
  xdotool key Down
  sleep 0.2
  xdotool key Return
  wait_until_hidden
}

# Ends the xterm's line and prints what its shell has read.
finish_line() {
  sleep 0.8
  [[ "$(xdotool getactivewindow 2>/dev/null || true)" == "$target" ]] || xdotool windowactivate --sync "$target"
  xdotool key Return
  for _ in $(seq 40); do [[ -s "$typed" ]] && break; sleep 0.05; done
  cat "$typed"
}

start_desktop
case "${1:?case}" in
pizza-typed-into-the-previous-window)
  preset_typing on
  start_shown_then_hidden
  open_xterm
  pick_pizza_from_xterm
  # The focus went back to the xterm, which got the pizza.
  for _ in $(seq 40); do
    [[ "$(xdotool getactivewindow 2>/dev/null || true)" == "$target" ]] && break
    sleep 0.05
  done
  [[ "$(xdotool getactivewindow 2>/dev/null || true)" == "$target" ]] || fail "the xterm did not get the focus back"
  line=$(finish_line)
  [[ "$line" == "$pizza" ]] || fail "the xterm read '$line'"
  [[ "$(xclip -o -selection clipboard 2>/dev/null || true)" == "$pizza" ]] || fail "the clipboard lost the pick"
  # A later start brings the window forward and notes the xterm just the same.
  : >"$typed"
  xdotool windowactivate --sync "$target"
  first=$program
  start_program
  wait_exit
  program=$first
  wait_window >/dev/null
  sleep 0.5
  xdotool type --delay 30 pizza
  sleep 0.2
  xdotool key Down Return
  wait_until_hidden
  line=$(finish_line)
  [[ "$line" == "$pizza" ]] || fail "after a second start the xterm read '$line'"
  ;;
nothing-typed-when-off)
  preset_typing off
  start_shown_then_hidden
  open_xterm
  pick_pizza_from_xterm
  line=$(finish_line)
  [[ -z "$line" ]] || fail "the xterm read '$line'"
  [[ "$(xclip -o -selection clipboard 2>/dev/null || true)" == "$pizza" ]] || fail "the clipboard does not hold the pick"
  ;;
*)
  fail "unknown case $1"
  ;;
esac
echo "PASS: $1"
