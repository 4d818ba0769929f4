// TcpSpooler: raw TCP to a printer. A job is one connection: opened by StartDocument (with a
// connect time-out), written by WriteData, half-closed by EndDocument, which then waits, within
// the close limit, for the printer's own close: only that close says the printer took the job.
// A reset or an error before it fails the job with the bytes the printer had been given; a
// printer that stays open and silent past the limit is taken to have the job. A query is one
// connection of its own. The socket stays non-blocking after the connect: a printer that stops
// reading, or that closes early, fails the write once no byte has gone out for the write
// time-out, instead of blocking the caller.
#include "SpoolerInterface.h"
#include "TcpConnect.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <cstring>
#include <vector>

namespace {
const uint32_t kWriteTimeoutMs = 5000;  // longest wait for the printer to take more bytes
const uint32_t kCloseWaitMs = 5000;     // longest wait for the printer's close after a job
const uint32_t kQueryQuietMs = 100;     // a query's connection ends at the first quiet after it
const size_t kReadChunkBytes = 64 * 1024;

bool StartWinsock() {
    static bool ok = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ok;
}

void CloseSocket(uintptr_t& s) {
    if (static_cast<SOCKET>(s) != INVALID_SOCKET)
        closesocket(static_cast<SOCKET>(s));
    s = static_cast<uintptr_t>(INVALID_SOCKET);
}

const uint32_t kCancelSliceMs = 50;  // how often a waiting query looks at its cancel event

bool IsCancelled(void* cancel) {
    return cancel && WaitForSingleObject(static_cast<HANDLE>(cancel), 0) == WAIT_OBJECT_0;
}

// Waits until the socket is readable; false on time-out or error.
bool WaitReadable(SOCKET s, uint32_t ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
    return select(0, &set, nullptr, nullptr, &tv) > 0;
}

// WaitReadable in slices; false also once cancel is set (cancelled then says so).
bool WaitReadableOrCancel(SOCKET s, uint32_t ms, void* cancel, bool& cancelled) {
    cancelled = false;
    if (!cancel)
        return WaitReadable(s, ms);
    const DWORD start = GetTickCount();
    for (;;) {
        if (IsCancelled(cancel)) {
            cancelled = true;
            return false;
        }
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms)
            return false;
        const uint32_t slice = ms - elapsed < kCancelSliceMs ? ms - elapsed : kCancelSliceMs;
        if (WaitReadable(s, slice))
            return true;
    }
}

// Waits until the socket takes more bytes; false on time-out or error.
bool WaitWritable(SOCKET s, uint32_t ms) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval tv{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
    return select(0, nullptr, &writable, &failed, &tv) > 0 && FD_ISSET(s, &writable) &&
           !FD_ISSET(s, &failed);
}

enum class SendResult { Sent, Stalled, Failed };

// Sends everything on a non-blocking socket; Stalled when the peer took nothing for the
// write time-out, Failed on an error (error holds it). sent counts the bytes the socket took.
SendResult SendAll(SOCKET s, const char* p, size_t length, int& error, uint64_t& sent) {
    while (length > 0) {
        int chunk = length > 0x100000u ? 0x100000 : static_cast<int>(length);
        int n = send(s, p, chunk, 0);
        if (n > 0) {
            p += n;
            length -= static_cast<size_t>(n);
            sent += static_cast<uint64_t>(n);
            continue;
        }
        error = WSAGetLastError();
        if (n == 0 || error != WSAEWOULDBLOCK)
            return SendResult::Failed;
        if (!WaitWritable(s, kWriteTimeoutMs)) {
            // Writable or failed: an error the next send reports; neither: the peer stalled.
            int soError = 0;
            int len = sizeof(soError);
            getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len);
            if (soError) {
                error = soError;
                return SendResult::Failed;
            }
            if (!WaitWritable(s, 0))
                return SendResult::Stalled;
        }
    }
    return SendResult::Sent;
}

bool IsReset(int error) {
    return error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAENETRESET;
}

// The socket's pending error (0: none).
int PendingError(SOCKET s) {
    int soError = 0;
    int len = sizeof(soError);
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len);
    return soError;
}

// The two ends of a connection, taken while it is up.
struct Ends {
    sockaddr_storage local{}, peer{};
    bool known = false;
};

Ends EndsOf(SOCKET s) {
    Ends e;
    int a = sizeof(e.local), b = sizeof(e.peer);
    e.known = getsockname(s, reinterpret_cast<sockaddr*>(&e.local), &a) == 0 &&
              getpeername(s, reinterpret_cast<sockaddr*>(&e.peer), &b) == 0 &&
              e.local.ss_family == e.peer.ss_family;
    return e;
}

enum class TableState { Listed, Unlisted, Unknown };

