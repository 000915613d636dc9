#!/usr/bin/env bash
# Fails when a C++ file of ours differs from what clang-format makes of it (the repository's
# .clang-format). `check-format.sh --fix` formats them instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files -co --exclude-standard '*.cpp' '*.h' | grep -v '^third_party/' | grep -v '^build')
if [[ ${1:-} == --fix ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/pickora-format.$$; then
  grep -oE '^[^ :]+[.](cpp|h):[0-9]+:[0-9]+: error' /tmp/pickora-format.$$ | cut -d: -f1 | sort -u | sed 's/^/check-format: not formatted: /' >&2
  rm -f /tmp/pickora-format.$$
  echo "check-format: run scripts/check-format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/pickora-format.$$
echo "check-format: ${#files[@]} files formatted"
