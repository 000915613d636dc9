# Shared by the fetch scripts (sourced; they define `fail`): downloads one pinned package from the
# npm registry with `npm pack` into a cache folder and checks it against its sha512 integrity hash,
# the form package-lock files record.
# npm_pack_checked <package@version> <integrity> <cache-dir>: sets `tarball` to the archive.
npm_pack_checked() {
  local package=$1 integrity=$2 cache=$3 actual
  command -v npm >/dev/null || fail "npm is not installed (the set-up script installs it)."
  command -v node >/dev/null || fail "node is not installed (the set-up script installs it)."
  mkdir -p "$cache"
  rm -f "$cache"/*.tgz
  if ! (cd "$cache" && npm pack --silent --prefer-offline "$package" >/dev/null 2>"$cache/npm.log"); then
    cat "$cache/npm.log" >&2
    fail "could not download $package from the npm registry."
  fi
  tarball=$(ls "$cache"/*.tgz 2>/dev/null | head -n 1)
  [[ -n "$tarball" ]] || fail "npm pack produced no archive for $package."
  actual=$(node -e 'const c=require("crypto"),f=require("fs");
    process.stdout.write("sha512-"+c.createHash("sha512").update(f.readFileSync(process.argv[1])).digest("base64"))' "$tarball")
  [[ "$actual" == "$integrity" ]] || fail "integrity check failed for $package: expected $integrity, got $actual."
}
