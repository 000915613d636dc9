#!/usr/bin/env bash
# The window through a screen reader's eyes: a session bus of its own, the accessibility bus it
# starts, the program with Qt's AT-SPI bridge on, and a real client (pyatspi) that listens and
# drives. Usage: screen_reader_test.sh CASE
set -euo pipefail
source "$(dirname "$0")/lib.sh"
case=$1

start_desktop
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
start_program
wait_window >/dev/null
/usr/bin/python3 "$(dirname "$0")/screen_reader.py" "$case" "$PICKORA_BUNDLE/pickora-cli" ||
  fail "the screen reader's view ($case); the program said: $(cat "$work/err.$starts.log")"
