// TcpSpooler: raw TCP to a printer. A job is one connection: opened by StartDocument (with a
// connect time-out), written by WriteData, ended by EndDocument, which waits, within the close
// limit, for the printer's own close: only an orderly close after the whole job says the
// printer took it. A reset or an error before it fails the job; a printer that stays open and
// silent past the limit is taken to have it, with a note that it never confirmed. A query is
// one connection of its own.
//
// Under wine a reset often leaves no trace on the socket (recv gives 0, no error anywhere):
// the system's TCP table is then the witness. The connection's ends are taken at connect
// time, since they cannot be read back once a reset has come. A printer that closes first
// leaves the table (CLOSE_WAIT, LAST_ACK, gone) without the TIME_WAIT of our own close, so
// its close is judged by the table before ours, and ours waits a moment for it. A close that
// crosses ours is judged by the printer's own end (TIME_WAIT after an orderly close), which
// only a printer on this machine has in our table; of one elsewhere it cannot be told.
//
// The socket stays non-blocking after the connect and its send buffer has a fixed size:
// every byte it takes once it was full is a byte the printer took, so the write waits only
// while the printer takes nothing, and a failure can name what the printer is known to have.
#include "SpoolerInterface.h"
#include "TcpConnect.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
const uint32_t kCloseWaitMs = 5000;  // longest wait for its close once it has the job
const uint32_t kQueryQuietMs = 100;  // a query's connection ends at the first quiet after it
const uint32_t kRetrySliceMs = 50;   // a full send buffer is tried again this often
const uint32_t kCloseFirstMs = 50;   // how long a job's end waits for the printer to close first
const uint32_t kSettleMs = 50;  // a close before ours stands this long (a reset may follow a FIN)
const int kGoneReads = 3;       // reads of the table that must all miss a connection
const uint32_t kGoneReadGapMs = 5;  // between them
const uint64_t kMaxDrainMs =
    30 * 60 * 1000;                       // most added to the close limit for what is on the way
const int kSendBufferBytes = 256 * 1024;  // fixed, so that it never grows while it drains
const size_t kReadChunkBytes = 64 * 1024;

bool StartWinsock() {
    static bool ok = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ok;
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

// Waits up to ms for the socket to take more bytes or fail.
void WaitWritable(SOCKET s, uint32_t ms) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval tv{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
    select(0, nullptr, &writable, &failed, &tv);
}

bool IsReset(int error) {
    return error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAENETRESET ||
           error == WSAESHUTDOWN;  // wine's answer to a send after a reset it took in itself
}

// The socket's pending error (0: none).
int PendingError(SOCKET s) {
    int soError = 0;
    int len = sizeof(soError);
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len);
    return soError;
}
}  // namespace

struct TcpSpooler::Connection {
    SOCKET sock = INVALID_SOCKET;
    sockaddr_storage local{}, peer{};
    bool endsKnown = false;
    uint64_t taken = 0;          // bytes the socket took
    bool filled = false;         // the socket once took no more
    uint64_t takenWhenFull = 0;  // bytes it had taken then: at most that many were on the way
    DWORD fullSince = 0;         // when it first filled
    DWORD lastTake = 0;          // when it last took bytes
    ~Connection() {
        if (sock != INVALID_SOCKET)
            closesocket(sock);
    }
    // Bytes that left the send buffer for the printer.
    uint64_t Delivered() const { return filled ? taken - takenWhenFull : 0; }
    // How long what may still be on the way takes at the pace the printer took bytes so far.
    uint32_t DrainMs() const {
        const uint64_t drained = Delivered();
        const DWORD ms = lastTake - fullSince;
        if (!filled || drained == 0)
            return 0;
        return static_cast<uint32_t>(std::min<uint64_t>(kMaxDrainMs, takenWhenFull * ms / drained));
    }
};

