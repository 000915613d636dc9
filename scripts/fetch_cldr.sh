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
command -v npm >/dev/null || fail "npm is not installed (the set-up script installs it)."
command -v node >/dev/null || fail "node is not installed (the set-up script installs it)."

mkdir -p "$cache"
rm -f "$cache"/*.tgz "$stamp"
if ! (cd "$cache" && npm pack --silent --prefer-offline "$package" >/dev/null 2>"$cache/npm.log"); then
  cat "$cache/npm.log" >&2
  fail "could not download $package from the npm registry."
fi
tarball=$(ls "$cache"/*.tgz 2>/dev/null | head -n 1)
[[ -n "$tarball" ]] || fail "npm pack produced no archive for $package."

actual=$(node -e 'const c=require("crypto"),f=require("fs");
  process.stdout.write("sha512-"+c.createHash("sha512").update(f.readFileSync(process.argv[1])).digest("base64"))' "$tarball")
[[ "$actual" == "$integrity" ]] || fail "integrity check failed for $package: expected $integrity, got $actual."

rm -rf "$cache/package"
tar -xzf "$tarball" -C "$cache" || fail "the archive of $package is incomplete."
rm -f "$tarball"
[[ -f "$cache/package/LICENSE" ]] || fail "the archive of $package has no LICENSE."
echo "$integrity" >"$stamp"
echo "fetch_cldr: unpacked $package into $cache/package"
