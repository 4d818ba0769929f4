#!/bin/bash
# Runs the discovery scans of discovery_netns_test inside the namespaces of netns-run, one
# scenario at a time: starts the fake printers of the scenario in the printer namespace,
# runs the test program with that scenario's tests, and stops the printers by pid.
#   run_netns_tests.sh WINE64 TEST_PROGRAM [gtest arguments]
# Needs the variables of netns-run (NETNS_PRINTER, NETNS_PRINTER_IF, ...).
set -u
wine=$1; program=$2; shift 2
extra=("$@")
here=$(cd "$(dirname "$0")" && pwd)
printer_py=$here/../../tests/fixtures/fake_printer.py
: "${NETNS_PRINTER:?run through netns-run}"
work=$(mktemp -d /tmp/discovery-netns.XXXXXX)
pids=()

stop_printers() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  pids=()
}
cleanup() { stop_printers; rm -rf "$work"; }
trap cleanup EXIT

# start_printer NAME ARGS...: one fake printer; waits until it listens.
start_printer() {
  local name=$1; shift
  rm -f "$work/$name.ready"
  ip netns exec "$NETNS_PRINTER" python3 "$printer_py" --ready "$work/$name.ready" \
      --log "$work/$name.log" "$@" &
  pids+=($!)
  for _ in $(seq 100); do [ -f "$work/$name.ready" ] && return 0; sleep 0.05; done
  echo "run_netns_tests: printer $name did not start" >&2
  return 1
}

# Wine's services start with the first program of a prefix and keep its output open.
"$wine" cmd /c exit </dev/null >/dev/null 2>&1

failed=0
# scenario NAME SUITE: runs the tests of SUITE with DISCOVERY_SCENARIO=NAME.
scenario() {
  echo "=== scenario $1"
  DISCOVERY_SCENARIO=$1 DISCOVERY_WORK=$work "$wine" "$program" --gtest_filter="$2.*" "${extra[@]}" ||
    failed=1
  stop_printers
}

scenario none NetnsNoPrinter

start_printer p1 --address 10.231.7.2 --mac 00:1B:2C:3D:4E:5F &&
  scenario one NetnsOnePrinter

ip -n "$NETNS_PRINTER" addr add 10.231.7.3/24 dev "$NETNS_PRINTER_IF"
start_printer p1 --address 10.231.7.2 --address 10.231.7.3 --mac 00:1B:2C:3D:4E:5F \
    --find-length 97 --reg-length 111 --extension &&
  scenario two_addresses NetnsTwoAddresses

start_printer p1 --address 10.231.7.2 --mac 00:1B:2C:3D:4E:5F --reg-reply none &&
  start_printer p2 --address 10.231.7.3 --mac 02:00:00:00:00:09 --reg-reply none &&
  scenario two_printers NetnsTwoPrinters

start_printer p1 --address 10.231.7.2 --mac 00:1B:2C:3D:4E:5F --body-address 10.231.7.99 &&
  start_printer p2 --address 10.231.7.3 --mac 02:00:00:00:00:09 --find-reply none \
      --reg-reply set --count 2 &&
  scenario spoofed NetnsSpoofed
ip -n "$NETNS_PRINTER" addr del 10.231.7.3/24 dev "$NETNS_PRINTER_IF"

exit $failed
