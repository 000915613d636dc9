#!/usr/bin/env bash
# Fetches the pinned Twemoji picture package from the npm registry, checks its integrity hash,
# and installs its 64-pixel pictures under their picture keys: hexadecimal code points without
# leading zeros, joined by "-", U+FE0F dropped unless the sequence holds U+200D.
# Usage: fetch_twemoji.sh <package@version> <integrity> <cache-dir> <picture-dir>
set -euo pipefail
package=$1 integrity=$2 cache=$3 out=$4
stamp="$out/.installed"

if [[ -f "$stamp" && "$(cat "$stamp")" == "$integrity" && -f "$cache/package/emoji.json" ]]; then
  exit 0
fi

fail() { echo "fetch_twemoji: $*" >&2; exit 1; }
command -v npm >/dev/null || fail "npm is not installed (the set-up script installs it)."
command -v node >/dev/null || fail "node is not installed (the set-up script installs it)."

mkdir -p "$cache"
rm -f "$cache"/*.tgz
if ! (cd "$cache" && npm pack --silent "$package" >/dev/null 2>"$cache/npm.log"); then
  cat "$cache/npm.log" >&2
  fail "could not download $package from the npm registry."
fi
tarball=$(ls "$cache"/*.tgz 2>/dev/null | head -n 1)
[[ -n "$tarball" ]] || fail "npm pack produced no archive for $package."

actual=$(node -e 'const c=require("crypto"),f=require("fs");
  process.stdout.write("sha512-"+c.createHash("sha512").update(f.readFileSync(process.argv[1])).digest("base64"))' "$tarball")
[[ "$actual" == "$integrity" ]] || fail "integrity check failed for $package: expected $integrity, got $actual."

rm -rf "$cache/package"
tar -xzf "$tarball" -C "$cache" package/emoji.json package/LICENSE package/img/twitter/64 \
  || fail "the archive of $package is incomplete."

rm -rf "$out"
mkdir -p "$out"
count=0
for file in "$cache"/package/img/twitter/64/*.png; do
  name=${file##*/}
  name=${name%.png}
  IFS=- read -ra points <<<"$name"
  joined=0
  for p in "${points[@]}"; do [[ $p == 200d ]] && joined=1; done
  key=""
  for p in "${points[@]}"; do
    [[ $joined == 0 && $p == fe0f ]] && continue
    p=${p#"${p%%[!0]*}"}
    key+=${key:+-}${p:-0}
  done
  mv "$file" "$out/$key.png"
  count=$((count + 1))
done
rm -rf "$cache/package/img"
cp "$cache/package/LICENSE" "$out/LICENSE-emoji-datasource"
cat >"$out/NOTICE" <<'EOT'
Emoji pictures: Twemoji by Twitter, Inc. and other contributors, licensed under CC-BY 4.0
(https://creativecommons.org/licenses/by/4.0/), as packaged by emoji-datasource-twitter.
EOT
[[ $count -gt 0 ]] || fail "no pictures found in $package."
echo "$integrity" >"$stamp"
echo "fetch_twemoji: installed $count pictures into $out"
