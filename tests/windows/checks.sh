# Shared by the shell tests under Wine (sourced): each check prints one line and counts a failure
# without stopping, so one run reports every fault; the test ends with `exit $((failures > 0))`.
failures=0
check() { # check <description> <command...>
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
wait_for() { # wait_for <tenths of a second> <command...>
  local tries=$1
  shift
  for ((i = 0; i < tries; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
# A Windows environment variable as the prefix sets it (APPDATA, LOCALAPPDATA, ...).
windows_variable() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
# Notepad stands for "another program". Its first start on a fresh prefix, on a loaded machine,
# can take far longer than later ones: wait generously, and say so when it never shows.
notepad_window() { xdotool search --onlyvisible --name 'Notepad' 2>/dev/null | head -1; }
has_notepad_window() { [[ -n $(notepad_window) ]]; }
wait_for_notepad() {
  if ! wait_for 600 has_notepad_window; then
    echo "FAILED: Notepad did not show within 60 s; nothing after it can run"
    exit 1
  fi
}
