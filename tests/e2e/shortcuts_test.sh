#!/usr/bin/env bash
# End-to-end checks of the global hot key, the in-window shortcuts and the single running
# instance, one case per run: shortcuts_test.sh CASE
set -euo pipefail
source "$(dirname "$0")/lib.sh"

clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }

active_is_ours() { [[ "$(xdotool getactivewindow 2>/dev/null || true)" == "$id" ]]; }

wait_until_active() {
  for _ in $(seq 60); do active_is_ours && return 0; sleep 0.05; done
  fail "the window is not the active one (active: $(xdotool getactivewindow 2>/dev/null || echo none))"
}

# Starts the program and waits for its window to be active.
start_active() {
  start_desktop
  start_program "$@"
  id=$(wait_window)
  xdotool windowactivate --sync "$id"
  sleep 0.5
}

# A window of another program, which has the focus while the hot key is pressed.
open_other_window() {
  display -size 300x200 -title other xc:gray >/dev/null 2>&1 &
  pids+=($!)
  local other
  other=$(wait_named_window other)
  xdotool windowactivate --sync "$other"
}

# Types a search that only the emoji tab answers with a pizza, and picks it.
pick_pizza() {
  xdotool type --delay 30 pizza
  sleep 0.2
  xdotool key Down
  sleep 0.2
  xdotool key Return
  wait_until_hidden
}

case "${1:?case}" in
hot-key-summons-the-window)
  start_active
  xdotool key Escape
  wait_until_hidden
  open_other_window
  xdotool key ctrl+alt+period
  wait_window >/dev/null
  wait_until_active
  sleep 0.3
  # The search field has the focus: typing searches at once.
  pick_pizza
  [[ "$(clipboard)" == $'\xF0\x9F\x8D\x95' ]] || fail "clipboard holds '$(clipboard)'"
  # And again, from hidden.
  xdotool key ctrl+alt+period
  wait_window >/dev/null
  wait_until_active
  ;;
first-showing-by-hot-key-then-a-pick-hides)
  # Started hidden, first shown by the hot key: its Control and Alt were let go while another
  # window had the focus, and must not count as held at the pick.
  start_desktop
  open_other_window
  start_program --headless
  sleep 1.5
  xdotool key ctrl+alt+period
  id=$(wait_window)
  wait_until_active
  sleep 0.3
  pick_pizza
  [[ "$(clipboard)" == $'\xF0\x9F\x8D\x95' ]] || fail "clipboard holds '$(clipboard)'"
  ;;
hot-key-with-num-lock)
  start_active
  xdotool key Escape
  wait_until_hidden
  xdotool key Num_Lock
  xdotool key ctrl+alt+period
  wait_window >/dev/null
  xdotool key Escape
  wait_until_hidden
  xdotool key Num_Lock Caps_Lock
  xdotool key ctrl+alt+period
  wait_window >/dev/null
  xdotool key Caps_Lock
  ;;
control-tab-cycles-the-tabs)
  start_active
  # Emoji, GIFs, emoticons: two presses reach the emoticon tab, whose search finds the flip.
  xdotool key ctrl+Tab
  sleep 0.3
  xdotool key ctrl+Tab
  sleep 0.5
  xdotool type --delay 30 'table flip'
  sleep 0.2
  xdotool key Return Return
  wait_until_hidden
  [[ "$(clipboard)" == '(╯°□°）╯︵ ┻━┻' ]] || fail "clipboard holds '$(clipboard)'"
  ;;
control-comma-opens-the-settings)
  start_active
  xdotool key ctrl+comma
  sleep 0.5
  import -window root "$PICKORA_ARTIFACTS/settings-by-shortcut.png"
  # No search field on the settings page: typing picks nothing and the window stays.
  printf 'unchanged' | xclip -selection clipboard
  xdotool type --delay 30 pizza
  xdotool key Down Return
  sleep 0.5
  window_visible || fail "the window hid"
  [[ "$(clipboard)" == unchanged ]] || fail "clipboard holds '$(clipboard)'"
  ;;
second-start-shows-the-running-window)
  start_active
  first=$program
  xdotool key Escape
  wait_until_hidden
  start_program
  wait_exit
  [[ "$exit_status" == 0 ]] || fail "the second start ended with status $exit_status: $(cat "$work/err.$starts.log")"
  program=$first
  wait_window >/dev/null
  wait_until_active
  # Only one window, and the hot key still belongs to the first program.
  [[ "$(xdotool search --onlyvisible --name '^Pickora$' | wc -l)" == 1 ]] || fail "more than one window"
  xdotool key Escape
  wait_until_hidden
  xdotool key ctrl+alt+period
  wait_window >/dev/null
  ;;
many-idle-connections-and-a-stuck-program)
  # At a common desktop limit of open files, 1,100 idle connections from a program of this user
  # must not take the socket away: once they go, a second start still brings the window back.
  start_desktop
  start_program
  id=$(wait_window)
  prlimit --pid "$program" --nofile=1024:1024
  first=$program
  socket=$(find "$XDG_RUNTIME_DIR" -name 'pickora-*.socket' | head -n 1)
  [[ -S "$socket" ]] || fail "no instance socket in $XDG_RUNTIME_DIR"
  xdotool key Escape
  wait_until_hidden
  python3 - "$socket" <<'PY' || fail "the idle clients could not connect"
