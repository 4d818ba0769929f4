#!/bin/bash
# The configuration host of the x86_64 build (wine64) and the shipped 32-bit one (the 32-bit
# wine), each on a display and in a prefix of its own, with the same arguments: the same
# lines printed, the same exit code, and every window saved the same bytes.
#   config_run.sh X86_64_BIN I686_BIN OUT_DIR CONFIGHOST_ARGS...
set -u
x86_bin=$1 i686_bin=$2 out=$3; shift 3
here=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$out"
mkdir -p "$out/x86_64" "$out/i686"
"$here/scripts/display-test" "$here/scripts/wine" "$x86_bin/ConfigHost.exe" "$@" \
  --shots "Z:$out/x86_64" >"$out/x86_64.txt" 2>&1
rc64=$?
"$here/scripts/wine32-test" --display "$here/scripts/wine32" "$i686_bin/ConfigHost.exe" "$@" \
  --shots "Z:$out/i686" >"$out/i686.txt" 2>&1
rc32=$?
[ "$rc32" = 77 ] && { cat "$out/i686.txt"; exit 77; }
cat "$out/i686.txt"
failed=0
if [ "$rc64" != "$rc32" ]; then
  echo "exit code: x86_64 $rc64, i686 $rc32"; failed=1
fi
if ! cmp -s "$out/x86_64.txt" "$out/i686.txt"; then
  echo "the builds printed different lines:"; diff "$out/x86_64.txt" "$out/i686.txt"; failed=1
fi
shots=0
for f in "$out/x86_64"/*; do
  [ -f "$f" ] || continue
  shots=$((shots + 1))
  name=${f##*/}
  if cmp -s "$f" "$out/i686/$name"; then
    echo "window $name: identical ($(stat -c %s "$f") bytes)"
  else
    echo "window $name: DIFFERENT"; failed=1
  fi
done
[ "$(ls "$out/i686" | wc -l)" = "$shots" ] || { echo "the builds saved different windows"; failed=1; }
[ "$shots" -gt 0 ] || { echo "no window saved"; failed=1; }
exit $failed
