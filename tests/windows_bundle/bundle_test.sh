#!/usr/bin/env bash
# The Windows product as a user meets it, run under Wine from its deployed folder (the one the zip
# and the installer carry): the first start and its window, picks to the clipboard, the hot key
# from another program, typing into that program, the settings' Run value, a second start, GIFs
# from stand-in web services, closing it every way the system asks, what a screen reader's UI
# Automation client is answered, and the installer's install, update and uninstall with the program
# running. Reads the results from the X side (xclip, xdotool), from the registry with Wine's own
# tool, from Notepad with the probe and from the program with the accessibility client.
#   bundle_test.sh DEPLOYED_FOLDER PROBE ARTIFACTS INSTALLER ACCESSIBILITY_CLIENT ACCESSIBILITY_PROBE
# Needs WINEPREFIX and DISPLAY (scripts/test-windows.sh sets them up).
set -euo pipefail
bundle=$1
probe=$2
artifacts=$3
installer=$4
client=$5
a11y_probe=$6
mkdir -p "$artifacts"
work=$(mktemp -d)
pids=()
program_pid=
cleanup() {
  for pid in $program_pid "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  # The prefix is shared: a copy left to start at login would start with every later Wine session
  # and stand in the stub tests' way, whatever a failed run left behind.
  if [[ -n ${run_key:-} ]]; then wine reg delete "$run_key" /v pickora /f >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../windows/checks.sh"
# A crash ends the program with its status and a report in the log, not in a dialog that keeps
# the process waiting for a click.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1

run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
settings=$(winepath -u "$(windows_variable APPDATA)")/pickora
pizza=$'\xF0\x9F\x8D\x95'

picker_window() { xdotool search --onlyvisible --classname pickora.exe 2>/dev/null | head -1; }
picker_shown() { [[ -n $(picker_window) ]]; }
picker_hidden() { [[ -z $(picker_window) ]]; }
active_is_picker() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$(picker_window)" ]]; }
clipboard() { xclip -selection clipboard -o -t "${1:-UTF8_STRING}" 2>/dev/null; }
clipboard_is() { [[ "$(clipboard)" == "$1" ]]; }
# The clipboard is given to another owner first, so that a stale value never passes.
clear_clipboard() { printf 'nothing yet' | xclip -selection clipboard -i -loops 1 & }

# Every start's output is kept, with Wine's report of a crash, for a failed check to be read by.
program_log="$artifacts/windows-program.log"
: >"$program_log"
run_program() { # run_program <exe> [arguments...]: in the background, its process in program_pid
  echo "== $*" >>"$program_log"
  wine "$@" >>"$program_log" 2>&1 &
  program_pid=$!
}
start_program() { run_program "$bundle/pickora.exe" "$@"; }
# The started "wine" is a launcher: the Windows process is found by its name, and by the prefix
# it runs in, so that a run on another prefix of the same machine keeps its own program.
programs() {
  local pid
  for pid in $(pgrep -f '[p]ickora\.exe'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}
program_running() { [[ -n $(programs) ]]; }
program_gone() { ! program_running; }
stop_program() {
  local pids
  pids=$(programs)
  [[ -z $pids ]] || kill $pids 2>/dev/null || true
  if [[ -n $program_pid ]]; then wait "$program_pid" 2>/dev/null || true; fi
  program_pid=
  wait_for 50 program_gone || true
}
# The program's end, awaited after the system asked it to close: true when the Windows process is
# gone within the given tenths of a second; its exit status (the launcher's) is then in
# ended_status. One that stays is reported with the share of a core it takes.
ended_status=
program_ticks() { # the processor time its processes have taken, in clock ticks
  local pid total=0
  for pid in $(programs); do
    total=$((total + $(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
program_ends_within() { # program_ends_within <tenths of a second>
  ended_status=
  if ! wait_for "$1" program_gone; then
    local before after
    before=$(program_ticks)
    sleep 1
    after=$(program_ticks)
    echo "   (still running, at $(((after - before) * 100 / $(getconf CLK_TCK))) % of a core)"
    return 1
  fi
  ended_status=0
  if [[ -n $program_pid ]]; then wait "$program_pid" 2>/dev/null || ended_status=$?; fi
  program_pid=
}
ended_with_0() { [[ $ended_status == 0 ]]; }
# The runner's top-level window, found by its class as the installer finds it.
runner_class=PICKORA_RUNNER_WIN32_WINDOW
send_to_runner() { wine "$probe" send-message "$runner_class" "$@" 2>/dev/null | tr -d '\r'; }
runner_window_gone() { ! wine "$probe" send-message "$runner_class" 0 0 0 >/dev/null 2>&1; }
# Stored settings as the program writes them: a CBOR map of one key.
preset() { # preset <key> <true|false>
  mkdir -p "$settings"
  local value='\xf4'
  [[ $2 == true ]] && value='\xf5'
  printf "\\x$(printf %02x $((0xa0 + 1)))\\x$(printf %02x $((0x60 + ${#1})))$1$value" >"$settings/pickora.config.cbor"
}
geometry() { # geometry <window>: width height x y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$WIDTH $HEIGHT $X $Y"
}
# Distinct colours in the window: a few for an empty panel, thousands once pictures are drawn.
colours_in() { # colours_in <window> <screenshot>
  local width height x y
  read -r width height x y < <(geometry "$1")
  convert "$2" -crop "${width}x${height}+${x}+${y}" +repage -format %k info:
}
# Waits for the pictures (they load after the first frame), then keeps the screenshot.
pictures_drawn() { # pictures_drawn <window> <screenshot>
  import -window root "$2"
  (($(colours_in "$1" "$2") > 1000))
}

# Wine sees keys only while one of its windows has the focus, so Notepad stands for "another
# program" throughout; the hot key is pressed over it.
wine notepad >/dev/null 2>&1 &
pids+=($!)
wait_for_notepad
notepad=$(notepad_window)
focus_notepad() {
  xdotool windowactivate --sync "$notepad" 2>/dev/null || true
  sleep 0.3
}

# A start with no settings: the window, its pictures and its first size (logical 720 x 480).
first_start() { # first_start <expected width> <expected height> <screenshot>
  rm -rf "$settings"
  start_program
  check "the window appears" wait_for 150 picker_shown
  local window width height
  window=$(picker_window)
  check "the emoji pictures are drawn" wait_for 100 pictures_drawn "$window" "$artifacts/$3"
  read -r width height _ _ < <(geometry "$window")
  check "the window has its first size, $1 x $2 (${width} x ${height})" test "$width" = "$1" -a "$height" = "$2"
}

echo "== first start"
first_start 720 480 windows-first-start.png
check "the window has the focus" wait_for 30 active_is_picker

echo "== a pick"
clear_clipboard
xdotool type --delay 40 pizza
sleep 0.6
xdotool key Down Return
check "Enter puts the pizza on the clipboard" wait_for 50 clipboard_is "$pizza"
check "and hides the window" wait_for 30 picker_hidden

echo "== the hot key, then a pick that keeps the window"
focus_notepad
xdotool key ctrl+alt+period
check "Ctrl+Alt+Period shows the window" wait_for 50 picker_shown
check "with the focus" wait_for 30 active_is_picker
clear_clipboard
xdotool type --delay 40 pizza
sleep 0.6
xdotool key Down ctrl+Return
check "Ctrl+Enter puts the pizza on the clipboard" wait_for 50 clipboard_is "$pizza"
sleep 0.5
check "and keeps the window" picker_shown

echo "== start at login"
check "the Run value holds the program's own path" bash -c \
  "wine reg query '$run_key' /v pickora 2>/dev/null | tr -d '\r' | grep -qF '\"$(winepath -w "$bundle/pickora.exe")\" --headless'"
xdotool key ctrl+comma
sleep 0.8
import -window root "$artifacts/windows-settings.png"
xdotool key Down Return
run_value_gone() { ! wine reg query "$run_key" /v pickora >/dev/null 2>&1; }
check "switching start at login off removes the Run value" wait_for 50 run_value_gone
# The keyboard stays on the switch, which takes a press again once the change is read back.
sleep 0.5
xdotool key Return
run_value_back() { wine reg query "$run_key" /v pickora >/dev/null 2>&1; }
check "switching it on writes it again" wait_for 50 run_value_back

echo "== a second start"
xdotool key Escape
xdotool key Escape
wait_for 30 picker_hidden || true
set +e
wine "$bundle/pickora.exe" >/dev/null 2>&1
status=$?
set -e
check "a second start ends with 0 ($status)" test "$status" = 0
check "and shows the running window" wait_for 50 picker_shown
check "with the focus" wait_for 30 active_is_picker

echo "== typing into the previous window"
stop_program
preset typeIntoPreviousWindow true
# Shown once first: Wine gives a window it maps for the first time no focus while another program
# has it (it has seen no input for the window yet), unlike Windows after a hot key.
start_program
wait_for 150 picker_shown || true
wait_for 30 active_is_picker || true
xdotool key Escape
wait_for 30 picker_hidden || true
focus_notepad
xdotool key ctrl+alt+period
check "Ctrl+Alt+Period over Notepad shows the window" wait_for 50 picker_shown
wait_for 30 active_is_picker || true
xdotool type --delay 40 pizza
sleep 0.6
xdotool key Down Return
notepad_has_pizza() { [[ "$(wine "$probe" window-text Notepad Edit 2>/dev/null)" == "$pizza" ]]; }
check "the pick is typed into Notepad" wait_for 50 notepad_has_pizza
check "and the window hides" picker_hidden

echo "== GIFs from the web services"
stop_program
rm -rf "$settings"
python3 "$(dirname "$0")/../e2e/gif_server.py" 0 --log "$work/requests.log" >"$work/server.out" 2>"$work/server.err" &
pids+=($!)
wait_for 100 test -s "$work/server.out"
port=$(head -n 1 "$work/server.out")
# Wine hands the environment to the program as Windows does.
PICKORA_TENOR_BASE_URL="http://127.0.0.1:$port/v2" PICKORA_GIPHY_BASE_URL="http://127.0.0.1:$port" \
  PICKORA_TENOR_KEY=test-tenor-key PICKORA_GIPHY_KEY=test-giphy-key start_program
wait_for 150 picker_shown || true
wait_for 30 active_is_picker || true
xdotool key ctrl+Tab
sleep 2
clear_clipboard
xdotool type --delay 60 cat
sleep 3
import -window root "$artifacts/windows-gif-tab.png"
xdotool key Down Return
clipboard_has_gif() { xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -qx image/gif; }
check "a GIF pick puts the GIF on the clipboard" wait_for 100 clipboard_has_gif
first=$(grep -o 'GET /media/[0-9]*\.gif' "$work/requests.log" | head -1 | cut -d' ' -f2)
python3 -c 'import sys, urllib.request; sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1]).read())' \
  "http://127.0.0.1:$port$first" >"$work/first.gif" 2>/dev/null || true
xclip -selection clipboard -o -t image/gif >"$work/copied.gif" 2>/dev/null || true
check "the GIF's own bytes, unconverted" bash -c "[[ -s '$work/copied.gif' ]] && grep -q GIF8 '$work/copied.gif'"
html=$(xclip -selection clipboard -o -t text/html 2>/dev/null | tr -d '\0' || true)
check "with the HTML fragment of its address" bash -c "[[ '$html' == *'<img src=\"http://127.0.0.1:$port/media/'* ]]"
stop_program

echo "== at DPI 144"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
first_start 1080 720 windows-dpi-144.png
stop_program
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1

echo "== closing, every way the system asks"
# Each ends the program: the window destroyed, the process gone promptly, with status 0.
close_alt_f4() {
  wait_for 30 active_is_picker || true
  xdotool key alt+F4
}
close_wm_close() { send_to_runner 0x0010 0 0 >/dev/null; }
close_logging_off() { # the system asks (ENDSESSION_LOGOFF), then says the session ends
  local answer
  answer=$(send_to_runner 0x0011 0 0x80000000)
  check "  the log-off question is answered yes ($answer)" test "$answer" = 1
  send_to_runner 0x0016 1 0x80000000 >/dev/null
}
for way in "alt_f4:Alt+F4" "wm_close:WM_CLOSE, as the installer sends it" "logging_off:logging off"; do
  what=${way#*:}
  echo "- $what"
  start_program
  wait_for 150 picker_shown || true
  sleep 1 # the app's start-up work has run: what a close interrupts is the usual
  "close_${way%%:*}"
  check "  the window is destroyed" wait_for 100 runner_window_gone
  check "  the program ends within 5 s" program_ends_within 50
  check "  with status 0 ($ended_status)" ended_with_0
  stop_program
done
start_program
check "a start after them shows the window" wait_for 150 picker_shown
stop_program

echo "== a screen reader's questions (UI Automation)"
rm -rf "$settings"
start_program
wait_for 150 picker_shown || true
wait_for 30 active_is_picker || true
# Wine 8 answers UI Automation for the element the program hands over for its window (the view's
# root) and its properties; a walk into its children makes Wine's provider thread wait on the
# program's own thread while that thread waits on it, and the program freezes. So only the root is
# asked for here; the names inside (the search field, the tabs, the cells) are checked in-process
# on Linux, and through an outside client only a real Windows shows them.
root=$(timeout 30 wine "$client" tree 1 2>/dev/null | tr -d '\r' || true)
check "UI Automation finds the view's window, named and focused ($root)" \
  grep -qE '^window "[^"]+" focused$' <<<"$root"
# An older client's question (OBJID_CLIENT) goes to the same window; Wine's proxy may answer none.
timeout 30 wine "$client" msaa >/dev/null 2>&1 || true
check "the program outlives the questions" program_running
clear_clipboard
xdotool type --delay 40 pizza
sleep 0.6
xdotool key Down Return
check "and a pick still reaches the clipboard" wait_for 50 clipboard_is "$pizza"
stop_program
# The names inside, asked in-process on the same platform, with the product's own DLLs.
asked_in_process() {
  local status=0 deployed
  deployed=$(winepath -w "$bundle")
  WINEPATH="$deployed" timeout 60 wine "$a11y_probe" "$deployed" 2>>"$program_log" >"$work/a11y.txt" || status=$?
  tr -d '\r' <"$work/a11y.txt" | sed 's/^/  /'
  return "$status"
}
check "the tab list, the search field's name and the named cells, asked in-process" asked_in_process
stop_program

echo "== the installer"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pickora'
local_appdata=$(windows_variable LOCALAPPDATA)
installed=$(winepath -u "$local_appdata\Programs\Pickora")
installed=${installed%/}
shortcut=$(winepath -u "$(windows_variable APPDATA)\Microsoft\Windows\Start Menu\Programs\Pickora.lnk")
start_installed() { run_program "$installed/pickora.exe"; }
set +e
wine "$installer" /S
status=$?
set -e
check "the silent install ends with 0 ($status)" test "$status" = 0
check "and puts the program in the user's programs folder" test -f "$installed/pickora.exe"
check "with Qt's platform plug-in beside it" test -f "$installed/platforms/qwindows.dll"
check "and the read-me the GIF tab points to" test -f "$installed/README.txt"
check "and the third-party notices the about page shows" cmp -s "$installed/THIRD-PARTY-NOTICES.txt" "$bundle/THIRD-PARTY-NOTICES.txt"
start_installed
check "the installed program starts and shows its window" wait_for 150 picker_shown

echo "== an update over the running program"
sleep 1
set +e
wine "$installer" /S
status=$?
set -e
check "the update ends with 0 ($status)" test "$status" = 0
check "the running copy was closed" program_ends_within 50
check "with status 0 ($ended_status)" ended_with_0
stop_program
check "the program is in place" test -f "$installed/pickora.exe" -a -f "$installed/platforms/qwindows.dll"
start_installed
check "the new copy starts and shows its window" wait_for 150 picker_shown
installed_run_value() {
  wine reg query "$run_key" /v pickora 2>/dev/null | tr -d '\r' | grep -qF "$(winepath -w "$installed/pickora.exe")"
}
check "and starts at login" wait_for 100 installed_run_value

echo "== the silent uninstall, with the program running"
sleep 1
uninstaller=$(wine reg query "$uninstall_key" /v QuietUninstallString 2>/dev/null | tr -d '\r' |
  sed -n 's/.*REG_SZ *"\(.*\)" \/S$/\1/p')
wine "$uninstaller" /S || true
uninstalled() { ! wine reg query "$uninstall_key" >/dev/null 2>&1; }
check "the silent uninstall takes the Apps & features entry away" wait_for 300 uninstalled
check "the running copy was closed" program_ends_within 50
check "with status 0 ($ended_status)" ended_with_0
stop_program
check "no program file is left" bash -c "! { [[ -d '$installed' ]] && [[ -n \$(find '$installed' -type f) ]]; }"
check "the Start-menu shortcut is gone" test ! -e "$shortcut"
check "the Run value is gone" bash -c "! wine reg query '$run_key' /v pickora >/dev/null 2>&1"
check "the settings stay" test -d "$settings"

stop_program
exit $((failures > 0))