namespace {
using Connection = TcpSpooler::Connection;

enum class SendResult { Sent, Stalled, Failed };

// Sends everything; Stalled when the printer took nothing for limitMs, Failed on
// an error (error holds it). The writable signal comes only once much of a full buffer is
// free again, which a slow printer may take longer than the time-out for: a full buffer is
// offered bytes again every slice, so that every byte the printer takes counts.
SendResult SendAll(Connection& c, const char* p, size_t length, uint32_t limitMs, int& error) {
    while (length > 0) {
        const int chunk = length > 0x100000u ? 0x100000 : static_cast<int>(length);
        const int n = send(c.sock, p, chunk, 0);
        const DWORD now = GetTickCount();
        if (n > 0) {
            p += n;
            length -= static_cast<size_t>(n);
            c.taken += static_cast<uint64_t>(n);
            c.lastTake = now;
            continue;
        }
        error = WSAGetLastError();
        if (n == 0 || error != WSAEWOULDBLOCK)
            return SendResult::Failed;
        if (!c.filled) {
            c.filled = true;
            c.takenWhenFull = c.taken;
            c.fullSince = now;
        }
        const DWORD idle = now - c.lastTake;
        if (idle >= limitMs)
            return SendResult::Stalled;
        WaitWritable(c.sock, std::min<uint32_t>(kRetrySliceMs, limitMs - idle));
        if ((error = PendingError(c.sock)) != 0)
            return SendResult::Failed;
    }
    return SendResult::Sent;
}

// What the system's TCP table says of a connection.
enum class Listed { Open, PeerClosed, Closing, Gone, Unknown };

Listed FromState(DWORD state) {
    switch (state) {
    case 0:
        return Listed::Gone;
    case MIB_TCP_STATE_CLOSE_WAIT:
    case MIB_TCP_STATE_LAST_ACK:
        return Listed::PeerClosed;  // its FIN came before ours
    case MIB_TCP_STATE_FIN_WAIT1:
    case MIB_TCP_STATE_FIN_WAIT2:
    case MIB_TCP_STATE_CLOSING:
    case MIB_TCP_STATE_TIME_WAIT:
        return Listed::Closing;  // ours came first, or both at once
    case MIB_TCP_STATE_CLOSED:
    case MIB_TCP_STATE_DELETE_TCB:
        return Listed::Gone;
    default:
        return Listed::Open;
    }
}

// One read of the table: the states of our end's row and of the printer's end's row (which
// only a printer on this machine has), 0 where a row is not listed.
struct Rows {
    bool read = false;
    DWORD ours = 0;
    DWORD printers = 0;
};

// The table: IPv4 from the basic table, IPv6 from GetTcp6Table. Both leave out the owners,
// whose look-up makes wine go through every process's handles (seconds a call on a busy
// machine, and what made every job to ::1 slow).
template <class Table, class Row>
Rows FindRows(ULONG (*read)(Table*, ULONG*),
              bool (*matches)(const Row&, const sockaddr_storage&, const sockaddr_storage&),
              DWORD (*state)(const Row&), const Connection& c) {
    // On a busy machine the table grows between the sizing and the read: room for half as
    // many rows again, more each time it was not enough.
    ULONG size = 0;
    std::vector<char> table;
    ULONG rc = ERROR_INSUFFICIENT_BUFFER;
    for (int attempt = 1; attempt <= 8 && rc == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        table.resize(size + size / 2 * attempt + 64 * sizeof(Row));
        size = static_cast<ULONG>(table.size());
        rc = read(reinterpret_cast<Table*>(table.data()), &size);
    }
    Rows rows;
    if (rc != NO_ERROR)
        return rows;
    rows.read = true;
    const Table* t = reinterpret_cast<const Table*>(table.data());
    for (DWORD i = 0; i < t->dwNumEntries; ++i) {
        if (matches(t->table[i], c.local, c.peer))
            rows.ours = state(t->table[i]);
        else if (matches(t->table[i], c.peer, c.local))
            rows.printers = state(t->table[i]);
    }
    return rows;
}

ULONG Read4(MIB_TCPTABLE* t, ULONG* size) {
    return GetExtendedTcpTable(t, size, FALSE, AF_INET, TCP_TABLE_BASIC_ALL, 0);
}
ULONG Read6(MIB_TCP6TABLE* t, ULONG* size) {
    return GetTcp6Table(t, size, FALSE);
}
DWORD State4(const MIB_TCPROW& row) {
    return row.dwState;
}
DWORD State6(const MIB_TCP6ROW& row) {
    return static_cast<DWORD>(row.State);
}

bool Matches4(const MIB_TCPROW& row, const sockaddr_storage& local,
              const sockaddr_storage& remote) {
    const auto& l = reinterpret_cast<const sockaddr_in&>(local);
    const auto& r = reinterpret_cast<const sockaddr_in&>(remote);
    return row.dwLocalAddr == l.sin_addr.s_addr && row.dwLocalPort == l.sin_port &&
           row.dwRemoteAddr == r.sin_addr.s_addr && row.dwRemotePort == r.sin_port;
}

bool Matches6(const MIB_TCP6ROW& row, const sockaddr_storage& local,
              const sockaddr_storage& remote) {
    const auto& l = reinterpret_cast<const sockaddr_in6&>(local);
    const auto& r = reinterpret_cast<const sockaddr_in6&>(remote);
    return std::memcmp(&row.LocalAddr, &l.sin6_addr, 16) == 0 && row.dwLocalPort == l.sin6_port &&
           std::memcmp(&row.RemoteAddr, &r.sin6_addr, 16) == 0 && row.dwRemotePort == r.sin6_port;
}

Rows ReadRows(const Connection& c) {
    if (!c.endsKnown)
        return Rows();
    if (c.local.ss_family == AF_INET)
        return FindRows<MIB_TCPTABLE, MIB_TCPROW>(Read4, Matches4, State4, c);
    if (c.local.ss_family == AF_INET6)
        return FindRows<MIB_TCP6TABLE, MIB_TCP6ROW>(Read6, Matches6, State6, c);
    return Rows();
}

// The table is read in pieces (wine reads /proc/net/tcp), so a row can be missed while other
// connections come and go: a row is gone only when missing from every one of a few reads.
// state: what pick takes from the first read that has the row (0: not in that read), 0 when
// no read had it. False: the table could not be read.
template <class Pick>
bool LookForRow(const Connection& c, Pick pick, DWORD& state) {
    state = 0;
    for (int read = 0; read < kGoneReads; ++read) {
        if (read > 0)
            Sleep(kGoneReadGapMs);
        const Rows rows = ReadRows(c);
        if (!rows.read)
            return false;
        if ((state = pick(rows)) != 0)
            return true;
    }
    return true;
}

// Our end's row. A row once gone never comes back while our socket is open.
Listed TableState(const Connection& c) {
    DWORD state;
    if (!LookForRow(
            c, [](const Rows& rows) { return rows.ours; }, state))
        return Listed::Unknown;
    return FromState(state);
}

// A printer on this machine (its address is ours, or loopback) has its own end in our table.
bool PrinterIsLocal(const Connection& c) {
    if (!c.endsKnown)
        return false;
    if (c.peer.ss_family == AF_INET) {
        const auto& l = reinterpret_cast<const sockaddr_in&>(c.local);
        const auto& p = reinterpret_cast<const sockaddr_in&>(c.peer);
        return (ntohl(p.sin_addr.s_addr) >> 24) == 127 || p.sin_addr.s_addr == l.sin_addr.s_addr;
    }
    if (c.peer.ss_family == AF_INET6) {
        const auto& l = reinterpret_cast<const sockaddr_in6&>(c.local);
        const auto& p = reinterpret_cast<const sockaddr_in6&>(c.peer);
        return IN6_IS_ADDR_LOOPBACK(&p.sin6_addr) ||
               std::memcmp(&p.sin6_addr, &l.sin6_addr, 16) == 0;
    }
    return false;
}

// After ours left the table at our own close: the printer's end tells whether its close came
// in order. TIME_WAIT there: it closed first and nothing reset it (its close with bytes
// unread, or our bytes after its close, would have). Not so in any read: a reset.
Listed PrinterEnd(const Connection& c) {
    DWORD state;
    const auto timeWait = [](const Rows& rows) {
        return rows.printers == MIB_TCP_STATE_TIME_WAIT ? rows.printers : DWORD(0);
    };
    if (!LookForRow(c, timeWait, state))
        return Listed::Unknown;
    return state ? Listed::Closing : Listed::Gone;
}

enum class WaitResult { Closed, Quiet, Failed };

// Waits up to limitMs (quietMs: only that long at a time without a byte) for the printer's
// close, discarding what it sends. Closed: recv gave 0 (an orderly close, or a reset that
// wine took in itself); Failed: an error (error holds it).
WaitResult WaitForClose(SOCKET s, uint32_t limitMs, uint32_t quietMs, int& error) {
    char scratch[4096];
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= limitMs)
            return WaitResult::Quiet;
        uint32_t wait = limitMs - elapsed;
        if (quietMs && wait > quietMs)
            wait = quietMs;
        if (!WaitReadable(s, wait)) {
            if ((error = PendingError(s)) != 0)
                return WaitResult::Failed;
            if (quietMs)
                return WaitResult::Quiet;
            continue;
        }
        const int n = recv(s, scratch, sizeof(scratch), 0);
        if (n > 0)
            continue;
        if (n < 0) {
            error = WSAGetLastError();
            if (error != WSAEWOULDBLOCK)
                return WaitResult::Failed;
            continue;
        }
        // A reset that came with or behind the close, where the socket shows it.
        if ((error = PendingError(s)) != 0 || (recv(s, scratch, sizeof(scratch), 0) < 0 &&
                                               (error = WSAGetLastError()) != WSAEWOULDBLOCK))
            return WaitResult::Failed;
        error = 0;
        return WaitResult::Closed;
    }
}

