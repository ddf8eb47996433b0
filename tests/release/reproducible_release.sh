#!/bin/sh
# The release of the checkout's last commit, built twice by tools/release in
# two fresh clones at paths of different lengths, one after the other, under
# different time zones, umasks and locales: both dist/ folders must hold the
# same bytes. Then release_contents.py checks what the first one holds.
# With KEEP, the first dist/ is copied there for later tests.
#   reproducible_release.sh [KEEP]
set -eu
source=$(cd "$(dirname "$0")/../.." && pwd)
commit=$(git -C "$source" rev-parse HEAD)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM
first="$scratch/a"
second="$scratch/second-clone/of-the-same-commit"
unset SOURCE_DATE_EPOCH

for clone in "$first" "$second"; do
  git clone -q "$source" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
done
started=$(date +%s)
(cd "$first" && umask 022 && TZ=UTC LC_ALL=C.UTF-8 tools/release) >"$scratch/first.log" 2>&1 ||
  { cat "$scratch/first.log"; exit 1; }
(cd "$second" && umask 077 && TZ=Pacific/Kiritimati LC_ALL=de_DE.UTF-8 tools/release) \
  >"$scratch/second.log" 2>&1 || { cat "$scratch/second.log"; exit 1; }
echo "two release builds of $commit in $(($(date +%s) - started)) s"

# Each differing file, and inside a differing archive each differing entry.
status=0
if [ "$(ls "$first/dist")" != "$(ls "$second/dist")" ]; then
  echo "FAIL: dist/ holds $(ls "$first/dist" | tr '\n' ' ')and $(ls "$second/dist" | tr '\n' ' ')"
  status=1
fi
for file in "$first"/dist/*; do
  name=$(basename "$file")
  cmp -s "$file" "$second/dist/$name" && continue
  echo "FAIL: $name differs between the two builds"
  status=1
  case "$name" in
  *.msi)
    for build in "$first" "$second"; do msiinfo suminfo "$build/dist/$name" >"$build/$name.summary"; done
    diff "$first/$name.summary" "$second/$name.summary" | sed 's/^/  summary: /'
    ;;
  *.zip | *.tar.gz)
    for build in "$first" "$second"; do
      mkdir -p "$build/unpacked"
      python3 -c 'import shutil, sys; shutil.unpack_archive(sys.argv[1], sys.argv[2])' \
        "$build/dist/$name" "$build/unpacked/$name"
    done
    (cd "$first/unpacked/$name" && find . -type f | sort) | while read -r entry; do
      difference=$(cmp "$first/unpacked/$name/$entry" "$second/unpacked/$name/$entry" 2>&1) ||
        echo "  ${entry#./}: first difference at ${difference##*differ: }"
    done
    ;;
  esac
done
[ "$status" -eq 0 ] || exit 1
echo "dist/ of both builds byte for byte the same:"
cat "$first/dist/SHA256SUMS"

python3 "$first/tests/release/release_contents.py" "$first/dist" || exit 1
[ $# -eq 0 ] || cp "$first"/dist/* "$1"/
