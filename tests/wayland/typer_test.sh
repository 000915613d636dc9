#!/usr/bin/env bash
# The Wayland typer's own tests (wayland_tests, suite WaylandPickTyperTest) against sway, typing
# into a foot terminal that copies what it reads to a file.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
: "${PICKORA_WAYLAND_TESTS:?the test program}"

cp "$PICKORA_WAYLAND_TESTS" "$work/wayland_tests"
chown "$run_uid:$run_gid" "$work/wayland_tests"
# The seat keeps a keyboard of its own throughout, as a desktop does: the typer's keyboard comes
# and goes beside it.
start_desktop
open_terminal
# The engine library from the bundle's copy: the build folder may be closed to the user.
"${as_user[@]}" env PICKORA_TYPED_FILE="$typed" LD_LIBRARY_PATH="$work/bundle/lib" \
  "$work/wayland_tests" --gtest_filter='WaylandPickTyperTest.*' || fail "the typer's tests failed"
echo "PASS"