enum class CloseResult { Closed, Silent, Failed, Unknown, Crossed };

// After our close and the printer's (recv 0): in order when the table still lists the
// connection in a closing state. Gone: the printer's close came before ours took effect
// (its FIN landed after our last look: CLOSE_WAIT, LAST_ACK, gone) or a reset. A printer on
// this machine tells them apart by its own end; of one elsewhere it cannot be told.
CloseResult JudgeClose(const Connection& c, int& error) {
    switch (TableState(c)) {
    case Listed::Unknown:
        return CloseResult::Unknown;
    case Listed::Gone:
        break;
    default:
        return CloseResult::Closed;
    }
    if (!PrinterIsLocal(c))
        return CloseResult::Crossed;
    switch (PrinterEnd(c)) {
    case Listed::Unknown:
        return CloseResult::Unknown;
    case Listed::Closing:
        return CloseResult::Closed;
    default:
        error = WSAECONNRESET;
        return CloseResult::Failed;
    }
}

// Ends a job or a command: waits a moment for the printer to close first (then judged by the
// table before our close, and again a moment later: a reset may follow its FIN while our
// last bytes were on the way), else closes our side and waits up to limitMs (quietMs: a
// command's quiet) for the printer's close, judged by the table. Closed: taken; Silent: open
// and silent past the limit; Failed: a reset or an error (error holds it); Unknown: closed,
// but the table could not be read; Crossed: closed as ours closed, in order or by a reset.
CloseResult FinishSent(Connection& c, uint32_t limitMs, uint32_t quietMs, int& error) {
    error = 0;
    // A close of the printer's before ours: in order only while the table shows it so.
    const auto closedFirst = [&] {
        const Listed first = TableState(c);
        if (first == Listed::Unknown)
            return CloseResult::Unknown;
        if (first == Listed::PeerClosed) {
            Sleep(kSettleMs);
            if (TableState(c) == Listed::PeerClosed)
                return CloseResult::Closed;
        }
        error = WSAECONNRESET;
        return CloseResult::Failed;
    };
    // Waits up to ms for a close of the printer's before ours; Silent: none came.
    const auto lookForClose = [&](uint32_t ms) {
        switch (WaitForClose(c.sock, ms, ms, error)) {
        case WaitResult::Failed:
            return CloseResult::Failed;
        case WaitResult::Closed:
            return closedFirst();
        case WaitResult::Quiet:
            break;
        }
        return CloseResult::Silent;
    };
    CloseResult first = lookForClose(kCloseFirstMs);
    if (first != CloseResult::Silent)
        return first;
    if (TableState(c) == Listed::Gone) {
        error = WSAECONNRESET;  // a reset that left no trace on the socket
        return CloseResult::Failed;
    }
    // Reading the table takes a while: a close that came meanwhile is looked for once more,
    // right before ours, which would hide it. A peek asks the socket itself; wine's readable
    // signal can lag behind it.
    char peek;
    const int peeked = recv(c.sock, &peek, 1, MSG_PEEK);
    if (peeked == 0)
        return closedFirst();
    if (peeked < 0 && (error = WSAGetLastError()) != WSAEWOULDBLOCK)
        return CloseResult::Failed;
    error = 0;
    if (shutdown(c.sock, SD_SEND) != 0) {
        error = WSAGetLastError();
        return CloseResult::Failed;
    }
    switch (WaitForClose(c.sock, limitMs, quietMs, error)) {
    case WaitResult::Failed:
        return CloseResult::Failed;
    case WaitResult::Quiet:
        return CloseResult::Silent;
    case WaitResult::Closed:
        break;
    }
    return JudgeClose(c, error);
}

