#!/usr/bin/env bash
# Shared set-up for the Wayland tests: a real headless sway of the test's own, a private session
# bus, private data, config and cache folders, one virtual keyboard on the seat for the whole test,
# and helpers to drive the program and look at the compositor's tree.
#
# sway refuses to run as root, and the tests run as root in CI: then sway, the program and every
# client run as the unprivileged user "nobody" (present on every Debian). That user may not be able
# to read the build folder (a clone under /root is 0700), so the bundle and the test tools are
# copied into the test's own folder, which belongs to that user. Run as another user, everything
# runs as that user.
set -euo pipefail

: "${PICKORA_BUNDLE:?the bundle folder}"
: "${PICKORA_ARTIFACTS:?the folder for screenshots}"
: "${PICKORA_VIRTUAL_KEYBOARD:?the virtual keyboard tool}"

work=$(mktemp -d /tmp/pickora-wayland.XXXXXX)
pids=()
keyboard_open=0

cleanup() {
  # A keyboard tool that has gone must not end the clean-up with a broken pipe.
  trap '' PIPE
  if ((keyboard_open)); then
    echo quit >&7 2>/dev/null || true
    exec 7>&-
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ -s "$work/sway.log" ]] && { echo "--- sway:" >&2; tail -n 15 "$work/sway.log" >&2; }
  for log in "$work"/err.*.log; do
    [[ -s "$log" ]] && { echo "--- $(basename "$log"):" >&2; tail -n 15 "$log" >&2; }
  done
  exit 1
}

# `"${as_user[@]}" command` runs a command as that user; started with & it is the process in $!.
if (($(id -u) == 0)); then
  run_uid=$(id -u nobody) run_gid=$(id -g nobody)
  as_user=(setpriv --reuid="$run_uid" --regid="$run_gid" --clear-groups --)
else
  run_uid=$(id -u) run_gid=$(id -g)
  as_user=()
fi

export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$PICKORA_ARTIFACTS"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp -r "$PICKORA_BUNDLE" "$work/bundle"
cp "$PICKORA_VIRTUAL_KEYBOARD" "$work/virtual_keyboard"
[[ -n "${PICKORA_ACTIVATION_TOKEN:-}" ]] && cp "$PICKORA_ACTIVATION_TOKEN" "$work/activation_token"
chown -R "$run_uid:$run_gid" "$work"
chmod 755 "$work"
"${as_user[@]}" test -x "$work/bundle/pickora" || fail "the user $run_uid cannot run the bundle's copy in $work"
# The processes start in a folder the user can enter (a terminal fails in one it cannot).
cd "$work"

# Nothing of an outer desktop leaks in: the program must take the Wayland platform.
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=wayland LANG=C.UTF-8

# Starts sway headless (no bar, one 1920x1080 output, no Xwayland) and a session bus, and waits
# until sway answers.
start_sway() {
  cat >"$work/sway.conf" <<'EOF'
output HEADLESS-1 mode 1920x1080
xwayland disable
focus_follows_mouse no
# What the README tells sway users: an activation request moves the focus (sway's default only
# marks the window urgent).
focus_on_window_activation smart
EOF
  chown "$run_uid:$run_gid" "$work/sway.conf"
  "${as_user[@]}" env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
  pids+=($!)
  local socket=
  for _ in $(seq 200); do
    socket=$(cd "$XDG_RUNTIME_DIR" && ls wayland-? 2>/dev/null | head -n 1 || true)
    [[ -n "$socket" ]] && ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock >/dev/null 2>&1 && break
    kill -0 "${pids[-1]}" 2>/dev/null || fail "sway ended at its start"
    sleep 0.05
  done
  [[ -n "$socket" ]] || fail "sway made no Wayland socket"
  export WAYLAND_DISPLAY=$socket
  SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -n 1)
  export SWAYSOCK
  for _ in $(seq 100); do "${as_user[@]}" swaymsg -t get_version >/dev/null 2>&1 && break; sleep 0.05; done
  "${as_user[@]}" swaymsg -t get_version >/dev/null 2>&1 || fail "sway does not answer on $SWAYSOCK"

  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
  "${as_user[@]}" dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$work/dbus.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [[ -S "$XDG_RUNTIME_DIR/bus" ]] && break; sleep 0.05; done
  [[ -S "$XDG_RUNTIME_DIR/bus" ]] || fail "no session bus: $(cat "$work/dbus.log")"
}

# The keyboard: one virtual keyboard that stays on the seat; commands go through a FIFO, and each
# is acknowledged in a file once sway has taken its keys.
start_keyboard() {
  mkfifo "$work/keys"
  : >"$work/key-acks"
  chown "$run_uid:$run_gid" "$work/keys" "$work/key-acks"
  "${as_user[@]}" "$work/virtual_keyboard" "$work/key-acks" <"$work/keys" >"$work/keyboard.log" 2>&1 &
  pids+=($!)
  exec 7>"$work/keys"
  keyboard_open=1
  acks=1
  wait_ack
}

