// Test helper: the loopback printer of the model queries and the queries it answers.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "loopback_printer.h"
#include "poll.h"

#include <map>
#include <string>

const std::string kQueryOtherKind("\x1D\x49\x43", 3);
const std::string kQueryStatus("^cp\r\n");
const std::string kQueryModel("^PI0\r\n");
const std::string kStatusOk("\0\0\x01", 3);

// The test bed's loopback printer answering the model queries: when what arrived (NUL link
// checks left out) ends with a query, its reply goes back. Records whether the peer closed.
class QueryPrinter {
public:
    explicit QueryPrinter(const std::map<std::string, std::string>& replies) {
        for (const auto& r : replies)
            m_printer.AddReply(r.first, r.second);
    }
    int Port() const { return m_printer.Port(); }
    bool PeerClosed() const { return m_printer.PeerClosed(); }
    std::string Data() { return m_printer.Data(); }
    bool WaitClosed(DWORD ms) const {
        return testsupport::WaitUntil([this] { return m_printer.PeerClosed(); }, ms);
    }

private:
    LoopbackPrinter m_printer;
};
