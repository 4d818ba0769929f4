#!/bin/bash
# Runs a test program in a wine prefix of its own whose port map
# (HKLM\Software\Wine\Ports) names COM3 and COM12 before the prefix's services start, so
# that the mount manager makes both DOS devices when it starts.
#   run_com_port_list_test.sh WINE64 PROGRAM ARGS...
set -euo pipefail
wine64=$1; shift
source "$(dirname "$0")/../../scripts/wine-env"  # WINESERVER, WINE_TEMPLATE, prefix_copy
wineserver=$WINESERVER
template=$WINE_TEMPLATE
[ -f "$template/system.reg" ] || { echo "no wine template at $template" >&2; exit 1; }

prefix=$(mktemp -d /tmp/label-suite-comports.XXXXXX)
cleanup() {
  WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
prefix_copy "$prefix"

# Both ports lead to a Unix device that always exists; the test only lists names.
python3 - "$prefix/system.reg" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
header = "[Software\\\\Wine\\\\Ports]"
values = '"COM3"="/dev/null"\n"COM12"="/dev/zero"\n'
at = text.find(header)
if at < 0:
    text += "\n" + header + "\n" + values
else:
    end = text.index("\n", at) + 1
    while text.startswith("#", end):  # the key's time and link lines
        end = text.index("\n", end) + 1
    text = text[:end] + values + text[end:]
open(path, "w", encoding="utf-8").write(text)
PY

export WINEPREFIX=$prefix
wineserver_start
# Services first, with their output away from ctest's pipes.
"$wine64" cmd /c exit </dev/null >/dev/null 2>&1
"$wine64" "$@"
