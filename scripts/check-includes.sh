#!/usr/bin/env bash
# Fails when a folder includes one it may not (the rules are in ARCHITECTURE.md):
#   engine/ includes nothing of app/ or plugins/;
#   app/ includes plug-in interfaces only: no qt/, linux/ or windows/ implementation;
#   a plug-in's interface headers include no implementation;
#   app/ is four libraries whose includes run one way: core/, gif/ and shortcuts/ include nothing
#   of each other nor of ui/, and ui/ may include all three;
#   core/ and gif/ include no Qt Widgets header; shortcuts/ none either, the engine's C++ side
#   apart (the hot keys' message channel);
#   inside ui/, components/ includes nothing of tabs/ or pages/, and tabs/ nothing of pages/;
#   every include of app/ names its file from app/ ("core/ranking.h"), so the arrows can be read.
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
widgets="^(QtWidgets/.*|($widget_headers))\$"

# Each library of app/ and the folders of app/ it must not reach.
declare -A below=([core]='gif|shortcuts|ui' [gif]='core|shortcuts|ui' [shortcuts]='core|gif|ui')
for lib in core gif shortcuts; do
  mapfile -t files < <(sources "app/$lib")
  forbid "app/$lib includes nothing of ${below[$lib]//|/, }" "^(${below[$lib]})/" "${files[@]}"
  forbid "app/$lib includes no widget" "$widgets" "${files[@]}"
done

# Inside ui/, the pages stand on the tabs, and both on the components.
mapfile -t ui_components < <(sources app/ui/components)
forbid "ui/components includes no tab and no page" '^ui/(tabs|pages)/' "${ui_components[@]}"
mapfile -t ui_tabs < <(sources app/ui/tabs)
forbid "ui/tabs includes no page" '^ui/pages/' "${ui_tabs[@]}"

# A quoted include inside app/ names a file of app/ from its root, or a plug-in interface, the
# engine's C++ side or a generated file; a path relative to the including file hides an arrow.
mapfile -t app_quoted < <(sources app)
while IFS= read -r hit; do
  [[ -n $hit ]] || continue
  target=${hit##*:}
  [[ -f app/$target || $target == *.inc || $target == env_config.h || $target == engine_api.h ||
     -f plugins/$target ]] && continue
  echo "check-includes: $hit (an include of app/ names its file from app/)" >&2
  failures=$((failures + 1))
done < <(grep -HnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "${app_quoted[@]}" |
  sed -E 's/#[[:space:]]*include[[:space:]]*"([^"]+)"/\1/; s/:[[:space:]]*/:/2')

if ((failures)); then
  echo "check-includes: $failures forbidden includes" >&2
  exit 1
fi
echo "check-includes: the folders keep their rules"
