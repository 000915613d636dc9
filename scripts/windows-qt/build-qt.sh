#!/usr/bin/env bash
# Cross-builds Qt 6.4.2 (qtbase from Debian's source package) and QCoro 0.8.0 for 64-bit Windows
# with mingw-w64, as DLLs, into a cache folder outside the clone named after a hash of this recipe.
#   scripts/windows-qt/build-qt.sh                  build, unpack or reuse; prints the prefix last
#   scripts/windows-qt/build-qt.sh --print-prefix   only prints where the prefix is (or would be)
#   scripts/windows-qt/build-qt.sh --print-key      only prints the recipe's key
# Environment:
#   PICKORA_QT_CACHE=<dir>       the install prefix (default /var/cache/pickora/qt6-mingw-w64-<key>)
#   PICKORA_QT_JOBS=<n>          parallel compile jobs (default: the number of cores)
#   PICKORA_QT_REUSE_BUILD=1     resume a qtbase build folder left by an older version of this
#                                recipe instead of starting it afresh (for fixing the recipe mid-way)
# Only the prefix goes to stdout; progress goes to stderr.
set -Eeuo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

qtbase_version=6.4.2+dfsg-10
qtsvg_version=6.4.2-2
qcoro_version=0.8.0
mingw=x86_64-w64-mingw32

work=/var/cache/pickora
deps=$root/../shared/deps
archive=$deps/qt6-mingw-w64.tar.xz
qcoro_tarball=$deps/qcoro-$qcoro_version.tar.xz

msg() { echo "build-qt: $*" >&2; }
die() {
  echo "build-qt: error: $*" >&2
  exit 1
}
trap 'echo "build-qt: error: \"$BASH_COMMAND\" failed (line $LINENO, status $?)" >&2' ERR

