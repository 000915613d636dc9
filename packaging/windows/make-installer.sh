#!/usr/bin/env bash
# Makes the Windows installer of a bundle folder with NSIS:
#   packaging/windows/make-installer.sh BUNDLE_DIR VERSION OUTFILE
# VERSION reads major.minor.patch+build (0.2.0+3), as the build names it, or four numbers.
# Everything in BUNDLE_DIR is installed; the uninstaller gets the list of exactly those files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fail() {
  echo "make-installer: $*" >&2
  exit 1
}

(($# == 3)) || fail "usage: make-installer.sh BUNDLE_DIR VERSION OUTFILE"
bundle=$1
version=$2
outfile=$3

command -v makensis >/dev/null || fail "makensis is missing: install NSIS 3 (Debian: apt-get install nsis)"
[[ -d $bundle ]] || fail "no bundle folder at '$bundle'"
bundle=$(cd "$bundle" && pwd)
[[ -f $bundle/pickora.exe ]] || fail "the bundle folder '$bundle' holds no pickora.exe"
[[ ! -e $bundle/uninstall.exe ]] || fail "the bundle holds an uninstall.exe, which is the uninstaller's name"

# The version record takes four numbers of at most 65535 each.
if [[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)\+([0-9]+)$ || $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)\.([0-9]+)$ ]]; then
  numbers=()
  for n in "${BASH_REMATCH[@]:1}"; do
    ((10#$n <= 65535)) || fail "version part $n is over 65535"
    numbers+=("$((10#$n))")
  done
  file_version=$(IFS=.; echo "${numbers[*]}")
else
  fail "the version must read major.minor.patch+build or four numbers, not '$version'"
fi

# Start at login is a Run value named by the product name of the program's version record
# (the program falls back to "pickora" without one).
run_name=$(sed -n 's/^ *VALUE "ProductName", "\([^"]*\)".*/\1/p' "$here/../../runner/windows/runner.rc" | head -1)
run_name=${run_name:-pickora}
[[ $run_name =~ ^[A-Za-z0-9._\ -]+$ ]] || fail "unexpected product name '$run_name' in runner.rc"

# Both paths are written into the script as they are.
[[ $bundle$outfile != *[\$\"]* ]] || fail "the bundle's and the installer's paths may hold neither \$ nor \""
mkdir -p "$(dirname "$outfile")"
outfile="$(cd "$(dirname "$outfile")" && pwd)/$(basename "$outfile")"
list=$(mktemp "${TMPDIR:-/tmp}/pickora-uninstall.XXXXXX.nsh")
trap 'rm -f "$list"' EXIT

# Names become NSIS strings: a name Windows cannot hold, or a link the installer would copy as
# something else, is refused rather than installed in a form the uninstaller would not find.
odd=$(cd "$bundle" && find . -mindepth 1 ! -type f ! -type d -print -quit)
[[ -z $odd ]] || fail "the bundle holds '$odd', which is neither a file nor a folder"
files=()
folders=()
while IFS= read -r -d '' path; do files+=("${path#./}"); done < <(cd "$bundle" && find . -type f -print0 | LC_ALL=C sort -z)
# Reverse order puts every folder before its parent.
while IFS= read -r -d '' path; do folders+=("${path#./}"); done < <(cd "$bundle" && find . -mindepth 1 -type d -print0 | LC_ALL=C sort -rz)
for path in "${files[@]}" "${folders[@]}"; do
  [[ $path != *[$'\001'-$'\037'\\\"\<\>:\|?*]* ]] || fail "the bundle holds '$path', a name Windows cannot hold"
done
nsis_path() { # nsis_path <relative path>: sets $nsis to it as an NSIS string under $INSTDIR
  local path=${1//\$/\$\$}
  nsis="\"\$INSTDIR\\${path//\//\\}\""
}
{
  echo "; The bundle's files and folders, for the uninstaller. Made by make-installer.sh."
  echo '!macro PICKORA_REMOVE_FILES'
  for path in "${files[@]}"; do nsis_path "$path" && echo "  Delete $nsis"; done
  for path in "${folders[@]}"; do nsis_path "$path" && echo "  RMDir $nsis"; done
  echo '!macroend'
} >"$list"

makensis -V2 -WX -INPUTCHARSET UTF8 \
  "-DBUNDLE_DIR=$bundle" "-DUNINSTALL_LIST=$list" "-DVERSION=$file_version" \
  "-DDISPLAY_VERSION=$version" "-DRUN_VALUE_NAME=$run_name" "-DOUTFILE=$outfile" \
  "$here/pickora.nsi"
echo "make-installer: wrote $outfile"
