#!/usr/bin/env bash
# The Win32 cores against the system as other programs see it: the registry through Wine's own
# reg tool, the clipboard from the X side with xclip, a hot key pressed on the X server while
# Notepad has the focus, and a fake browser registered for web and mail addresses.
# Needs WINEPREFIX and DISPLAY (scripts/test-windows.sh sets them up).
set -euo pipefail
probe=$1
browser=$2
runner=$3
work=$(mktemp -d)
notepad_pid=
probe_pid=
runner_pid=
cleanup() {
  for pid in $probe_pid $runner_pid $notepad_pid; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/checks.sh"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

echo "== start at login"
wine "$probe" start-at-login enable
query=$(wine reg query "$run_key" /v pickora | tr -d '\r')
expected="\"$(winepath -w "$probe")\" --headless"
check "the Run value holds the quoted path and --headless" grep -qF -- "REG_SZ    $expected" <<<"$query"
check "the registration reads back as in force" test "$(wine "$probe" start-at-login query | tr -d '\r')" = enabled
wine reg add "$run_key" /v pickora /d "$expected --other" /f >/dev/null
check "another command under the name is not in force" \
  test "$(wine "$probe" start-at-login query | tr -d '\r')" = disabled
wine "$probe" start-at-login disable
check "disabling removes the value" bash -c "! wine reg query '$run_key' /v pickora >/dev/null 2>&1"

echo "== clipboard"
# The smallest GIF: one transparent pixel.
printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b' >"$work/tiny.gif"
address='https://media.tenor.com/abc/tiny.gif'
fragment="<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"><img src=\"$address\">"
# The probe stays, as the program does after a copy, while the X side reads the clipboard.
stop_probe() {
  if [[ -n $probe_pid ]]; then
    kill "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
  fi
  probe_pid=
}
copy() { # copy <probe arguments...>
  stop_probe
  wine "$probe" "$@" >"$work/copy.txt" &
  probe_pid=$!
  wait_for 100 grep -q written "$work/copy.txt"
}
clip() { xclip -selection clipboard -o -t "$1" 2>/dev/null; }
copy clipboard-gif "$(winepath -w "$work/tiny.gif")" "$address"
check "image/png carries the GIF's bytes" cmp -s <(clip image/png) "$work/tiny.gif"
check "image/gif carries the GIF's bytes" cmp -s <(clip image/gif) "$work/tiny.gif"
# Wine offers the predefined TIFF format to X under its own name.
check "CF_TIFF carries the GIF's bytes" cmp -s <(clip WCF_TIFF) "$work/tiny.gif"
# Wine cuts text/html out of "HTML Format" by the header's fragment offsets.
check "text/html is exactly the image fragment" test "$(clip text/html | tr -d '\0')" = "$fragment"
text='café 😀 (╯°□°)╯︵ ┻━┻'
copy clipboard-text "$text"
check "plain text arrives whole" test "$(clip UTF8_STRING)" = "$text"
stop_probe

echo "== hot key"
# The runner registers Ctrl+Alt+Period through the hot-key core (the stub plug-ins do that when
# asked); WM_HOTKEY must reach it through the runner's window and the engine's delegates.
wine notepad &
notepad_pid=$!
wait_for_notepad
window=$(notepad_window)
log="$work/engine.log"
PICKORA_STUB_HOT_KEY=1 PICKORA_STUB_ENGINE_LOG=$(winepath -w "$log") wine "$runner" --headless &
runner_pid=$!
check "the runner registers Ctrl+Alt+Period" wait_for 100 grep -q '^HotKeyRegistered' "$log"
second=$(wine "$probe" hot-key 1 | tr -d '\r' || true)
check "a second program is refused the same combination (1409)" test "$second" = "refused 1409"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.3
xdotool key --clearmodifiers ctrl+alt+period
handle=$(sed -n 's/^HotKeyRegistered //p' "$log")
check "pressing it while Notepad has the focus reaches the runner" wait_for 50 grep -qx "HotKey $handle" "$log"
kill "$runner_pid" 2>/dev/null || true
wait "$runner_pid" 2>/dev/null || true
runner_pid=

echo "== links"
command="\"$(winepath -w "$browser")\" \"%1\""
for scheme in http https mailto; do
  wine reg add "HKCR\\$scheme\\shell\\open\\command" /ve /d "$command" /f >/dev/null
done
export PICKORA_FAKE_BROWSER_LOG
PICKORA_FAKE_BROWSER_LOG=$(winepath -w "$work/opened.txt")
wine "$probe" open-link 'https://example.com/a?b=c&d=e'
wine "$probe" open-link 'mailto:someone@example.com'
check "a web address reaches the browser unchanged" wait_for 50 grep -qxF 'https://example.com/a?b=c&d=e' "$work/opened.txt"
check "a mail address reaches the mail handler" wait_for 50 grep -qxF 'mailto:someone@example.com' "$work/opened.txt"
refused=0
wine "$probe" open-link 'file:///C:/windows/notepad.exe' || refused=$?
check "a file address is refused" test "$refused" -eq 1

exit $((failures > 0))
