#!/usr/bin/env bash
# The real program with its hot keys through a desktop portal: a private session bus with the
# test's fake GlobalShortcuts portal (or none), and the program under Xvfb told to use the portal
# service, one case per run: bundle_test.sh CASE
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"

: "${PICKORA_FAKE_PORTAL:?the fake portal program}"
: "${PICKORA_PORTAL_BUS_CONFIG:?the private bus configuration}"

# A session bus of the test's own: nothing on it starts on demand, so no real portal answers.
start_bus() {
  dbus-daemon --config-file="$PICKORA_PORTAL_BUS_CONFIG" --print-address=3 --nofork --nopidfile 3>"$work/bus" &
  pids+=($!)
  for _ in $(seq 100); do [[ -s "$work/bus" ]] && break; sleep 0.05; done
  [[ -s "$work/bus" ]] || fail "no private session bus could be started"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
}

start_portal() {
  "$PICKORA_FAKE_PORTAL" "$@" >"$work/portal.log" &
  pids+=($!)
  for _ in $(seq 100); do grep -qx ready "$work/portal.log" && return 0; sleep 0.05; done
  fail "the fake portal did not start"
}

wait_for_log() { # wait_for_log FILE TEXT
  for _ in $(seq 100); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  fail "'$2' never reached $1: $(cat "$1" 2>/dev/null)"
}

export PICKORA_HOT_KEY_SERVICE=portal
start_bus
start_desktop

case "$1" in
activated-shows-the-window)
  start_portal
  start_program
  id=$(wait_window)
  wait_for_log "$work/portal.log" "$(printf 'bind\topenPickora|Open Pickora|CTRL+ALT+period')"
  xdotool windowactivate --sync "$id"
  xdotool key Escape
  wait_until_hidden
  activate() {
    dbus-send --bus="$DBUS_SESSION_BUS_ADDRESS" --print-reply --dest=org.freedesktop.portal.Desktop \
      /org/freedesktop/portal/desktop org.pickora.FakePortal.Activate string:openPickora "string:$1" >/dev/null
  }
  activate token-1
  wait_window >/dev/null
  xdotool key Escape
  wait_until_hidden
  # Every activation brings it back, with a token or without.
  activate ""
  wait_window >/dev/null
  # The table was bound once: showing and hiding the window binds nothing again.
  [[ "$(grep -c '^bind' "$work/portal.log")" == 1 ]] || fail "bound more than once: $(cat "$work/portal.log")"
  ;;
no-portal-says-why-and-runs-on)
  start_program
  wait_window >/dev/null
  wait_for_log "$work/err.1.log" "system-wide hot keys are not available: no desktop portal runs in this session"
  kill -0 "$program" || fail "the program ended"
  ;;
refused-binding-is-reported)
  start_portal --bind-response 2
  start_program
  wait_window >/dev/null
  wait_for_log "$work/err.1.log" "the desktop could not bind the global shortcuts (response 2)"
  kill -0 "$program" || fail "the program ended"
  ;;
*)
  fail "unknown case $1"
  ;;
esac
echo "PASS: $1"