template <class Table, class Row>
TableState FindRow(ULONG family, TCP_TABLE_CLASS kind, bool (*matches)(const Row&, const Ends&),
                   const Ends& ends) {
    DWORD size = 0;
    std::vector<char> table;
    DWORD rc = ERROR_INSUFFICIENT_BUFFER;
    for (int attempt = 0; attempt < 4 && rc == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        table.resize(size + 16 * sizeof(Row));
        size = static_cast<DWORD>(table.size());
        rc = GetExtendedTcpTable(table.data(), &size, FALSE, family, kind, 0);
    }
    if (rc != NO_ERROR)
        return TableState::Unknown;
    const Table* t = reinterpret_cast<const Table*>(table.data());
    for (DWORD i = 0; i < t->dwNumEntries; ++i)
        if (matches(t->table[i], ends))
            return t->table[i].dwState == MIB_TCP_STATE_CLOSED ? TableState::Unlisted
                                                               : TableState::Listed;
    return TableState::Unlisted;
}

bool Matches4(const MIB_TCPROW& row, const Ends& e) {
    const auto& l = reinterpret_cast<const sockaddr_in&>(e.local);
    const auto& p = reinterpret_cast<const sockaddr_in&>(e.peer);
    return row.dwLocalAddr == l.sin_addr.s_addr && row.dwLocalPort == l.sin_port &&
           row.dwRemoteAddr == p.sin_addr.s_addr && row.dwRemotePort == p.sin_port;
}

bool Matches6(const MIB_TCP6ROW_OWNER_PID& row, const Ends& e) {
    const auto& l = reinterpret_cast<const sockaddr_in6&>(e.local);
    const auto& p = reinterpret_cast<const sockaddr_in6&>(e.peer);
    return std::memcmp(row.ucLocalAddr, &l.sin6_addr, 16) == 0 && row.dwLocalPort == l.sin6_port &&
           std::memcmp(row.ucRemoteAddr, &p.sin6_addr, 16) == 0 && row.dwRemotePort == p.sin6_port;
}

// Whether the system still lists the connection after the peer's close: an orderly close
// leaves it in TIME_WAIT (or on its way there), a reset removes it. wine reports a reset that
// comes after our shutdown as an orderly close (recv 0, no error anywhere); the table tells.
TableState ConnectionListed(const Ends& e) {
    if (!e.known)
        return TableState::Unknown;
    // The basic table: its owners would make wine look through every process's handles, which
    // costs seconds on a busy machine. IPv6 has only the owners' table.
    if (e.local.ss_family == AF_INET)
        return FindRow<MIB_TCPTABLE, MIB_TCPROW>(AF_INET, TCP_TABLE_BASIC_ALL, Matches4, e);
    if (e.local.ss_family == AF_INET6)
        return FindRow<MIB_TCP6TABLE_OWNER_PID, MIB_TCP6ROW_OWNER_PID>(
            AF_INET6, TCP_TABLE_OWNER_PID_ALL, Matches6, e);
    return TableState::Unknown;
}

enum class CloseResult { Closed, Silent, Failed };

// Half-closes and waits up to limitMs for the peer's close, discarding what it still sends.
// Closed: the peer closed in order; Silent: it did neither within the limit (or, with
// quietMs, was quiet that long); Failed: a reset or an error (error holds it) - the peer
// closed without reading all of what it was sent. sent: a job or command whose close is all
// that says it was taken (wine's hidden reset is then read from the system's table).
CloseResult FinishConnection(uintptr_t& sock, uint32_t limitMs, uint32_t quietMs, bool sent,
                             int& error) {
    error = 0;
    SOCKET s = static_cast<SOCKET>(sock);
    if (s == INVALID_SOCKET)
        return CloseResult::Failed;
    CloseResult result = CloseResult::Silent;
    const Ends ends = EndsOf(s);
    if (shutdown(s, SD_SEND) != 0) {
        error = WSAGetLastError();
        result = CloseResult::Failed;
    }
    char scratch[4096];
    const DWORD start = GetTickCount();
    while (result == CloseResult::Silent) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= limitMs)
            break;
        uint32_t wait = limitMs - elapsed;
        if (quietMs && wait > quietMs)
            wait = quietMs;
        if (!WaitReadable(s, wait)) {
            if ((error = PendingError(s)) != 0)
                result = CloseResult::Failed;
            else if (quietMs)
                break;
            continue;
        }
        const int n = recv(s, scratch, sizeof(scratch), 0);
        if (n > 0)
            continue;
        if (n < 0) {
            error = WSAGetLastError();
            if (error != WSAEWOULDBLOCK)
                result = CloseResult::Failed;
            continue;
        }
        // The peer closed: in order only when no reset came with or behind its close.
        result = CloseResult::Closed;
        if ((error = PendingError(s)) != 0 || (recv(s, scratch, sizeof(scratch), 0) < 0 &&
                                               (error = WSAGetLastError()) != WSAEWOULDBLOCK)) {
            result = CloseResult::Failed;
        } else if (sent && ConnectionListed(ends) == TableState::Unlisted) {
            // What was sent is judged by the close; a query by its reply, however it ends.
            error = WSAECONNRESET;
            result = CloseResult::Failed;
        } else {
            error = 0;
        }
    }
    CloseSocket(sock);
    return result;
}
}  // namespace

