#!/usr/bin/env bash
# Runs the CLDR fetch with a hash that cannot match and expects it to fail, saying which package
# and both hashes. Usage: fetch_cldr_wrong_hash.sh <fetch_cldr.sh> <scratch-dir>
set -uo pipefail
script=$1 scratch=$2
package=cldr-annotations-derived-full@48.2.0
wrong="sha512-AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=="
right="sha512-log62km+AOzI7n/NEuNNFV0mg9DWnt67EYCh1RwxZq9dyRuyteB586LT83Ke8TchEfnwI9cIk2P31zO4nTvZmw=="
rm -rf "$scratch"
if out=$(bash "$script" "$package" "$wrong" "$scratch" 2>&1); then
  echo "the fetch accepted a wrong hash: $out"
  exit 1
fi
expected="integrity check failed for $package: expected $wrong, got $right."
if [[ "$out" != *"$expected"* ]]; then
  echo "unexpected message: $out"
  exit 1
fi
[[ ! -e "$scratch/package" && ! -e "$scratch/.installed" ]] || { echo "a rejected archive was unpacked"; exit 1; }
echo "rejected as expected"
