#!/usr/bin/env bash
# Installs what building and testing Pickora needs on Debian 12, skipping what is already there.
# Runs as root, or through sudo otherwise.
set -euo pipefail

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

packages=(
  g++ cmake ninja-build pkg-config clang-format  # the tool chain and the format check
  qt6-base-dev nlohmann-json3-dev zlib1g-dev   # libraries the program uses (zlib: bounded inflating)
  libgtest-dev libgmock-dev libbenchmark-dev   # tests and benchmarks
  clang libclang-rt-14-dev                     # fuzz targets (libFuzzer, ASan, UBSan)
  qt6-svg-dev qcoro-qt6-dev libx11-dev libxkbcommon-x11-dev  # window, hot keys
  qt6-base-private-dev wayland-protocols     # Wayland: activating the window by its desktop token
  libxtst-dev                                  # typing the pick into the previous window
  xvfb xauth xdotool xclip openbox xcompmgr imagemagick   # end-to-end tests and screenshots
  xterm                                        # the window a pick is typed into, end to end
  at-spi2-core python3-pyatspi dbus-x11        # a screen reader's view: the accessibility bus and a client
  libwayland-dev                               # Wayland clients: typing the pick, activation (wayland-client, wayland-scanner)
  sway qt6-wayland wl-clipboard grim foot      # the Wayland tests: headless sway, Qt's platform, clipboard, screenshots, a terminal
  dbus-daemon dbus-bin python3 procps          # private session buses (Wayland and portal tests), reading sway's tree, finding processes
  fonts-noto-color-emoji                       # colour emoji fallback
  fonts-noto-core fonts-noto-cjk               # the scripts emoticons borrow from (Kannada, Thai, CJK, ...)
  g++-mingw-w64-x86-64-posix wine wine64 googletest  # Windows code, cross-built and run under Wine
  nsis                                         # the Windows installer (makensis)
  ca-certificates                              # HTTPS to the npm registry
  desktop-file-utils dpkg-dev                  # checks of the installed launcher, the Debian package
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm fetches the pinned picture package; any installed Node.js with npm will do.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
