#!/usr/bin/env bash
# Fetches one pinned package of CLDR emoji annotations from the npm registry, checks its integrity
# hash and unpacks it, for the generator of the per-language search names.
# Usage: fetch_cldr.sh <package@version> <integrity> <cache-dir>
set -euo pipefail
package=$1 integrity=$2 cache=$3
stamp="$cache/.installed"

if [[ -f "$stamp" && "$(cat "$stamp")" == "$integrity" && -d "$cache/package" ]]; then
  exit 0
fi

fail() { echo "fetch_cldr: $*" >&2; exit 1; }
source "$(dirname "$0")/npm_pack_checked.sh"
rm -f "$stamp"
npm_pack_checked "$package" "$integrity" "$cache"

rm -rf "$cache/package"
tar -xzf "$tarball" -C "$cache" || fail "the archive of $package is incomplete."
rm -f "$tarball"
[[ -f "$cache/package/LICENSE" ]] || fail "the archive of $package has no LICENSE."
echo "$integrity" >"$stamp"
echo "fetch_cldr: unpacked $package into $cache/package"
