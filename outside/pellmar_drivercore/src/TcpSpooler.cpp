// TcpSpooler: raw TCP to a printer. A job is one connection: opened by StartDocument (with a
// connect time-out), written by WriteData, half-closed by EndDocument, which then waits briefly
// for the printer to close so that no unread reply turns the close into a reset that would
// drop the job's last bytes. A query is one connection of its own. The socket stays
// non-blocking after the connect: a printer that stops reading, or that closes early, fails
// the write once no byte has gone out for the write time-out, instead of blocking the caller.
#include "SpoolerInterface.h"
#include "TcpConnect.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <vector>

namespace {
const uint32_t kWriteTimeoutMs = 5000;  // longest wait for the printer to take more bytes
const uint32_t kCloseWaitMs = 2000;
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
// write time-out, Failed on an error (error holds it).
SendResult SendAll(SOCKET s, const char* p, size_t length, int& error) {
    while (length > 0) {
        int chunk = length > 0x100000u ? 0x100000 : static_cast<int>(length);
        int n = send(s, p, chunk, 0);
        if (n > 0) {
            p += n;
            length -= static_cast<size_t>(n);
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

// Half-closes and waits for the peer's close, discarding what it still sends; false when
// the peer reset the connection (it closed without reading all of the job).
bool FinishConnection(uintptr_t& sock) {
    SOCKET s = static_cast<SOCKET>(sock);
    if (s == INVALID_SOCKET)
        return false;
    bool ok = shutdown(s, SD_SEND) == 0;
    char scratch[512];
    DWORD start = GetTickCount();
    while (ok && GetTickCount() - start < kCloseWaitMs && WaitReadable(s, 100)) {
        const int n = recv(s, scratch, sizeof(scratch), 0);
        if (n < 0)
            ok = WSAGetLastError() == WSAEWOULDBLOCK;
        else if (n == 0)
            break;
    }
    CloseSocket(sock);
    return ok;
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
    return Connect(m_sock);
}

bool TcpSpooler::Send(uintptr_t sock, const char* data, size_t length) {
    int error = 0;
    switch (SendAll(static_cast<SOCKET>(sock), data, length, error)) {
    case SendResult::Sent:
        return true;
    case SendResult::Stalled:
        m_lastError = OString::Format(L"the printer at %ls:%u took no data for %u ms",
                                      m_host.c_str(), m_port, kWriteTimeoutMs);
        return false;
    case SendResult::Failed:
        break;
    }
    m_lastError =
        OString::Format(L"sending to %ls:%u failed (error %d)", m_host.c_str(), m_port, error);
    return false;
}

bool TcpSpooler::WriteData(const void* data, size_t length) {
    if (static_cast<SOCKET>(m_sock) == INVALID_SOCKET)
        return false;
    if (!Send(m_sock, static_cast<const char*>(data), length)) {
        CloseSocket(m_sock);
        return false;
    }
    return true;
}

bool TcpSpooler::EndDocument() {
    if (static_cast<SOCKET>(m_sock) == INVALID_SOCKET)
        return false;
    if (!FinishConnection(m_sock)) {
        m_lastError = OString::Format(L"the printer at %ls:%u closed before taking the whole job",
                                      m_host.c_str(), m_port);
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
    SOCKET s = static_cast<SOCKET>(sock);
    if (!Send(sock, request.data(), request.size())) {
        CloseSocket(sock);
        return false;
    }
    if (!readReply) {
        answered = true;
        FinishConnection(sock);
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
        FinishConnection(sock);
    return true;
}
