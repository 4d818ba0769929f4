#!/bin/bash
# ConfigHost --list of the shipped 32-bit build against the x86_64 build's: the same models
# and actions, line for line (for every model and for the kiosk model alone).
#   config_list.sh X86_64_BIN I686_BIN    (inside scripts/wine32-test)
set -u
x86_bin=$1 i686_bin=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/wine-env"
prefix32=$WINEPREFIX
prefix_start
prefix64=$WINEPREFIX
trap 'WINEPREFIX=$prefix64 prefix_stop' EXIT
failed=0
for model in "" "QZ Kiosk 203"; do
  args=(--list)
  [ -n "$model" ] && args+=(--model "$model")
  a=$(WINEPREFIX=$prefix64 "$here/scripts/wine" "$x86_bin/ConfigHost.exe" "${args[@]}" 2>&1)
  rc64=$?
  b=$(WINEPREFIX=$prefix32 "$here/scripts/wine32" "$i686_bin/ConfigHost.exe" "${args[@]}" 2>&1)
  rc32=$?
  lines=$(printf '%s\n' "$b" | wc -l)
  if [ "$rc64" != 0 ] || [ "$rc32" != 0 ] || [ "$a" != "$b" ] || [ "$lines" -lt 2 ]; then
    echo "--list ${model:+--model \"$model\"}: DIFFERENT (exit $rc64/$rc32)"
    diff <(printf '%s\n' "$a") <(printf '%s\n' "$b") | head -20
    failed=1
  else
    echo "--list ${model:+--model \"$model\"}: identical, $lines lines"
  fi
done
exit $failed
