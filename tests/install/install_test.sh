#!/usr/bin/env bash
# Installs the build as a user or a distribution would, into scratch folders, and runs what was
# installed. Usage: install_test.sh destdir|deb <build-dir>
set -euo pipefail
case_name=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "install test: $*" >&2
  exit 1
}

# The installed command-line tool answers as the built one does.
check_cli() {
  local cli=$1
  [[ -x $cli ]] || fail "$cli is missing"
  local first
  first=$("$cli" emoji pizza | sed -n 1p)
  [[ $first == *"🍕"* ]] || fail "the installed pickora-cli answered '$first' for pizza"
  # It finds the search languages in the installed bundle.
  first=$("$cli" emoji --lang de Herz | sed -n 1p)
  [[ $first == *"rotes Herz"* ]] || fail "the installed pickora-cli answered '$first' for Herz in German"
}

# The notices installed are the bundle's, with the GNU licences the build adds from the system.
check_notices() {
  local notices=$1
  cmp -s "$notices" "$build/bundle/THIRD-PARTY-NOTICES.txt" || fail "the installed notices are not the bundle's"
  local licence
  for licence in LGPL-3 GPL-3; do
    if [[ -f /usr/share/common-licenses/$licence ]]; then
      grep -qxF "$(sed -n 2p "/usr/share/common-licenses/$licence")" "$notices" ||
        fail "the notices lack the text of $licence"
    fi
  done
}

# The package's copyright file names every part of others that the notices list for it (all
# but the Windows product's own).
check_copyright() {
  local copyright=$1 notices=$2 flat heading
  [[ -f $copyright ]] || fail "the package has no copyright file"
  flat=$(sed 's/^ \.$//; s/^ //' "$copyright" | tr '\n' ' ' | tr -s ' ')
  while IFS= read -r heading; do
    [[ ${flat,,} == *"${heading,,}"* ]] || fail "the copyright file does not name '$heading' of the notices"
  done < <(awk 'prev ~ /^[0-9]+\. / && /^-+$/ { print prev } { prev = $0 }' "$notices" |
    grep -v '(Windows only)' | sed 's/^[0-9]*\. //; s/ (Linux only)$//')
}

check_tree() {
  local prefix=$1
  local bundle=$prefix/lib/pickora
  for f in "$bundle/pickora" "$bundle/README.txt" "$bundle/THIRD-PARTY-NOTICES.txt" "$bundle/lib/libpickora_engine.so" "$bundle/data/app.so" \
    "$bundle/data/pickora_assets/assets/logo.png" "$bundle/data/pickora_assets/assets/twemoji/1f355.png" \
    "$bundle/data/pickora_assets/assets/tenor.png" "$bundle/data/pickora_assets/assets/giphy.png" \
    "$prefix/share/applications/pickora.desktop" "$prefix/share/icons/hicolor/scalable/apps/pickora.svg" \
    "$prefix/share/icons/hicolor/16x16/apps/pickora.png" "$prefix/share/icons/hicolor/256x256/apps/pickora.png"; do
    [[ -e $f ]] || fail "${f#"$scratch"} was not installed"
  done
  check_notices "$bundle/THIRD-PARTY-NOTICES.txt"
  [[ $(readlink "$prefix/bin/pickora") == ../lib/pickora/pickora ]] || fail "bin/pickora does not point into the bundle"
  [[ -x $prefix/bin/pickora ]] || fail "bin/pickora does not reach the program"
  # The program finds its engine beside itself, wherever the bundle lands.
  if ldd "$bundle/pickora" | grep -q 'libpickora_engine.so => not found'; then fail "the program cannot find its engine"; fi
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/pickora.desktop" || fail "the launcher file is not valid"
  fi
  check_cli "$prefix/bin/pickora-cli"
}

case $case_name in
destdir)
  DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr/local >/dev/null
  check_tree "$scratch/root/usr/local"
  ;;
deb)
  (cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >/dev/null)
  deb=$(ls "$scratch"/out/pickora_*.deb)
  depends=$(dpkg-deb -f "$deb" Depends)
  dpkg-deb -x "$deb" "$scratch/root"
  # Every library package the binaries need is a dependency (the list is kept by hand).
  mkdir -p "$scratch/shlibs/debian"
  printf 'Source: pickora\n\nPackage: pickora\nArchitecture: any\n' >"$scratch/shlibs/debian/control"
  needed=$(cd "$scratch/shlibs" && dpkg-shlibdeps -O -e"$scratch/root/usr/lib/pickora/pickora" \
    -e"$scratch/root/usr/lib/pickora/lib/libpickora_engine.so" -e"$scratch/root/usr/lib/pickora/data/app.so" \
    -e"$scratch/root/usr/bin/pickora-cli" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
  [[ -n $needed ]] || fail "dpkg-shlibdeps found nothing"
  for d in $(echo "$needed" | tr ',' '\n' | awk '{print $1}') fonts-noto-color-emoji; do
    [[ ", $depends," == *", $d "* || ", $depends," == *", $d,"* ]] || fail "the package does not depend on $d ($depends)"
  done
  check_tree "$scratch/root/usr"
  check_copyright "$scratch/root/usr/share/doc/pickora/copyright" "$scratch/root/usr/lib/pickora/THIRD-PARTY-NOTICES.txt"
  if command -v lintian >/dev/null; then
    lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" || fail "lintian reports errors"
  fi
  ;;
*) fail "unknown case $case_name" ;;
esac
echo "install test $case_name: passed"
