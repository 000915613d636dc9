#!/usr/bin/env bash
# Shell helpers about the program under test, shared by the end-to-end harnesses (X11 and Wayland).
# They use $program, the process the harness started.

# Waits (at most 10 seconds) for the program to end; its exit status goes to $exit_status.
# No watchdog subshell: a killed subshell would run the clean-up trap and tear the desktop down.
wait_exit() {
  local deadline=$((SECONDS + 10))
  while kill -0 "$program" 2>/dev/null && [[ "$(ps -o stat= -p "$program" 2>/dev/null)" != Z* ]] &&
    ((SECONDS < deadline)); do
    sleep 0.05
  done
  kill -9 "$program" 2>/dev/null || true
  exit_status=0
  wait "$program" || exit_status=$?
}

# Keeps the setting "typeIntoPreviousWindow" ($1: on or off) as the settings store holds it (a CBOR
# map of one entry, true or false), in place of the settings store a first start writes (its
# shortcut table). Uses the harness's start_program and fail; where the program runs as another
# user ($run_uid), the file is made that user's.
preset_typing() {
  start_program --headless
  local config=
  for _ in $(seq 100); do
    config=$(find "$XDG_DATA_HOME" -name pickora.config.cbor | head -n 1)
    [[ -n "$config" ]] && break
    sleep 0.05
  done
  [[ -n "$config" ]] || fail "the program made no settings store: $(cat "$work/err.$starts.log")"
  kill "$program"
  wait_exit
  local value='\xf4'
  [[ $1 == on ]] && value='\xf5'
  printf "\\xa1\\x76typeIntoPreviousWindow$value" >"$config"
  if [[ -n "${run_uid:-}" ]]; then chown "$run_uid:$run_gid" "$config"; fi
}
