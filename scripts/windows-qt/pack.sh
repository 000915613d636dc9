#!/usr/bin/env bash
# Packs a complete prefix of build-qt.sh as qt6-mingw-w64.tar.xz (+ .sha256), recipe.sha256 first,
# for shared/deps beside the clone, where build-qt.sh unpacks it instead of building.
#   scripts/windows-qt/pack.sh [prefix [output folder]]
# (defaults: the prefix of the current recipe, /var/cache/pickora)
set -Eeuo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
die() {
  echo "pack: error: $*" >&2
  exit 1
}

prefix=${1:-$("$here/build-qt.sh" --print-prefix)}
out=${2:-/var/cache/pickora}
prefix=${prefix%/}
[[ -f $prefix/.complete ]] || die "$prefix is not a complete build (no .complete); run build-qt.sh first"
[[ -s $prefix/recipe.sha256 ]] || die "$prefix has no recipe.sha256"
[[ -s $prefix/install-prefix.txt ]] || die "$prefix has no install-prefix.txt"
mkdir -p "$out"
name=qt6-mingw-w64.tar.xz

# recipe.sha256 leads, so build-qt.sh can read it without unpacking the rest; .complete stays out:
# the unpacking side marks completion itself, last.
mapfile -t rest < <(cd "$prefix" && find . -mindepth 1 -maxdepth 1 ! -name recipe.sha256 ! -name .complete -printf '%P\n' | sort)
tmp=$out/.$name.partial
nice -n 19 tar -C "$prefix" --sort=name --owner=0 --group=0 --numeric-owner -cf - recipe.sha256 "${rest[@]}" |
  nice -n 19 xz -T2 -6 >"$tmp"
mv "$tmp" "$out/$name"
(cd "$out" && sha256sum "$name" >"$name.sha256")
echo "pack: $out/$name ($(du -h "$out/$name" | cut -f1)), key $(cat "$prefix/recipe.sha256")"
