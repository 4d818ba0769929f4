#!/bin/bash
# Runs ports_netns_test inside the namespaces of netns-run: the printer namespace ignores
# ICMP echo and a listener there accepts TCP on port 9100 (and drains what arrives); then
# the test program runs in the host namespace and the listener is stopped by its pid.
#   run_netns_tests.sh WINE64 TEST_PROGRAM [gtest arguments]
set -u
wine=$1; program=$2; shift 2
: "${NETNS_PRINTER:?run through netns-run}"
: "${NETNS_PRINTER_ADDR:?run through netns-run}"
work=$(mktemp -d /tmp/ports-netns.XXXXXX)
pid=""
cleanup() {
  [ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT

ip netns exec "$NETNS_PRINTER" sysctl -q -w net.ipv4.icmp_echo_ignore_all=1 || exit 1
ip netns exec "$NETNS_PRINTER" python3 -c '
import socket, sys, threading
s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind((sys.argv[1], 9100))
s.listen(4)
open(sys.argv[2], "w").close()
def drain(c):
    while c.recv(4096):
        pass
while True:
    c, _ = s.accept()
    threading.Thread(target=drain, args=(c,), daemon=True).start()
' "$NETNS_PRINTER_ADDR" "$work/ready" &
pid=$!
for _ in $(seq 100); do [ -f "$work/ready" ] && break; sleep 0.05; done
[ -f "$work/ready" ] || { echo "run_netns_tests: listener did not start" >&2; exit 1; }

# Wine's services start with the first program of a prefix and keep its output open.
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
"$wine" "$program" "$@"