# The key covers every file that shapes the result, and the source versions.
recipe_key() {
  local f
  shopt -s nullglob
  for f in "$here/build-qt.sh" "$here/mingw-w64-qt.toolchain.cmake" "$here"/*.patch; do
    printf '%s  %s\n' "$(sha256sum <"$f" | cut -d' ' -f1)" "$(basename "$f")"
  done
  shopt -u nullglob
  printf 'qt6-base %s\nqt6-svg %s\nqcoro %s\n' "$qtbase_version" "$qtsvg_version" "$qcoro_version"
}
key=$(recipe_key | sha256sum | cut -d' ' -f1)
prefix=${PICKORA_QT_CACHE:-$work/qt6-mingw-w64-${key:0:16}}
prefix=${prefix%/}

case ${1:-} in
  --print-prefix) echo "$prefix"; exit 0 ;;
  --print-key) echo "$key"; exit 0 ;;
  "") ;;
  *) die "unknown option $1 (see the head of $0)" ;;
esac

if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

# From here on everything heavy: keep out of the way of other builds on the machine.
renice -n 19 -p $$ >/dev/null 2>&1 || true
exec 3>&1 1>&2 # tool output to stderr; the prefix alone to stdout at the end

[[ $(id -u) -eq 0 ]] || die "needs root (apt-get and $work); run it with sudo"
mkdir -p "$work"
exec 9>"$work/.build-qt.lock"
if ! flock -n 9; then
  msg "another build-qt.sh is running; waiting for it"
  flock 9
fi
if [[ -f $prefix/.complete ]]; then # the other run made it
  echo "$prefix" >&3
  exit 0
fi

msg "recipe key $key"
msg "prefix $prefix"

times=()
phase_name=
phase_t0=0
run_t0=$(date +%s)
phase() {
  phase_name=$1
  phase_t0=$(date +%s)
  msg "== $phase_name"
}
phase_done() {
  local dt=$(($(date +%s) - phase_t0)) load
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  times+=("$(printf '%-30s %6d s  %3dm%02ds   load %s' "$phase_name" "$dt" $((dt / 60)) $((dt % 60)) "$load")")
  msg "== $phase_name: ${dt}s (load $load)"
}

sha256_of() { sha256sum <"$1" | cut -d' ' -f1; }
# A "<hash>  <name>" file beside the file it describes.
check_sha256_file() {
  local file=$1 expected
  [[ -f $file.sha256 ]] || return 1
  expected=$(cut -d' ' -f1 <"$file.sha256")
  [[ $(sha256_of "$file") == "$expected" ]]
}

# Marks the prefix complete: the key, the phase times, the marker last. An unpacked prefix keeps
# the times of the build that made it and adds its own line.
finish() {
  local how=$1 total=$(($(date +%s) - run_t0)) out=$prefix/build-times.txt
  printf '%s\n' "$key" >"$prefix/recipe.sha256"
  [[ $how == unpacked* ]] || : >"$out"
  {
    echo "# build-qt.sh: $how on $(date -u +%Y-%m-%dT%H:%M:%SZ), $(nproc) cores"
    printf '%s\n' "${times[@]}"
    printf '%-30s %6d s  %3dm%02ds\n' total "$total" $((total / 60)) $((total % 60))
  } >>"$out"
  touch "$prefix/.complete"
  msg "done: $prefix"
  cat "$prefix/build-times.txt" >&2
  echo "$prefix" >&3
  exit 0
}

# ---------------------------------------------------------------------------------------------
# A packed prefix of this very recipe, beside the clone: unpack instead of building.
if [[ -f $archive ]]; then
  phase "unpack $(basename "$archive")"
  if ! check_sha256_file "$archive"; then
    msg "$archive does not match $archive.sha256 (or it is missing): building instead"
  elif [[ $(tar -xJOf "$archive" --occurrence=1 recipe.sha256 2>/dev/null | tr -d '[:space:]') != "$key" ]]; then
    msg "$archive was made by another version of this recipe: building instead"
  else
    tmp=$prefix.unpacking
    rm -rf "$tmp"
    mkdir -p "$tmp"
    tar -xJf "$archive" -C "$tmp"
    # Text files (CMake configs, qt.toolchain.cmake, qmake files) name the prefix they were built at.
    old=$(cat "$tmp/install-prefix.txt")
    if [[ $old != "$prefix" ]]; then
      msg "moving paths from $old to $prefix"
      grep -rlIZF -- "$old" "$tmp" | OLD=$old NEW=$prefix xargs -0 -r perl -pi -e 's/\Q$ENV{OLD}\E/$ENV{NEW}/g'
      printf '%s\n' "$prefix" >"$tmp/install-prefix.txt"
    fi
    rm -rf "$prefix"
    mv "$tmp" "$prefix"
    phase_done
    finish "unpacked from $archive"
  fi
fi

# ---------------------------------------------------------------------------------------------
# Building. A prefix without .complete is a broken earlier attempt: start it empty.
rm -rf "$prefix"
mkdir -p "$prefix"
# Qt's installed qt.toolchain.cmake records the toolchain file by absolute path: build with a copy
# inside the prefix, so the recorded path travels with the prefix.
toolchain=$prefix/mingw-w64-qt.toolchain.cmake
cp "$here/mingw-w64-qt.toolchain.cmake" "$toolchain"
printf '%s\n' "$prefix" >"$prefix/install-prefix.txt"

jobs=${PICKORA_QT_JOBS:-$(nproc)}

phase "host packages"
host_packages=(g++-mingw-w64-x86-64-posix ninja-build cmake qt6-base-dev qt6-base-dev-tools perl xz-utils patch)
missing=()
for p in "${host_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  msg "installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The host's moc, rcc and uic generate code for the Windows Qt: they must be of the same release.
host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
[[ $host_qt == 6.4.2+* ]] || die "host qt6-base-dev-tools is $host_qt; the Windows Qt is 6.4.2 and needs the same host tools"
phase_done

# deb-src entries beside the existing deb ones of Debian's main archive: same URIs and key.
deb_src_file=/etc/apt/sources.list.d/pickora-deb-src.sources
apt_updated=
ensure_deb_src() {
  local entries
  entries=$(
    shopt -s nullglob
    # deb822 stanzas whose Types include deb and whose Suites include bookworm itself
    awk -v RS= '
      { types = uris = suites = signed = "" ; n = split($0, line, "\n")
        for (i = 1; i <= n; i++) {
          if (line[i] ~ /^#/) continue
          if (match(line[i], /^Types:[ \t]*/)) types = substr(line[i], RLENGTH + 1)
          if (match(line[i], /^URIs:[ \t]*/)) uris = substr(line[i], RLENGTH + 1)
          if (match(line[i], /^Suites:[ \t]*/)) suites = substr(line[i], RLENGTH + 1)
          if (match(line[i], /^Signed-By:[ \t]*/)) signed = substr(line[i], RLENGTH + 1)
        }
        if ((" " types " ") ~ / deb / && (" " suites " ") ~ / bookworm / && uris != "")
          printf "%s\t%s\n", uris, signed }' /dev/null /etc/apt/sources.list.d/*.sources
    # one-line entries: deb [signed-by=...] URI bookworm ...
    { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
      sed -nE 's/^deb[ \t]+(\[([^]]*)\][ \t]+)?([^ \t]+)[ \t]+bookworm[ \t].*/\3\t\2/p' |
      sed -E 's/\t.*signed-by=([^ ]+).*/\t\1/; s/\t[^/\t][^\t]*$/\t/'
  )
  [[ -n $entries ]] || die "found no 'deb' entry for bookworm in /etc/apt to derive a deb-src entry from"
  local want
  want=$(
    echo "# Debian's source packages, for scripts/windows-qt/build-qt.sh (Qt for Windows from Debian's sources)."
    while IFS=$'\t' read -r uris signed; do
      echo
      echo "Types: deb-src"
      echo "URIs: $uris"
      echo "Suites: bookworm"
      echo "Components: main"
      [[ -z $signed ]] || echo "Signed-By: $signed"
    done <<<"$(sort -u <<<"$entries")"
  )
  if [[ ! -f $deb_src_file || $(cat "$deb_src_file") != "$want" ]]; then
    msg "writing $deb_src_file"
    printf '%s\n' "$want" >"$deb_src_file"
    apt_updated=
  fi
  if [[ -z $apt_updated ]]; then
    msg "apt-get update"
    apt-get update -qq
    apt_updated=1
  fi
}

