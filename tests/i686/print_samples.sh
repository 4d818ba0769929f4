#!/bin/bash
# Every sample description of the tree through the shipped 32-bit print host and print module
# (under the 32-bit wine) and through the x86_64 build's (under wine64): the two jobs must be
# the same bytes, and the same as the stored job where one lies beside the description.
#   print_samples.sh X86_64_BIN I686_BIN OUT_DIR    (inside scripts/wine32-test)
# Prints one line per job: its name, the bytes of each build, and what matched.
set -u
x86_bin=$1 i686_bin=$2 out=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
samples=$here/zpl_print/samples
source "$here/scripts/wine-env"
prefix32=$WINEPREFIX
mkdir -p "$out/x86_64" "$out/i686"
# wine64's prefix of its own for the reference jobs (the 32-bit one is the caller's).
prefix_start
prefix64=$WINEPREFIX
trap 'WINEPREFIX=$prefix64 prefix_stop' EXIT

failed=0
printf '%-24s %10s %10s  %-9s %s\n' job x86_64 i686 builds stored
for description in "$samples"/*.json "$samples"/setup/*.json; do
  rel=${description#"$samples"/}
  name=${rel%.json}
  name=${name//\//_}
  job64=$out/x86_64/$name.zpl job32=$out/i686/$name.zpl
  rm -f "$job64" "$job32"
  WINEPREFIX=$prefix64 "$here/scripts/wine" "$x86_bin/PrintHost.exe" --out "Z:$job64" \
    "Z:$description" >"$out/x86_64/$name.log" 2>&1
  rc64=$?
  WINEPREFIX=$prefix32 "$here/scripts/wine32" "$i686_bin/PrintHost.exe" --out "Z:$job32" \
    "Z:$description" >"$out/i686/$name.log" 2>&1
  rc32=$?
  size64=$(stat -c %s "$job64" 2>/dev/null || echo none)
  size32=$(stat -c %s "$job32" 2>/dev/null || echo none)
  builds=identical
  if [ "$rc64" != 0 ] || [ "$rc32" != 0 ]; then
    builds="FAILED($rc64/$rc32)"
  elif ! cmp -s "$job64" "$job32"; then
    builds=DIFFERENT
  fi
  stored=-
  golden=${description%.json}.zpl
  if [ -f "$golden" ]; then
    stored=identical
    cmp -s "$golden" "$job32" || stored=DIFFERENT
  fi
  [ "$builds" = identical ] && [ "$stored" != DIFFERENT ] || failed=1
  printf '%-24s %10s %10s  %-9s %s\n' "$rel" "$size64" "$size32" "$builds" "$stored"
  if [ "$builds" != identical ]; then
    sed 's/^/  x86_64: /' "$out/x86_64/$name.log"
    sed 's/^/  i686:   /' "$out/i686/$name.log"
    [ "$builds" = DIFFERENT ] && cmp "$job64" "$job32" | sed 's/^/  /'
  fi
done
exit $failed
