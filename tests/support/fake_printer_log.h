// What the loopback fake printer (tests/fixtures/fake_printer.py, started by the test's
// with_fake_printer wrapper) listens on and what it received: per reply set, all bytes, and
// each connection's bytes apart.
#pragma once
#include <string>
#include <vector>

namespace fakeprinter {

// "127.0.0.1:<port>" of a reply set's listener (FAKE_PRINTER_PORT_<SET>); port 1 when the
// test runs without the fake.
std::wstring Port(const char* replySet);
// Every byte the set's listener received so far.
std::string Log(const char* replySet);
// The bytes of each connection to the set's listener so far, in the order they came.
std::vector<std::string> Connections(const char* replySet);

}  // namespace fakeprinter
