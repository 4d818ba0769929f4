#!/bin/bash
# Runs installer_netns_test inside the namespaces of netns-run: starts the fake printer
# (UDP discovery and the TCP 9100 model queries) in the printer namespace, runs the test
# program, and stops the printer by its pid.
#   run_netns_tests.sh WINE64 TEST_PROGRAM [gtest arguments]
set -u
wine=$1; program=$2; shift 2
here=$(cd "$(dirname "$0")" && pwd)
printer_py=$here/../tests/fixtures/fake_printer.py
: "${NETNS_PRINTER:?run through netns-run}"
work=$(mktemp -d /tmp/installer-netns.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT

ip netns exec "$NETNS_PRINTER" python3 "$printer_py" --address 10.231.7.2 \
    --mac 00:1B:2C:3D:4E:5F --model RV100 --ready "$work/p.ready" --log "$work/p.log" &
pid=$!
for _ in $(seq 100); do [ -f "$work/p.ready" ] && break; sleep 0.05; done
[ -f "$work/p.ready" ] || { echo "run_netns_tests: printer did not start" >&2; exit 1; }

# Wine's services start with the first program of a prefix and keep its output open.
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
"$wine" "$program" "$@"
rc=$?
echo "=== printer log"; cat "$work/p.log"
exit $rc
