#!/bin/bash
# Test bed of ports_serial_test: a wine prefix of its own, copied from the run's template,
# and a socat pseudo-terminal pair whose ends HKLM\Software\Wine\Ports maps to COM5 and COM6
# (the printer's side). The prefix's wineserver is restarted so that the mount manager maps
# them; at the end socat is stopped by its pid and the wineserver with -k.
#   run_serial_tests.sh WINE64 TEST_PROGRAM [gtest arguments]
set -u
wine=$1; program=$2; shift 2
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/wine-env"  # WINESERVER and WINE_TEMPLATE of the run
[ -f "$WINE_TEMPLATE/system.reg" ] || { echo "run_serial_tests: no prefix template" >&2; exit 1; }
command -v socat >/dev/null || { echo "run_serial_tests: socat is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/ports-serial.XXXXXX)
socat_pid=""
cleanup() {
  "$WINESERVER" -k >/dev/null 2>&1
  [ -n "$socat_pid" ] && { kill "$socat_pid" 2>/dev/null; wait "$socat_pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT

export WINEPREFIX=$work/prefix
export WINEDEBUG=${WINEDEBUG:--all}
mkdir "$WINEPREFIX" && cp -a "$WINE_TEMPLATE/." "$WINEPREFIX/" || exit 1

socat pty,raw,echo=0,link="$work/com5" pty,raw,echo=0,link="$work/com6" </dev/null >/dev/null 2>&1 &
socat_pid=$!
for _ in $(seq 100); do [ -e "$work/com5" ] && [ -e "$work/com6" ] && break; sleep 0.05; done
[ -e "$work/com6" ] || { echo "run_serial_tests: socat made no pty pair" >&2; exit 1; }

for port in COM5 COM6; do
  name=$(echo "$port" | tr 'A-Z' 'a-z')
  "$wine" reg add 'HKLM\Software\Wine\Ports' /v "$port" /t REG_SZ /d "$work/$name" /f \
    </dev/null >/dev/null 2>&1 || { echo "run_serial_tests: reg add $port failed" >&2; exit 1; }
done
# The mount manager maps the COM ports when the prefix's server starts.
"$WINESERVER" -k >/dev/null 2>&1
"$WINESERVER" -w
"$WINESERVER" -p
# Wine's services start with the first program of a prefix and keep its output open.
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
[ -L "$WINEPREFIX/dosdevices/com6" ] || { echo "run_serial_tests: COM6 is not mapped" >&2; exit 1; }

SERIAL_HOST_PORT=COM5 SERIAL_PRINTER_PORT=COM6 "$wine" "$program" "$@"