import resource, socket, sys, time
resource.setrlimit(resource.RLIMIT_NOFILE, (4096, 4096))
held = []
for _ in range(1100):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(2)
    try:
        s.connect(sys.argv[1])
    except OSError:
        pass
    held.append(s)
time.sleep(1)
PY
  [[ -S "$socket" ]] || fail "the socket went away after the idle clients"
  bring_back second-start
  wait_window >/dev/null
  xdotool key Escape
  wait_until_hidden
  # A program that holds the lock but answers nothing (stopped here, its socket gone): a start
  # says so and ends non-zero, instead of ending with 0 and showing nothing.
  kill -STOP "$first"
  rm -f "$socket"
  start_program
  wait_exit
  [[ "$exit_status" != 0 ]] || fail "a start that reached no one ended with 0"
  grep -q "does not answer" "$work/err.$starts.log" || fail "the start said: $(cat "$work/err.$starts.log")"
  # Going on, the program makes its socket anew, and a start reaches it again.
  kill -CONT "$first"
  for _ in $(seq 60); do [[ -S "$socket" ]] && break; sleep 0.05; done
  [[ -S "$socket" ]] || fail "the socket was not made anew"
  program=$first
  bring_back second-start
  wait_window >/dev/null
  ;;
toolkit-options-reach-the-program)
  # Options the toolkit knows (here one that would take the next argument as a window title) are
  # not the toolkit's: unknown to the program, they are refused without a word to the running one;
  # after "--" they reach it like any other text, and the second start still sees "--headless".
  start_active
  first=$program
  xdotool key Escape
  wait_until_hidden
  start_program -qwindowtitle --headless
  wait_exit
  [[ "$exit_status" == 2 ]] || fail "the second start ended with status $exit_status"
  start_program --headless -- -qwindowtitle
  wait_exit
  [[ "$exit_status" == 0 ]] || fail "the second start ended with status $exit_status"
  program=$first
  sleep 0.5
  window_visible && fail "the second start showed the window: its arguments were taken"
  kill -0 "$first" || fail "the running program ended"
  ;;
help-version-and-unknown-options)
  # Answered before anything starts: no display is needed.
  status=0
  "$PICKORA_BUNDLE/pickora" --help >"$work/help.out" 2>"$work/help.err" || status=$?
  [[ $status == 0 ]] || fail "--help ended with status $status"
  grep -q '^Usage: pickora' "$work/help.out" || fail "--help printed: $(cat "$work/help.out")"
  [[ ! -s "$work/help.err" ]] || fail "--help wrote to standard error: $(cat "$work/help.err")"
  status=0
  "$PICKORA_BUNDLE/pickora" --version >"$work/version.out" 2>&1 || status=$?
  [[ $status == 0 ]] || fail "--version ended with status $status"
  grep -Eqx 'pickora [0-9]+\.[0-9]+\.[0-9]+\+[0-9]+' "$work/version.out" ||
    fail "--version printed: $(cat "$work/version.out")"
  for option in --bogus -x --HEADLESS --help=yes; do
    status=0
    "$PICKORA_BUNDLE/pickora" "$option" >"$work/bad.out" 2>"$work/bad.err" || status=$?
    [[ $status == 2 ]] || fail "$option ended with status $status"
    [[ ! -s "$work/bad.out" ]] || fail "$option wrote to standard output"
    grep -qF "unknown option '$option'" "$work/bad.err" || fail "$option: $(cat "$work/bad.err")"
    grep -q '^Usage: pickora' "$work/bad.err" || fail "$option printed no usage"
  done
  # A pasted option is quoted with what would command the terminal (here set its title) or turn
  # the text around written as escapes: each option, then its line.
  refused=($'--\e]2;X\a' "pickora: unknown option '--\\x1b]2;X\\x07'"
    $'-\x7f\xc2\x9b' "pickora: unknown option '-\\x7f\\x9b'"
    $'--\xe2\x80\xaetxt\xe2\x80\xa8' "pickora: unknown option '--\\u{202e}txt\\u{2028}'")
  for ((i = 0; i < ${#refused[@]}; i += 2)); do
    status=0
    "$PICKORA_BUNDLE/pickora" "${refused[i]}" >"$work/bad.out" 2>"$work/bad.err" || status=$?
    [[ $status == 2 ]] || fail "${refused[i+1]}: ended with status $status"
    [[ $(head -n 1 "$work/bad.err") == "${refused[i+1]}" ]] ||
      fail "${refused[i+1]}: printed $(head -n 1 "$work/bad.err" | od -c)"
  done
  # Nor does either reach a running program.
  start_active
  first=$program
  xdotool key Escape
  wait_until_hidden
  for arguments in --bogus --help --version; do
    start_program "$arguments"
    wait_exit
    [[ "$exit_status" != 0 || "$arguments" != --bogus ]] || fail "$arguments ended with status 0"
  done
  program=$first
  sleep 0.5
  window_visible && fail "an option answered by the runner showed the running window"
  kill -0 "$first" || fail "the running program ended"
  ;;
second-headless-start-ends-quietly)
  start_active
  first=$program
  xdotool key Escape
  wait_until_hidden
  start_program --headless
  wait_exit
  [[ "$exit_status" == 0 ]] || fail "the headless second start ended with status $exit_status"
  program=$first
  sleep 0.5
  window_visible && fail "the headless start showed the window"
  kill -0 "$first" || fail "the running program ended"
  ;;
*)
  fail "unknown case $1"
  ;;
esac
echo "PASS: $1"