# The file names and sha256 sums a .dsc lists (its Checksums-Sha256 field).
dsc_files() { awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $1, $3 }' "$1"; }
# Whether a folder holds a source package's .dsc and all the files it lists, unaltered.
have_source() {
  local dir=$1 dsc=$2 sum name
  [[ -f $dir/$dsc ]] || return 1
  while read -r sum name; do
    [[ -f $dir/$name && $(sha256_of "$dir/$name") == "$sum" ]] || return 1
  done < <(dsc_files "$dir/$dsc")
  [[ -n $(dsc_files "$dir/$dsc") ]]
}
# apt-get source --download-only, into a folder of its own; apt checks the files against the
# signed Sources index, and have_source checks them again when they are reused later.
fetch_source() {
  local package=$1 version=$2 dir=$3 dsc=$4
  have_source "$dir" "$dsc" && return 0
  ensure_deb_src
  mkdir -p "$dir"
  (cd "$dir" && apt-get source --download-only "$package=$version") || return 1
  have_source "$dir" "$dsc"
}

phase "fetch qt6-base $qtbase_version"
qtbase_dl=$work/src/qt6-base-$qtbase_version
qtbase_dsc=qt6-base_${qtbase_version}.dsc
fetch_source qt6-base "$qtbase_version" "$qtbase_dl" "$qtbase_dsc" ||
  die "could not fetch qt6-base $qtbase_version with apt-get source (see above)"
phase_done

phase "unpack and patch qtbase"
# The upstream (orig) tarball; Debian's own patches are for Linux and not needed here.
qtbase_orig=$(dsc_files "$qtbase_dl/$qtbase_dsc" | awk '$2 ~ /\.orig\.tar\./ { print $2 }')
[[ -n $qtbase_orig ]] || die "$qtbase_dsc lists no .orig tarball"
qtsrc=$qtbase_dl/qtbase-everywhere-src-6.4.2
if [[ ! -f $qtsrc/.pickora-unpacked ]]; then
  rm -rf "$qtsrc" "$qtbase_dl/unpacking"
  mkdir -p "$qtbase_dl/unpacking"
  tar -xf "$qtbase_dl/$qtbase_orig" -C "$qtbase_dl/unpacking"
  mv "$qtbase_dl/unpacking/qtbase-everywhere-src-6.4.2" "$qtsrc"
  rmdir "$qtbase_dl/unpacking"
  touch "$qtsrc/.pickora-unpacked"