wait_ack() {
  for _ in $(seq 200); do
    (($(wc -l <"$work/key-acks") >= acks)) && break
    sleep 0.025
  done
  local last
  last=$(sed -n "${acks}p" "$work/key-acks")
  [[ "$last" == ok || "$last" == ready ]] || fail "the virtual keyboard: ${last:-no answer} $(cat "$work/keyboard.log")"
}

keyboard_command() {
  echo "$*" >&7
  acks=$((acks + 1))
  wait_ack
}

# key COMBO... presses each combination in turn (Down, Return, ctrl+Return, Escape).
key() { for combo in "$@"; do keyboard_command key "$combo"; done; }
# type TEXT types it on the us layout.
type_text() { keyboard_command type "$1"; }
key_down() { keyboard_command down "$1"; }
key_up() { keyboard_command up "$1"; }

start_desktop() {
  start_sway
  start_keyboard
}

# The windows in sway's tree, one a line: "pid<TAB>app_id<TAB>focused<TAB>visible".
windows() {
  "${as_user[@]}" swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("type") in ("con", "floating_con") and node.get("pid"):
        print("%s\t%s\t%s\t%s" % (node["pid"], node.get("app_id") or "", node.get("focused"), node.get("visible")))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

# Starts the program (arguments passed on) as the user and remembers its process.
starts=0
start_program() {
  starts=$((starts + 1))
  "${as_user[@]}" "$work/bundle/pickora" "$@" >"$work/out.log" 2>"$work/err.$starts.log" &
  program=$!
  pids+=("$program")
}

# Whether the program has a visible window; with "focused", one that has the keyboard.
window_visible() {
  local want=${1:-}
  windows | awk -F'\t' -v pid="$program" -v want="$want" \
    '$1 == pid && $4 == "True" && (want != "focused" || $3 == "True") { found = 1 } END { exit !found }'
}

# Waits (at most 10 seconds) for the program's window to be visible and focused.
wait_window() {
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    window_visible focused && return 0
    if ! kill -0 "$program" 2>/dev/null; then
      local status=0
      wait "$program" || status=$?
      fail "the program (start $starts) ended with status $status"
    fi
    sleep 0.05
  done
  fail "no focused window of the program appeared; windows: $(windows)"
}

wait_until_hidden() {
  local deadline=$((SECONDS + 3))
  while ((SECONDS < deadline)); do window_visible || return 0; sleep 0.05; done
  fail "the window is still visible"
}

# The app id of the program's window.
app_id() { windows | awk -F'\t' -v pid="$program" '$1 == pid { print $2; exit }'; }

# Waits (at most 10 seconds) for a window of another client whose app id is $1 to have the keyboard.
wait_focused_app() {
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    windows | awk -F'\t' -v id="$1" '$2 == id && $3 == "True" { found = 1 } END { exit !found }' && return 0
    sleep 0.05
  done
  fail "the window '$1' does not have the keyboard; windows: $(windows)"
}

# A token of the compositor's, as a launcher or the desktop's shortcut gets one for what it starts.
activation_token() { "${as_user[@]}" "$work/activation_token" || fail "the compositor gave no activation token"; }

# Opens a foot terminal with the app id $1 (running `sleep`), which takes the keyboard.
open_other_window() {
  "${as_user[@]}" foot --app-id "$1" sleep 120 >"$work/foot-$1.log" 2>&1 &
  pids+=($!)
  wait_focused_app "$1"
}

# The clipboard as another client reads it.
clipboard() { "${as_user[@]}" timeout 5 wl-paste --no-newline 2>/dev/null || true; }

screenshot() { "${as_user[@]}" grim "$work/shot.png" && cp "$work/shot.png" "$PICKORA_ARTIFACTS/$1"; }

source "$(dirname "${BASH_SOURCE[0]}")/../support/program.sh" # wait_exit

preferences_file() { find "$XDG_DATA_HOME" -name 'preferences*' -not -name '*corrupt*' | head -n 1; }

# A foot terminal (app id "typing-target") in raw mode whose shell copies every byte it reads to
# $typed, with the keyboard.
open_terminal() {
  typed="$work/typed.txt"
  : >"$typed"
  chown "$run_uid:$run_gid" "$typed"
  "${as_user[@]}" foot --app-id typing-target sh -c 'stty raw -echo; exec cat > "$0"' "$typed" >"$work/foot.log" 2>&1 &
  local terminal=$!
  pids+=("$terminal")
  wait_focused_app typing-target
  # The shell has put the terminal in raw mode once it runs cat.
  for _ in $(seq 100); do pgrep -P "$terminal" -x cat >/dev/null && break; sleep 0.05; done
}