TcpSpooler::TcpSpooler(const OString& host, uint16_t port, uint32_t connectTimeoutMs)
    : m_host(host), m_port(port), m_connectTimeoutMs(connectTimeoutMs),
      m_sock(static_cast<uintptr_t>(INVALID_SOCKET)) {
    StartWinsock();
}

TcpSpooler* TcpSpooler::FromAddress(const OString& address) {
    OString host = address.Trimmed();
    uint16_t port = kDefaultPort;
    OString portText;
    if (host.StartsWith(L"[")) {
        int close = host.Find(L']');
        if (close < 0)
            return nullptr;
        if (host[close + 1] == L':')
            portText = host.Mid(close + 2);
        host = host.Mid(1, close - 1);
    } else if (host.Find(L':') >= 0 && host.Find(L':') == host.ReverseFind(L':')) {
        int colon = host.Find(L':');
        portText = host.Mid(colon + 1);
        host = host.Left(colon);
    }
    if (!portText.IsEmpty()) {
        int p = portText.ToInt();
        if (p <= 0 || p > 65535 || OString::FromInt(p) != portText)
            return nullptr;
        port = static_cast<uint16_t>(p);
    }
    if (host.IsEmpty())
        return nullptr;
    return new TcpSpooler(host, port);
}

TcpSpooler::~TcpSpooler() {
    CloseSocket(m_sock);
}

bool TcpSpooler::Connect(uintptr_t& sock) {
    sock = static_cast<uintptr_t>(INVALID_SOCKET);
    if (!StartWinsock()) {
        m_lastError = L"Winsock is not available";
        return false;
    }
    ADDRINFOW hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* list = nullptr;
    std::wstring service = std::to_wstring(m_port);
    if (GetAddrInfoW(m_host.c_str(), service.c_str(), &hints, &list) != 0 || !list) {
        m_lastError = OString::Format(L"cannot resolve %ls", m_host.c_str());
        return false;
    }
    ConnectResult result = ConnectResult::Failed;
    int lastError = 0;
    for (ADDRINFOW* a = list; a; a = a->ai_next) {
        SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET)
            continue;
        result =
            ConnectWithin(static_cast<uintptr_t>(s), a->ai_addr, static_cast<int>(a->ai_addrlen),
                          m_connectTimeoutMs, m_cancelEvent, lastError);
        if (result == ConnectResult::Connected) {
            sock = static_cast<uintptr_t>(s);
            FreeAddrInfoW(list);
            return true;
        }
        closesocket(s);
        if (result == ConnectResult::Cancelled)
            break;
    }
    FreeAddrInfoW(list);
    // Silence says how long it was waited for.
    const OString why = result == ConnectResult::TimedOut
                            ? OString::Format(L"no answer within %u ms", m_connectTimeoutMs)
                            : OString(ConnectResultText(result));
    m_lastError = OString::Format(L"cannot connect to %ls:%u: %ls (error %d)", m_host.c_str(),
                                  m_port, why.c_str(), lastError);
    return false;
}

bool TcpSpooler::StartDocument(const OString& /*jobName*/) {
    CloseSocket(m_sock);
    m_jobBytes = m_givenBytes = m_sentBytes = 0;
    return Connect(m_sock);
}

bool TcpSpooler::Send(uintptr_t sock, const char* data, size_t length) {
    int error = 0;
    switch (SendAll(static_cast<SOCKET>(sock), data, length, error, m_sentBytes)) {
    case SendResult::Sent:
        return true;
    case SendResult::Stalled:
        m_lastError = OString::Format(L"the printer at %ls:%u took no data for %u ms",
                                      m_host.c_str(), m_port, kWriteTimeoutMs);
        return false;
    case SendResult::Failed:
        break;
    }
    SetFailure(error);
    return false;
}

void TcpSpooler::SetFailure(int error) {
    const unsigned long long total = m_jobBytes > m_givenBytes ? m_jobBytes : m_givenBytes;
    if (IsReset(error))
        m_lastError = OString::Format(
            L"the printer at %ls:%u reset the connection after %llu of %llu bytes", m_host.c_str(),
            m_port, static_cast<unsigned long long>(m_sentBytes), total);
    else
        m_lastError = OString::Format(
            L"sending to %ls:%u failed (error %d) after %llu of %llu bytes", m_host.c_str(), m_port,
            error, static_cast<unsigned long long>(m_sentBytes), total);
}

