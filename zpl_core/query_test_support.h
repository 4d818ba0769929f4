// Helpers of the information-query and file-system tests: a UI object bound to a test model
// and a port, with its command stream and a page; the fake printer's listeners and byte
// logs; the reply templates; a block whose end is the last readable byte.
#pragma once

#include "extstream.h"

#include "OString.h"
#include "prtpage.h"
#include "prtui.h"

#include <cstdint>
#include <memory>
#include <string>

namespace querytest {

// Models of the test database.
extern const wchar_t kZplModel[];      // native ZPL, memory options E
extern const wchar_t kRamModel[];      // native ZPL, memory options R and E
extern const wchar_t kKorrandModel[];  // Korrand ZPL
extern const wchar_t kEscModel[];      // ESC/Label
extern const wchar_t kCwc4000Model[];  // ESC/Label CW-C4xxx
extern const wchar_t kCwc6000Model[];  // ESC/Label CW-C6xxx

// One printer as the configuration module sees it: init and InitEx done, the stream bound
// to the UI object's spooler interface (sink: the port, or the one handed in).
class TestPrinter {
public:
    TestPrinter(const wchar_t* model, const OString& port, SpoolerInterface* sink = nullptr);
    prtui ui;
    extstream stream;
    prtpage page{&ui};
};

// The loopback port of a reply set of the fake ("127.0.0.1:<port>").
OString FakePort(const char* replySet);
// A loopback port nobody listens on.
OString ClosedPort();
// What the fake has received on a reply set's listener so far.
std::string FakeLog(const char* replySet);
// What the fake received on a reply set's listener while f ran.
template <class F>
std::string SentTo(const char* replySet, F f) {
    const size_t before = FakeLog(replySet).size();
    f();
    return FakeLog(replySet).substr(before);
}
// A reply template of the fake.
std::string Template(const char* replySet, const char* name);

// A block whose last byte is the last readable one: the next page cannot be read.
class GuardedBlock {
public:
    explicit GuardedBlock(const std::string& bytes);
    ~GuardedBlock();
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;
    const char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    char* m_base = nullptr;
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_span = 0;
};

}  // namespace querytest