// Ends a query's connection: our side closed, what still comes read away until the printer
// closes or is quiet. A query is judged by its reply, however the connection ends.
void FinishQuery(Connection& c) {
    int error = 0;
    if (shutdown(c.sock, SD_SEND) == 0)
        WaitForClose(c.sock, kCloseWaitMs, kQueryQuietMs, error);
    closesocket(c.sock);
    c.sock = INVALID_SOCKET;
}
}  // namespace

TcpSpooler::TcpSpooler(const OString& host, uint16_t port, uint32_t connectTimeoutMs)
    : m_host(host), m_port(port), m_connectTimeoutMs(connectTimeoutMs) {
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

TcpSpooler::~TcpSpooler() = default;

OString TcpSpooler::AddressText() const {
    if (m_host.Find(L':') >= 0)
        return OString::Format(L"[%ls]:%u", m_host.c_str(), m_port);
    return OString::Format(L"%ls:%u", m_host.c_str(), m_port);
}

bool TcpSpooler::Connect(Connection& c) {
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
        const int buffer = kSendBufferBytes;
        setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&buffer),
                   sizeof(buffer));
        result =
            ConnectWithin(static_cast<uintptr_t>(s), a->ai_addr, static_cast<int>(a->ai_addrlen),
                          m_connectTimeoutMs, m_cancelEvent, lastError);
        if (result == ConnectResult::Connected) {
            // The ends now: after a reset wine can no longer tell the peer's.
            c.sock = s;
            int length = sizeof(c.local);
            c.endsKnown = a->ai_addrlen <= sizeof(c.peer) &&
                          getsockname(s, reinterpret_cast<sockaddr*>(&c.local), &length) == 0 &&
                          c.local.ss_family == a->ai_family;
            if (c.endsKnown)
                std::memcpy(&c.peer, a->ai_addr, a->ai_addrlen);
            c.lastTake = GetTickCount();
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
    m_lastError = OString::Format(L"cannot connect to %ls: %ls (error %d)", AddressText().c_str(),
                                  why.c_str(), lastError);
    return false;
}

