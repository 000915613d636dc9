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
source "$(dirname "$0")/npm_pack_checked.sh"
npm_pack_checked "$package" "$integrity" "$cache"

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
