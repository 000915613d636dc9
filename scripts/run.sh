#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pickora (arguments are passed on, e.g. --headless).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/bundle/pickora" "$@"