bool TcpSpooler::StartDocument(const OString& /*jobName*/) {
    m_job.reset(new Connection);
    m_jobBytes = m_givenBytes = 0;
    m_note.Empty();
    if (!Connect(*m_job)) {
        m_job.reset();
        return false;
    }
    return true;
}

bool TcpSpooler::Send(Connection& c, const char* data, size_t length) {
    int error = 0;
    switch (SendAll(c, data, length, m_writeTimeoutMs, error)) {
    case SendResult::Sent:
        return true;
    case SendResult::Stalled:
        m_lastError = OString::Format(
            L"the printer at %ls took no data for %u ms (after %llu of %llu bytes)",
            AddressText().c_str(), m_writeTimeoutMs, static_cast<unsigned long long>(c.Delivered()),
            static_cast<unsigned long long>(std::max(m_jobBytes, m_givenBytes)));
        return false;
    case SendResult::Failed:
        break;
    }
    SetFailure(c, error);
    return false;
}

void TcpSpooler::SetFailure(const Connection& c, int error) {
    const unsigned long long total = std::max(m_jobBytes, m_givenBytes);
    const unsigned long long had = c.Delivered();
    if (IsReset(error))
        m_lastError =
            OString::Format(L"the printer at %ls reset the connection after %llu of %llu bytes",
                            AddressText().c_str(), had, total);
    else
        m_lastError = OString::Format(L"sending to %ls failed (error %d) after %llu of %llu bytes",
                                      AddressText().c_str(), error, had, total);
}

bool TcpSpooler::WriteData(const void* data, size_t length) {
    if (!m_job)
        return false;
    m_givenBytes += length;
    if (!Send(*m_job, static_cast<const char*>(data), length)) {
        m_job.reset();
        return false;
    }
    return true;
}