fi
# Patches stay applied between runs (a resumed build keeps its objects); one that changed or went
# away is reversed first, so each patched file gets a fresh time stamp and is rebuilt.
applied=$qtsrc/.pickora-patches
mkdir -p "$applied"
shopt -s nullglob
for old in "$applied"/*.patch; do
  if ! cmp -s "$old" "$here/$(basename "$old")"; then
    msg "reversing $(basename "$old")"
    patch -R -p1 -s --no-backup-if-mismatch -d "$qtsrc" <"$old" || die "could not reverse $(basename "$old") in $qtsrc"
    rm "$old"
  fi
done
for p in "$here"/qtbase-*.patch; do
  if [[ ! -f $applied/$(basename "$p") ]]; then
    msg "applying $(basename "$p")"
    patch -p1 -s --forward --no-backup-if-mismatch -d "$qtsrc" <"$p" || die "$(basename "$p") does not apply to $qtsrc"
    cp "$p" "$applied/"
  fi
done
shopt -u nullglob
phase_done

phase "configure qtbase"
qt_build=$work/build/qtbase-6.4.2
how="built from source"
if [[ -f $qt_build/.recipe-key && $(cat "$qt_build/.recipe-key") != "$key" ]]; then
  if [[ ${PICKORA_QT_REUSE_BUILD:-} == 1 ]]; then
    msg "resuming $qt_build, left by another version of this recipe (PICKORA_QT_REUSE_BUILD=1)"
    how="$how, resuming the qtbase build folder of another version of the recipe"
  else
    msg "$qt_build was left by another version of this recipe: starting it afresh"
    rm -rf "$qt_build"
  fi
fi
mkdir -p "$qt_build"
printf '%s\n' "$key" >"$qt_build/.recipe-key"
# A resumed build folder includes the toolchain of the prefix it was first configured for; CMake
# reads it from there on every run, so point it at this prefix's copy (the same compilers).
for f in "$qt_build"/CMakeFiles/*/CMakeSystem.cmake; do
  if [[ -f $f ]]; then
    TC=$toolchain perl -pi -e 's/^include\(".*\/mingw-w64-qt\.toolchain\.cmake"\)$/include("$ENV{TC}")/' "$f"
  fi
done
qt_options=(
  -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  # Modules: Core, Gui, Widgets, Network, Concurrent and Test, nothing else.
  -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_network=ON -DFEATURE_concurrent=ON -DFEATURE_testlib=ON
  -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF -DFEATURE_dbus=OFF
  # No GPU paths: the product paints with QPainter.
  -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
  # The +dfsg tarball drops wintab.
  -DFEATURE_tabletevent=OFF
  # TLS through Windows' own schannel, no OpenSSL DLLs to ship.
  -DFEATURE_openssl=OFF -DINPUT_openssl=no -DFEATURE_schannel=ON
  -DFEATURE_pkg_config=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_brotli=OFF
  # Third-party libraries from Qt's own 3rdparty folder, built into the Qt DLLs.
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_system_libb2=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_textmarkdownreader=OFF
  # direct2d off leaves qwindows.dll without QWindowsDirectWriteFontDatabase; direct2d1_1 only adds
  # the separate "direct2d" platform plug-in, a second build of the whole windows one.
  -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF
  -DFEATURE_gif=ON -DFEATURE_jpeg=ON
  # Unused by the product: PDF output, ODF export, TUIO touch over UDP.
  -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_tuiotouch=OFF
)
cmake -S "$qtsrc" -B "$qt_build" -G Ninja "${qt_options[@]}" >"$qt_build/configure.log" 2>&1 || {
  tail -n 60 "$qt_build/configure.log" >&2
  die "qtbase configure failed; the whole log is $qt_build/configure.log"
}
# The settings that matter must have taken effect (a typo in a feature name is only a warning).
for f in schannel direct2d directwrite3 style_windowsvista gif jpeg testlib concurrent freetype harfbuzz; do
  grep -q "^QT_FEATURE_$f:INTERNAL=ON" "$qt_build/CMakeCache.txt" ||
    grep -qE "^(FEATURE_$f|QT_FEATURE_$f)[:=].*ON" "$qt_build/CMakeCache.txt" ||
    msg "warning: feature $f does not show as ON in $qt_build/CMakeCache.txt"
