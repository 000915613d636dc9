#!/usr/bin/env bash
# Fails when a folder includes one it may not (the rules are in ARCHITECTURE.md):
#   engine/ includes nothing of app/ or plugins/;
#   app/ includes plug-in interfaces only: no qt/, linux/ or windows/ implementation;
#   a plug-in's interface headers include no implementation;
#   the pure logic (app/search, app/collections, app/models, app/services, app/caching) includes
#   no widget: no Qt Widgets header and nothing of the screens.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
widgets_dir=$(pkg-config --variable=includedir Qt6Widgets 2>/dev/null || true)
[[ -d $widgets_dir/QtWidgets ]] || widgets_dir=/usr/include/x86_64-linux-gnu/qt6
failures=0

# Prints the #include lines of the given files as "file:line:target".
includes() { grep -HnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' "$@" 2>/dev/null |
  sed -E 's/#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"]/\1/; s/:[[:space:]]*/:/2' || true; }

# Reports every include of `files` whose target matches the extended regular expression.
forbid() {
  local rule=$1 pattern=$2
  shift 2
  (($#)) || return 0
  while IFS= read -r hit; do
    [[ -n $hit ]] || continue
    echo "check-includes: $hit ($rule)" >&2
    failures=$((failures + 1))
  done < <(includes "$@" | awk -F: -v p="$pattern" '$3 ~ p')
}

sources() { git ls-files -co --exclude-standard -- "$@" | grep -E '[.](h|cpp)$' || true; }

mapfile -t engine < <(sources engine)
forbid "the engine knows nothing of the app or the plug-ins" \
  '^(app|plugins|components|pages|collections|search|intents|hooks|utils)/|_plugin[.]h$|publish_service[.]h$' "${engine[@]}"

mapfile -t app < <(sources app)
forbid "the app sees plug-in interfaces only" '(^|/)(qt|linux|windows)/' "${app[@]}"

mapfile -t interfaces < <(git ls-files -co --exclude-standard -- 'plugins/*/*.h' | grep -vE '^plugins/[^/]+/(qt|linux|windows)/' || true)
forbid "an interface includes no implementation" '(^|/)(qt|linux|windows)/' "${interfaces[@]}"

widget_headers=$(ls "$widgets_dir/QtWidgets" | grep -E '^Q[A-Za-z]+$' | paste -sd'|')
mapfile -t pure < <(sources app/search app/collections app/models app/services app/caching)
forbid "pure logic includes no widget" "^(QtWidgets/.*|($widget_headers))\$|^(components|pages)/|^theme[.]h\$" "${pure[@]}"

if ((failures)); then
  echo "check-includes: $failures forbidden includes" >&2
  exit 1
fi
echo "check-includes: the folders keep their rules"