bool TcpSpooler::Finish(Connection& c, uint32_t quietMs) {
    int error = 0;
    const uint32_t limit = kCloseWaitMs + c.DrainMs();
    const CloseResult result = FinishSent(c, limit, quietMs, error);
    switch (result) {
    case CloseResult::Closed:
        return true;
    case CloseResult::Silent:
        m_note = OString::Format(
            L"the printer at %ls never confirmed: it kept the connection open and silent for "
            L"%u ms after the last byte",
            AddressText().c_str(), quietMs ? quietMs : limit);
        return true;
    case CloseResult::Unknown:
    case CloseResult::Crossed:
        m_lastError = OString::Format(
            L"the printer at %ls closed the connection, but whether it read all %llu bytes "
            L"could not be told (%ls)",
            AddressText().c_str(),
            static_cast<unsigned long long>(std::max(m_jobBytes, m_givenBytes)),
            result == CloseResult::Unknown
                ? L"the system's connection table could not be read"
                : L"its close crossed ours, and a close and a reset then leave the same trace");
        return false;
    case CloseResult::Failed:
        break;
    }
    SetFailure(c, error ? error : WSAECONNRESET);
    return false;
}

bool TcpSpooler::EndDocument() {
    if (!m_job)
        return false;
    const bool taken = Finish(*m_job, 0);
    m_job.reset();
    return taken;
}

void TcpSpooler::AbortDocument() {
    m_job.reset();
}

bool TcpSpooler::Transact(const std::string& request, const std::string& endText, bool readReply,
                          uint32_t timeoutMs, std::string& reply, bool& answered) {
    reply.clear();
    answered = false;
    m_replyEnd = ReplyEnd::None;
    if (IsCancelled(m_cancelEvent)) {
        m_lastError = L"query cancelled";
        return false;
    }
    if (m_judge)
        m_judge->BeforeRequest(request);
    Connection c;
    m_note.Empty();
    if (!Connect(c))
        return false;
    m_jobBytes = 0;
    m_givenBytes = request.size();
    const SOCKET s = c.sock;
    if (!Send(c, request.data(), request.size()))
        return false;
    if (!readReply) {
        // A command with no reply is judged as a job is, its close waited for a quiet moment.
        if (!Finish(c, kQueryQuietMs))
            return false;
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
    bool closedCut = false;  // closed while the judge still waited for more
    ReplyJudge::Verdict verdict = ReplyJudge::Undecided;
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) {
            m_replyEnd = ReplyEnd::TimedOut;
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
                reply.clear();
                m_lastError = L"query cancelled";
                return false;
            }
            m_replyEnd = quietEnds ? ReplyEnd::Quiet : ReplyEnd::TimedOut;
            break;
        }
        int n = recv(s, buffer.data(), static_cast<int>(buffer.size()), 0);
        if (n <= 0) {
            closedCut = verdict == ReplyJudge::Incomplete;
            m_replyEnd = ReplyEnd::Closed;
            break;
        }
        reply.append(buffer.data(), static_cast<size_t>(n));
        if (reply.size() > kMaxReplyBytes) {
            m_replyEnd = ReplyEnd::Oversized;
            break;
        }
        if (!endText.empty() && reply.find(endText) != std::string::npos) {
            answered = true;
            m_replyEnd = ReplyEnd::EndText;
            break;
        }
        verdict = m_judge ? m_judge->Judge(reply) : ReplyJudge::Undecided;
        if (verdict == ReplyJudge::Complete) {
            answered = true;
            m_replyEnd = ReplyEnd::Judged;
            break;
        }
    }
    const bool oversized = m_replyEnd == ReplyEnd::Oversized;
    if (oversized) {
        reply.clear();
        m_lastError = L"reply too long";
    } else if (endText.empty() && !answered) {
        answered = m_replyEnd != ReplyEnd::TimedOut && !closedCut && !reply.empty();
    }
    if (!answered) {
        reply.clear();
        if (closedCut)
            m_lastError = L"reply cut by the printer's close";
        else if (!oversized)
            m_lastError = L"no complete reply";
    }
    // An oversized reply may still be coming: close at once rather than drain it.
    if (!oversized)
        FinishQuery(c);
    return true;
}
