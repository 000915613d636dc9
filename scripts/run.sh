#!/usr/bin/env bash
# Installs what is missing, builds, and runs Pickora. The picker window is still being built, so
# for now this runs the command-line companion on an example query (or on your arguments).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
if (($# == 0)); then
  echo "The picker window is not built yet; showing pickora-cli on the example query \"thumbs up\":"
  set -- emoji "thumbs up"
fi
exec "$root/build/bundle/pickora-cli" "$@"
