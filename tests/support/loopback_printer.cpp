// The loopback TCP printer of the tests (see loopback_printer.h).
#include "loopback_printer.h"

#include <ws2tcpip.h>

#include <cstring>

namespace {
const char kGatewayProbe[] = "\x1D\x49\x04";
const std::string kGatewayProbeAnswer("\x5F\x51\x56\x00\x10\x4D", 6);
}  // namespace

LoopbackPrinter::LoopbackPrinter(int receiveBuffer)
    : m_listen(INVALID_SOCKET), m_port(0), m_receiveBuffer(receiveBuffer), m_stop(false),
      m_reading(true), m_closeRequest(false), m_connections(0), m_repliesSent(0),
      m_probeAnswerLateMs(-1), m_answerProbe(false) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_receiveBuffer > 0) {
        setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&m_receiveBuffer),
                   sizeof(m_receiveBuffer));
    }
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    listen(m_listen, 4);
    int len = sizeof(addr);
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

LoopbackPrinter::~LoopbackPrinter() {
    m_stop = true;
    m_thread.join();
    closesocket(m_listen);
    WSACleanup();
}

void LoopbackPrinter::SetReply(const std::string& query, const std::string& reply) {
    SetReplyInPieces(query, {reply}, 0);
}

void LoopbackPrinter::SetReplyInPieces(const std::string& query,
                                       const std::vector<std::string>& pieces, DWORD pauseMs) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_replies.assign(1, Reply{query, pieces, pauseMs});
}

void LoopbackPrinter::AddReply(const std::string& query, const std::string& reply) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_replies.push_back(Reply{query, {reply}, 0});
}

void LoopbackPrinter::CloseConnection() {
    m_closeRequest = true;
}

std::string LoopbackPrinter::Data() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_data;
}

int LoopbackPrinter::NulCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nulCount;
}

bool LoopbackPrinter::WaitForData(size_t bytes, DWORD timeoutMs) const {
    return WaitUntil([&] { return Data().size() >= bytes; }, timeoutMs);
}

bool LoopbackPrinter::WaitForConnections(int count, DWORD timeoutMs) const {
    return WaitUntil([&] { return m_connections >= count; }, timeoutMs);
}

bool LoopbackPrinter::WaitForRepliesSent(int count, DWORD timeoutMs) const {
    return WaitUntil([&] { return m_repliesSent >= count; }, timeoutMs);
}

void LoopbackPrinter::Serve() {
    SOCKET conn = INVALID_SOCKET;
    char buf[4096];
    // When the connection was last seen with nothing to read (the start of a select that
    // found it so: nothing came before that either); none yet on a new connection.
    bool quietKnown = false;
    DWORD quietAt = 0;
    while (!m_stop) {
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(m_listen, &rd);
        const bool watched = conn != INVALID_SOCKET && m_reading;
        if (watched)
            FD_SET(conn, &rd);
        timeval tv = {0, 20000};
        const DWORD entered = GetTickCount();
        select(0, &rd, nullptr, nullptr, &tv);
        if (watched && !FD_ISSET(conn, &rd)) {
            quietKnown = true;
            quietAt = entered;
        }
        if (m_closeRequest.exchange(false) && conn != INVALID_SOCKET) {
            shutdown(conn, SD_BOTH);
            closesocket(conn);
            conn = INVALID_SOCKET;
        }
        if (FD_ISSET(m_listen, &rd)) {
            SOCKET c = accept(m_listen, nullptr, nullptr);
            if (c != INVALID_SOCKET) {
                if (conn != INVALID_SOCKET)
                    closesocket(conn);
                conn = c;
                quietKnown = false;
                ++m_connections;
            }
            continue;
        }
        if (conn == INVALID_SOCKET || !m_reading || !FD_ISSET(conn, &rd))
            continue;
        const int n = recv(conn, buf, sizeof(buf), 0);
        if (n <= 0) {
            closesocket(conn);
            conn = INVALID_SOCKET;
            m_peerClosed = true;
            continue;
        }
        std::vector<std::string> reply;
        bool queried = false, probed = false;
        DWORD pauseMs = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (int i = 0; i < n; ++i) {
                if (buf[i] == 0) {
                    ++m_nulCount;
                } else {
                    m_data.push_back(buf[i]);
                    m_tail.push_back(buf[i]);
                }
            }
            auto tailEndsWith = [&](const std::string& q) {
                return !q.empty() && m_tail.size() >= q.size() &&
                       m_tail.compare(m_tail.size() - q.size(), q.size(), q) == 0;
            };
            if (m_answerProbe && tailEndsWith(kGatewayProbe)) {
                reply = {kGatewayProbeAnswer};
                probed = true;
                m_tail.clear();
            } else {
                for (const Reply& r : m_replies) {
                    if (tailEndsWith(r.query)) {
                        reply = r.pieces;
                        queried = true;
                        pauseMs = r.pauseMs;
                        m_tail.clear();
                        break;
                    }
                }
            }
            if (m_tail.size() > 4096)
                m_tail.erase(0, m_tail.size() - 64);
        }
        for (size_t i = 0; i < reply.size(); ++i) {
            if (i > 0)
                Sleep(pauseMs);
            send(conn, reply[i].data(), static_cast<int>(reply[i].size()), 0);
        }
        if (queried)
            ++m_repliesSent;
        if (queried && m_closeAfterReply) {
            shutdown(conn, SD_SEND);
            closesocket(conn);
            conn = INVALID_SOCKET;
            ++m_closesAfterReply;
        }
        if (probed)
            m_probeAnswerLateMs = quietKnown ? static_cast<int>(GetTickCount() - quietAt) : -1;
    }
    if (conn != INVALID_SOCKET)
        closesocket(conn);
}