bool TcpSpooler::WriteData(const void* data, size_t length) {
    if (static_cast<SOCKET>(m_sock) == INVALID_SOCKET)
        return false;
    m_givenBytes += length;
    if (!Send(m_sock, static_cast<const char*>(data), length)) {
        CloseSocket(m_sock);
        return false;
    }
    return true;
}

bool TcpSpooler::EndDocument() {
    if (static_cast<SOCKET>(m_sock) == INVALID_SOCKET)
        return false;
    int error = 0;
    if (FinishConnection(m_sock, kCloseWaitMs, 0, true, error) == CloseResult::Failed) {
        SetFailure(error ? error : WSAECONNRESET);
        return false;
    }
    return true;
}

void TcpSpooler::AbortDocument() {
    CloseSocket(m_sock);
}

bool TcpSpooler::Transact(const std::string& request, const std::string& endText, bool readReply,
                          uint32_t timeoutMs, std::string& reply, bool& answered) {
    reply.clear();
    answered = false;
    if (IsCancelled(m_cancelEvent)) {
        m_lastError = L"query cancelled";
        return false;
    }
    if (m_judge)
        m_judge->BeforeRequest(request);
    uintptr_t sock;
    if (!Connect(sock))
        return false;
    m_jobBytes = m_givenBytes = m_sentBytes = 0;
    m_givenBytes = request.size();
    SOCKET s = static_cast<SOCKET>(sock);
    if (!Send(sock, request.data(), request.size())) {
        CloseSocket(sock);
        return false;
    }
    int closeError = 0;
    if (!readReply) {
        // A command with no reply is taken unless the printer resets it.
        if (FinishConnection(sock, kCloseWaitMs, kQueryQuietMs, true, closeError) ==
            CloseResult::Failed) {
            SetFailure(closeError ? closeError : WSAECONNRESET);
            return false;
        }
        answered = true;
        return true;
    }
    // Without an end text the reply ends once the printer has been quiet for the idle time
    // after its last byte, or when it closes; before the first byte only the caller's limit
    // ends the wait. A reply still coming at the time limit is not complete. A judge may end
    // it sooner, or read on; a reply it calls incomplete stays so when the printer closes.
    DWORD start = GetTickCount();
    // Large reads: the judge looks at the whole reply after each one.
    std::vector<char> buffer(kReadChunkBytes);
    bool oversized = false;
    bool timedOut = false;
    bool closedCut = false;  // closed while the judge still waited for more
    ReplyJudge::Verdict verdict = ReplyJudge::Undecided;
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) {
            timedOut = true;
            break;
        }
        uint32_t wait = timeoutMs - elapsed;
        const bool quietEnds = endText.empty() && !reply.empty() &&
                               verdict != ReplyJudge::Incomplete && wait > m_idleMs;
        if (quietEnds)
            wait = m_idleMs;
        bool cancelled = false;
        if (!WaitReadableOrCancel(s, wait, m_cancelEvent, cancelled)) {
            if (cancelled) {
                CloseSocket(sock);
                reply.clear();
                m_lastError = L"query cancelled";
                return false;
            }
            timedOut = !quietEnds;
            break;
        }
        int n = recv(s, buffer.data(), static_cast<int>(buffer.size()), 0);
        if (n <= 0) {
            closedCut = verdict == ReplyJudge::Incomplete;
            break;
        }
        reply.append(buffer.data(), static_cast<size_t>(n));
        if (reply.size() > kMaxReplyBytes) {
            oversized = true;
            break;
        }
        if (!endText.empty() && reply.find(endText) != std::string::npos) {
            answered = true;
            break;
        }
        verdict = m_judge ? m_judge->Judge(reply) : ReplyJudge::Undecided;
        if (verdict == ReplyJudge::Complete) {
            answered = true;
            break;
        }
    }
    if (oversized) {
        reply.clear();
        m_lastError = L"reply too long";
    } else if (endText.empty() && !answered) {
        answered = !timedOut && !closedCut && !reply.empty();
    }
    if (!answered) {
        reply.clear();
        if (closedCut)
            m_lastError = L"reply cut by the printer's close";
        else if (!oversized)
            m_lastError = L"no complete reply";
    }
    // An oversized reply may still be coming: close at once rather than drain it.
    if (oversized)
        CloseSocket(sock);
    else
        FinishConnection(sock, kCloseWaitMs, kQueryQuietMs, false, closeError);
    return true;
}
