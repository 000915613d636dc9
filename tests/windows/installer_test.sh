#!/usr/bin/env bash
# The installer as a user meets it: a silent install of the bundle into the per-user programs
# folder, its entries in the registry and the Start menu, an update over a running copy, and a
# silent uninstall that takes away what was installed and nothing of the user's.
#   installer_test.sh INSTALLER BUNDLE_DIR PREVIOUS_INSTALLER
# PREVIOUS_INSTALLER is of an earlier version whose bundle held files the current one does not.
# Needs WINEPREFIX and DISPLAY (scripts/test-windows.sh sets them up); installs into that prefix.
set -euo pipefail
installer=$1
bundle=$2
previous_installer=$3
runner_pid=
cleanup() {
  if [[ -n $runner_pid ]]; then
    kill "$runner_pid" 2>/dev/null || true
    wait "$runner_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

source "$(dirname "$0")/checks.sh"
reg_value() { # reg_value <key> <name>: the value's data, as reg prints it
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^    $2    REG_[A-Z_]*    //p"
}
has_no_key() { ! wine reg query "$1" >/dev/null 2>&1; }
has_no_value() { ! wine reg query "$1" /v "$2" >/dev/null 2>&1; }
version_string() { # version_string <exe> <key>: a string of the program's version record
  strings -el "$1" | grep -A1 -x "$2" | tail -1
}
# The installed tree is the bundle, byte for byte, with the uninstaller and the given extra files.
same_as_bundle() { # same_as_bundle <folder> [extra file...]
  local folder=$1 excludes=(-x uninstall.exe)
  shift
  for extra in "$@"; do excludes+=(-x "$extra"); done
  diff -r "${excludes[@]}" "$bundle" "$folder" >/dev/null
}
files_under() { # files_under <folder>: the files below it, relative and sorted; none if it is gone
  [[ -d $1 ]] || return 0
  (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
}
start_program() { # start_program <exe> [environment...]
  env "${@:2}" wine "$1" &
  runner_pid=$!
}
program_window() { xdotool search --onlyvisible --class pickora.exe >/dev/null 2>&1; }
program_runs() { kill -0 "$runner_pid" 2>/dev/null; }
program_ended() { ! program_runs; }
stop_program() {
  kill "$runner_pid" 2>/dev/null || true
  wait "$runner_pid" 2>/dev/null || true
  runner_pid=
}
# The uninstaller copies itself to a temporary folder and returns while the copy works; the
# copy's last step removes the Uninstall key, so the key's going marks the end.
uninstall() { # uninstall: runs the registered quiet uninstall and waits for it
  local command exe
  command=$(reg_value "$uninstall_key" QuietUninstallString)
  exe=${command#\"}
  exe=${exe%\" /S}
  wine "$exe" /S
  wait_for 300 has_no_key "$uninstall_key"
}

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pickora'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
local_appdata=$(windows_variable LOCALAPPDATA)
appdata=$(windows_variable APPDATA)
instdir_win="$local_appdata\\Programs\\Pickora"
instdir=$(winepath -u "$instdir_win")
instdir=${instdir%/}
shortcut=$(winepath -u "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\Pickora.lnk")
# A test prefix: what an earlier, failed run left is cleared.
rm -rf "$instdir" "$shortcut"
wine reg delete "$uninstall_key" /f >/dev/null 2>&1 || true

echo "== silent install"
status=0
wine "$installer" /S || status=$?
check "the installer succeeds" test "$status" -eq 0
check "every file of the bundle is installed, folders and odd names too" same_as_bundle "$instdir"
check "the uninstaller is installed" test -f "$instdir/uninstall.exe"
check "and the third-party notices beside the program" test -f "$instdir/THIRD-PARTY-NOTICES.txt"
# Start at login and the settings folder are named by the product name of the version record.
product=$(version_string "$instdir/pickora.exe" ProductName)
check "the program carries a product name" test -n "$product"
check "the shortcut is in the Start menu and starts the installed program" \
  grep -qF "$instdir_win\\pickora.exe" <(strings -el "$shortcut")
check "Apps & features shows Pickora" test "$(reg_value "$uninstall_key" DisplayName)" = Pickora
check "with the program's version" \
  test "$(reg_value "$uninstall_key" DisplayVersion)" = "$(version_string "$instdir/pickora.exe" ProductVersion)"
check "and its publisher" test "$(reg_value "$uninstall_key" Publisher)" = Pickora
check "and its icon" test "$(reg_value "$uninstall_key" DisplayIcon)" = "$instdir_win\\pickora.exe,0"
check "the install location is recorded" test "$(reg_value "$uninstall_key" InstallLocation)" = "$instdir_win"
check "the uninstall command is quoted" \
  test "$(reg_value "$uninstall_key" UninstallString)" = "\"$instdir_win\\uninstall.exe\""
check "the quiet uninstall command adds /S" \
  test "$(reg_value "$uninstall_key" QuietUninstallString)" = "\"$instdir_win\\uninstall.exe\" /S"
check "there is nothing to modify or repair" \
  test "$(reg_value "$uninstall_key" NoModify) $(reg_value "$uninstall_key" NoRepair)" = "0x1 0x1"
# NSIS counts each file in whole kilobytes, rounded up.
estimated=$(($(reg_value "$uninstall_key" EstimatedSize)))
bundle_kb=$(find "$bundle" -type f -printf '%s\n' | awk '{ kb += int(($1 + 1023) / 1024) } END { print kb }')
check "the estimated size is the bundle's ($estimated KB against $bundle_kb KB)" test "$estimated" -eq "$bundle_kb"

echo "== the installed program"
start_program "$instdir/pickora.exe"
check "the installed program starts and shows its window" wait_for 100 program_window

echo "== update over a running copy"
# What the program and the user add must outlive an update.
program_command="\"$instdir_win\\pickora.exe\" --headless"
wine reg add "$run_key" /v "$product" /d "$program_command" /f >/dev/null
settings=$(winepath -u "$appdata\\$product")
mkdir -p "$settings"
echo '{"theme": "dark"}' >"$settings/settings.json"
status=0
wine "$installer" /S || status=$?
check "the installer succeeds" test "$status" -eq 0
check "the running copy was asked to close and did" wait_for 50 program_ended
stop_program
check "every file of the bundle is in place" same_as_bundle "$instdir"
check "start at login stays" test "$(reg_value "$run_key" "$product")" = "$program_command"
check "the shortcut stays" test -f "$shortcut"

echo "== a copy that does not close"
# The stub engine answers WM_CLOSE itself, as a program busy with something might.
start_program "$instdir/pickora.exe" PICKORA_STUB_ENGINE_CLAIM=0x0010
wait_for 100 program_window || true
status=0
wine "$installer" /S || status=$?
check "the silent installer gives up (exit code 2, got $status)" test "$status" -eq 2
check "the copy still runs" program_runs
check "and its files are untouched" same_as_bundle "$instdir"
stop_program

echo "== silent uninstall, with the program running"
start_program "$instdir/pickora.exe"
wait_for 100 program_window || true
check "the uninstall finishes" uninstall
check "the program was closed" wait_for 50 program_ended
stop_program
check "no program file is left" test -z "$(files_under "$instdir")"
check "the install folder is gone" test ! -e "$instdir"
check "the Start-menu shortcut is gone" test ! -e "$shortcut"
check "start at login is gone" has_no_value "$run_key" "$product"
check "the settings stay" grep -qF '"theme"' "$settings/settings.json"

echo "== a folder of the user's choosing"
# Picked in the dialog (or with /D=, which takes the rest of the command line, spaces and all),
# it may already hold the user's files: those stay, and so does the folder.
chosen_win="$local_appdata\\My Tools"
chosen=$(winepath -u "$chosen_win")
chosen=${chosen%/}
rm -rf "$chosen"
mkdir -p "$chosen/data"
echo notes >"$chosen/notes.txt"
echo mine >"$chosen/data/mine.txt"
status=0
wine cmd /c "$(winepath -w "$installer") /S /D=$chosen_win" || status=$?
check "the installer succeeds" test "$status" -eq 0
check "every file of the bundle is installed beside the user's" same_as_bundle "$chosen" notes.txt mine.txt
check "the install location is that folder" test "$(reg_value "$uninstall_key" InstallLocation)" = "$chosen_win"
check "the quiet uninstall command is quoted around the space" \
  test "$(reg_value "$uninstall_key" QuietUninstallString)" = "\"$chosen_win\\uninstall.exe\" /S"
echo "a file of the user's own" >"$chosen/data/pickora_assets/later.txt"
wine reg add "$run_key" /v "$product" /d "\"$chosen_win\\pickora.exe\" --headless" /f >/dev/null
check "the uninstall finishes" uninstall
check "the user's files are left, and only they" \
  test "$(files_under "$chosen")" = "$(printf '%s\n' data/mine.txt data/pickora_assets/later.txt notes.txt)"
check "the user's files are intact" \
  test "$(cat "$chosen/notes.txt" "$chosen/data/mine.txt")" = "$(printf 'notes\nmine')"
check "start at login is gone" has_no_value "$run_key" "$product"
rm -rf "$chosen"

echo "== update from a version that shipped more files"
status=0
wine "$previous_installer" /S || status=$?
check "the previous version installs" test "$status" -eq 0
check "with its files the current one lacks" \
  test -f "$instdir/retired.dll" -a -f "$instdir/data/pickora_assets/retired/old.png"
status=0
wine "$installer" /S || status=$?
check "the current version installs over it" test "$status" -eq 0
check "and what the previous one alone shipped is gone" same_as_bundle "$instdir"
check "the entry shows the current version" \
  test "$(reg_value "$uninstall_key" DisplayVersion)" = "$(version_string "$instdir/pickora.exe" ProductVersion)"
check "the uninstall finishes" uninstall
check "no program file is left" test -z "$(files_under "$instdir")"

rm -f "$settings/settings.json"
rmdir "$settings" 2>/dev/null || true

exit $((failures > 0))
