#!/usr/bin/env bash
# End-to-end GIF picks against a local web server standing in for Tenor and Giphy, with small
# animated GIFs it makes itself, one case per run: gif_test.sh CASE
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# The stand-in services; the program reaches them through the environment's base addresses.
start_services() {
  python3 "$(dirname "$0")/gif_server.py" 0 --log "$work/requests.log" >"$work/server.out" 2>"$work/server.err" &
  pids+=($!)
  for _ in $(seq 200); do [[ -s "$work/server.out" ]] && break; sleep 0.05; done
  port=$(head -n 1 "$work/server.out")
  [[ "$port" =~ ^[0-9]+$ ]] || fail "the GIF server did not start: $(cat "$work/server.err")"
  export PICKORA_TENOR_BASE_URL="http://127.0.0.1:$port/v2" PICKORA_GIPHY_BASE_URL="http://127.0.0.1:$port"
  export PICKORA_TENOR_KEY=test-tenor-key PICKORA_GIPHY_KEY=test-giphy-key
}

# Starts the program on the GIF tab, active, with the search field focused.
start_on_gif_tab() {
  start_desktop compositor
  start_services
  start_program
  id=$(wait_window)
  xdotool windowactivate --sync "$id"
  sleep 0.3
  # The GIF tab's button is the second of the strip (40 high each, below the title bar).
  xdotool key ctrl+Tab
  sleep 1.5
}

targets() { xclip -o -selection clipboard -t TARGETS 2>/dev/null || true; }

# The first Tenor result for "cat", as the server sends it.
first_cat_address() {
  python3 -c 'import json, sys, urllib.request
page = json.load(urllib.request.urlopen(sys.argv[1] + "/search?key=k&q=cat&limit=10&pos="))
print(page["results"][0]["media_formats"]["tinygif"]["url"])' "$PICKORA_TENOR_BASE_URL"
}

expect_gif_on_clipboard() {
  local address=$1
  for type in image/png image/bmp image/webp image/gif image/tiff text/html; do
    grep -qx "$type" <<<"$(targets)" || fail "the clipboard offers no $type: $(targets | tr '\n' ' ')"
  done
  python3 -c 'import sys, urllib.request; sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1]).read())' \
    "$address" >"$work/expected.gif"
  xclip -o -selection clipboard -t image/gif >"$work/copied.gif"
  cmp -s "$work/expected.gif" "$work/copied.gif" || fail "image/gif is not the GIF file ($(stat -c %s "$work/copied.gif") bytes)"
  xclip -o -selection clipboard -t image/png >"$work/copied.png"
  cmp -s "$work/expected.gif" "$work/copied.png" || fail "image/png does not carry the GIF file unconverted"
  local escaped=${address//&/&amp;}
  local html
  html=$(xclip -o -selection clipboard -t text/html)
  [[ "$html" == "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"><img src=\"$escaped\">" ]] ||
    fail "text/html holds '$html'"
}

case "${1:?case}" in
cat-down-enter-copies-and-hides)
  start_on_gif_tab
  import -window root "$PICKORA_ARTIFACTS/gif-tab.png"
  xdotool type --delay 40 cat
  # Half a second to settle, then the answers and the pictures.
  sleep 2
  grep -q 'q=cat' "$work/requests.log" || fail "no search for cat reached the server"
  xdotool key Down
  sleep 0.3
  xdotool key Return
  wait_until_hidden
  expect_gif_on_clipboard "$(first_cat_address)"
  ;;
control-click-keeps-the-window)
  start_on_gif_tab
  read -r width _ _ _ < <(geometry "$id")
  # The wheel first, then a click on a tile near the top: the tile under the pointer is copied.
  xdotool mousemove --window "$id" $((width / 2)) 200
  xdotool click 5
  sleep 0.5
  xdotool keydown Control_L
  sleep 0.1
  xdotool click 1
  sleep 0.1
  xdotool keyup Control_L
  sleep 0.8
  window_visible || fail "the window hid although Control was held"
  grep -qx image/gif <<<"$(targets)" || fail "nothing was copied: $(targets | tr '\n' ' ')"
  import -window root "$PICKORA_ARTIFACTS/gif-notice.png"
  ;;
*)
  fail "unknown case $1"
  ;;
esac