done
phase_done

phase "build qtbase"
ninja -C "$qt_build" -j "$jobs" || die "qtbase build failed; fix the recipe and run again: ninja resumes in $qt_build"
phase_done

phase "install qtbase"
cmake --install "$qt_build" >"$qt_build/install.log" || die "qtbase install failed ($qt_build/install.log)"
phase_done

qt_toolchain=$prefix/lib/cmake/Qt6/qt.toolchain.cmake
[[ -f $qt_toolchain ]] || die "qtbase installed no $qt_toolchain"
grep -qF "$toolchain" "$qt_toolchain" || die "$qt_toolchain does not chain-load $toolchain"

# ---------------------------------------------------------------------------------------------
phase "qt6-svg $qtsvg_version"
qtsvg_dl=$work/src/qt6-svg-$qtsvg_version
qtsvg_note=
if fetch_source qt6-svg "$qtsvg_version" "$qtsvg_dl" "qt6-svg_${qtsvg_version}.dsc"; then
  qtsvg_orig=$(dsc_files "$qtsvg_dl/qt6-svg_${qtsvg_version}.dsc" | awk '$2 ~ /\.orig\.tar\./ { print $2 }')
  svgsrc=$qtsvg_dl/qtsvg-everywhere-src-6.4.2
  rm -rf "$svgsrc"
  tar -xf "$qtsvg_dl/$qtsvg_orig" -C "$qtsvg_dl"
  svg_build=$work/build/qtsvg-6.4.2
  rm -rf "$svg_build"
  cmake -S "$svgsrc" -B "$svg_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF || die "qtsvg configure failed"
  ninja -C "$svg_build" -j "$jobs" || die "qtsvg build failed"
  cmake --install "$svg_build" >/dev/null || die "qtsvg install failed"
  qtsvg_note="qt6-svg $qtsvg_version built"
else
  qtsvg_note="qt6-svg $qtsvg_version skipped: apt-get source could not fetch it"
  msg "$qtsvg_note"
fi
phase_done

# ---------------------------------------------------------------------------------------------
phase "qcoro $qcoro_version"
[[ -f $qcoro_tarball ]] || die "missing $qcoro_tarball"
check_sha256_file "$qcoro_tarball" || die "$qcoro_tarball does not match $qcoro_tarball.sha256"
qcoro_src=$work/src/qcoro-$qcoro_version
rm -rf "$qcoro_src"
mkdir -p "$work/src"
tar -xf "$qcoro_tarball" -C "$work/src"
[[ -f $qcoro_src/CMakeLists.txt ]] || die "$qcoro_tarball did not unpack to $qcoro_src"
qcoro_build=$work/build/qcoro-$qcoro_version
rm -rf "$qcoro_build"
# qt.toolchain.cmake chain-loads the same mingw toolchain file and adds what finds this Qt.
# Static libraries, as QCoro builds by default: nothing more to ship beside the program.
cmake -S "$qcoro_src" -B "$qcoro_build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_SHARED_LIBS=OFF \
  -DUSE_QT_VERSION=6 -DBUILD_TESTING=OFF -DQCORO_BUILD_EXAMPLES=OFF \
  -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QTNETWORK=ON -DQCORO_WITH_QTWEBSOCKETS=OFF \
  -DQCORO_WITH_QML=OFF -DQCORO_WITH_QTQUICK=OFF >"$work/build/qcoro-configure.log" 2>&1 || {
  tail -n 40 "$work/build/qcoro-configure.log" >&2
  die "qcoro configure failed; the whole log is $work/build/qcoro-configure.log"
}
ninja -C "$qcoro_build" -j "$jobs" || die "qcoro build failed"
cmake --install "$qcoro_build" >/dev/null || die "qcoro install failed"
phase_done

# ---------------------------------------------------------------------------------------------
phase "strip DLLs"
find "$prefix" -name '*.dll' -print0 | xargs -0 -r $mingw-strip --strip-unneeded
phase_done

times+=("# $qtsvg_note")
finish "$how"
