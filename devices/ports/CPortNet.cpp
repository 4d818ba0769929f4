// Network port: TCP connection, link supervision and reconnection (see CPortNet.h).
#include "CPortNet.h"

#include <iphlpapi.h>
#include <icmpapi.h>
#include <mstcpip.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CNetHelper.h"
#include "XReleaseLock.h"
#include "XStringWList.h"
#include "XTrace.h"

namespace {

const WORD kWinsockVersion = MAKEWORD(2, 2);

// Defaults of a network port.
const int kPingRetryCount = 3;
const int kPingMaxRoundTripMs = 800;
const int kConnectTimeoutMs = 2000;
// Bounds the wait for data in one ReadPort round, so with 200 a silent link still gets back to the
// ping, reconnect and link checks several times a second.
const int kReadTimeoutMs = 200;
const DWORD kPingIntervalMs = 500;
const DWORD kLinkCheckIntervalMs = 500;
// A blocked write waits in slices of this length and looks at m_bOpen between them. The limit
// below covers the whole stall, so 2000 over 100 gives about 20 slices before WritePort gives up.
const int kWritableWaitMs = 100;
const int kWriteTimeoutMs = 2000;
const DWORD kReadIntervalMs = 100;

// Pauses of the connect and reconnect paths.
const DWORD kAfterConnectSleepMs = 100;
const DWORD kOpenSettleMs = 200;
const DWORD kOpenRetrySleepMs = 1000;
// Waited after a working socket is closed and before the new connect. Rounds that follow a failed
// connect skip it and wait kReconnectFailSleepMs instead.
const DWORD kReconnectCloseSleepMs = 2500;
const DWORD kReconnectFailSleepMs = 1000;
const DWORD kReconnectSettleMs = 300;
const DWORD kNullByteFailSleepMs = 50;

// Both values are in milliseconds, as SIO_KEEPALIVE_VALS takes them: the first probe goes out
// after one second of silence, unanswered ones are repeated a second apart.
const ULONG kKeepAliveTimeMs = 1000;
const ULONG kKeepAliveIntervalMs = 1000;
const u_short kLingerSeconds = 5;
const int kMaxTcpPort = 65535;
const int kMsPerSleepUnit = 10;  // after a write: 10 ms per full 1000 bytes
const int kBytesPerSleepUnit = 1000;
// Room for an ICMP error beside the echo reply record.
const DWORD kIcmpErrorRoom = 8;

// Holds a critical section for the length of a scope, so a return or break in the middle (as in
// the send loop of WritePort) still releases it. Copying is deleted because a copy would leave the
// section twice for one entry.
class LockGuard {
public:
    explicit LockGuard(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
    ~LockGuard() { LeaveCriticalSection(&m_cs); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};

// The error a connect in progress ended with (SO_ERROR), 0 while none.
int PendingConnectError(SOCKET s) {
    int error = 0;
    int length = sizeof(error);
    // If the query itself fails, its own Winsock error stands in for the connect's, so the caller
    // still gets a non-zero code to trace.
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        return WSAGetLastError();
    return error;
}

// What a failed connect's error means, for the trace.
const wchar_t* ConnectFailureText(int error) {
    switch (error) {
    case WSAECONNREFUSED:
        return L"refused";
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
    case WSAENETDOWN:
    case WSAEHOSTDOWN:
        return L"unreachable";
    default:
        return L"failed";
    }
}

// Waits up to ms for a connect in progress to fail; Winsock reports the failure in the
// exception set of select, not the write set. True (with the error) when it failed.
bool ConnectFailsWithin(SOCKET s, DWORD ms, int& error) {
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(s, &failed);
    timeval tv;
    // select takes seconds and microseconds apart: 100 ms becomes 0 s and 100000 us, 1500 ms
    // becomes 1 s and 500000 us.
    tv.tv_sec = static_cast<long>(ms / 1000);
    tv.tv_usec = static_cast<long>((ms % 1000) * 1000);
    // A time-out and a select error both answer false. That means "no failure seen yet", not
    // "connected"; CheckWriteFD settles that afterwards.
    if (select(0, nullptr, nullptr, &failed, &tv) <= 0 || !FD_ISSET(s, &failed))
        return false;
    error = PendingConnectError(s);
    return true;
}

// Empty text is refused too, so a name that ends in its colon does not pass as having a port.
// Signs and spaces fail as well, which keeps ToInt to plain numbers.
bool AllDigits(const XStringW& text) {
    if (!text.HasText())
        return false;
    const wchar_t* p = text.c_str();
    for (int i = 0; i < text.GetLength(); ++i) {
        if (p[i] < L'0' || p[i] > L'9')
            return false;
    }
    return true;
}

}  // namespace

// Splits "address" or "address:port" and checks both halves before it hands anything out. On
// failure address is empty and tcpPort keeps the value the caller gave it, so callers must go by
// the result. Without a colon the default port is used.
bool ParseNetOption(const XStringW& portName, XStringW& address, int& tcpPort) {
    address.Empty();
    if (!portName.HasText())
        return false;
    const int colon = portName.Find(L":", 0);
    int port = CPortNet::kDefaultTcpPort;
    XStringW addr;
    if (colon < 0) {
        addr = portName;
    } else {
        addr = portName.Left(colon);
        const XStringW portText = portName.Mid(colon + 1);
        // Digits only, and a real TCP port: a longer number must not wrap into another port.
        if (!AllDigits(portText) || portText.GetLength() > 5)
            return false;
        // At most five digits get here, so the number fits an int and the range check below can
        // judge it: "70000" passes the length test and is refused as above 65535, and "0" is
        // refused as well.
        port = portText.ToInt();
    }
    if (port <= 0 || port > kMaxTcpPort || !CNetHelper::IsValidIpAddress(addr))
        return false;
    address = addr;
    tcpPort = port;
    return true;
}

// --- CIcmpHelper ----------------------------------------------------------------------

CIcmpHelper::CIcmpHelper() : m_bStarted(false) {
    WSADATA data;
    if (WSAStartup(kWinsockVersion, &data) == 0) {
        m_bStarted = true;
    } else {
        XTRACE_ERROR(CIcmpHelper, L"fail WSAStartup");
    }
}

// Winsock counts start-ups per process, so the clean-up may run only for a start-up that
// succeeded; an extra one would take away the count another object relies on.
CIcmpHelper::~CIcmpHelper() {
    if (m_bStarted)
        WSACleanup();
}

int CIcmpHelper::Ping(const XStringW& address) {
    m_address = address;
    const char* narrow = m_address.GetMultiByte(CP_ACP);
    if (!narrow)
        return -1;
    return SendEcho(narrow);
}

// Sends one echo request without data and returns the round trip in milliseconds, or -1 for any
// failure. 0 is a good result (a reply within the same millisecond), so callers must test for a
// negative value, not for zero.
int CIcmpHelper::SendEcho(const char* address) {
    if (!address)
        return -1;
    const IPAddr target = inet_addr(address);
    // INADDR_NONE is what inet_addr returns for text it can't parse. The limited broadcast address
    // has the same value and is refused with it.
    if (target == INADDR_NONE)
        return -1;
    HANDLE icmp = IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE)
        return -1;
    // The reply record differs between the builds: its size plus the (empty) echo data.
    const DWORD replySize = sizeof(ICMP_ECHO_REPLY) + kIcmpErrorRoom;
    std::vector<uint8_t> reply(replySize, 0);
    char request[1] = {0};
    const DWORD n =
        IcmpSendEcho(icmp, target, request, 0, nullptr, reply.data(), replySize, kEchoTimeoutMs);
    int result = -1;
    if (n > 0) {
        const ICMP_ECHO_REPLY* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
        // A reply record alone does not prove that the printer is there: a router's "unreachable"
        // also arrives as one. The status must be success and the sender must be the address that
        // was asked.
        if (r->Status == IP_SUCCESS && r->Address == target)
            result = static_cast<int>(r->RoundTripTime);
    }
    IcmpCloseHandle(icmp);
    return result;
}

// --- CPortNet -------------------------------------------------------------------------

CPortNet::CPortNet()
    : m_socket(INVALID_SOCKET), m_nTcpPort(kDefaultTcpPort), m_bIsAlive(false), m_bReconnect(false),
      m_hCloseEvent(WSA_INVALID_EVENT), m_bUsePing(true), m_bUseKeepAlive(true),
      m_nPingRetryCount(kPingRetryCount), m_nPingMaxRoundTripMs(kPingMaxRoundTripMs),
      m_nConnectTimeoutMs(kConnectTimeoutMs), m_nReadTimeoutMs(kReadTimeoutMs),
      m_dwPingInterval(kPingIntervalMs), m_dwLastPingTime(0),
      m_dwLinkCheckInterval(kLinkCheckIntervalMs), m_dwLastLinkCheckTime(0),
      m_nWritableWaitMs(kWritableWaitMs), m_nWriteTimeoutMs(kWriteTimeoutMs),
      m_nSocketGeneration(0), m_bPeerClosed(false), m_bWsaStarted(false) {
    // This member belongs to the base class, so it can't stand in the initializer list. The
    // critical section must exist before any method that takes LockGuard on it runs.
    m_dwReadInterval = kReadIntervalMs;
    InitializeCriticalSection(&m_SocketLock);
    WSADATA data;
    if (WSAStartup(kWinsockVersion, &data) == 0) {
        m_bWsaStarted = true;
    } else {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"-fail to WSAStartup");
    }
}

CPortNet::~CPortNet() {
    // Callers close the port first; whatever is left goes without a goodbye.
    CloseSocketHandles(m_socket, m_hCloseEvent, false, m_nPortId);
    m_socket = INVALID_SOCKET;
    m_hCloseEvent = WSA_INVALID_EVENT;
    // The socket and event above are closed first because they need Winsock still started. The
    // lock goes last, when nothing is left that could take it.
    if (m_bWsaStarted)
        WSACleanup();
    DeleteCriticalSection(&m_SocketLock);
}

// The new values count from the next connect and the next ping round. The connect time-out comes
// on top of the fixed 100 ms pause after connect, so with 2000 an address that stays silent costs
// about 2100 ms.
void CPortNet::SetConnectOption(int connectTimeoutMs, int pingMaxRoundTripMs, int pingRetryCount) {
    m_nConnectTimeoutMs = connectTimeoutMs;
    m_nPingMaxRoundTripMs = pingMaxRoundTripMs;
    m_nPingRetryCount = pingRetryCount;
}

// writableWaitMs is one slice of the wait for buffer space, and so also how late a blocked write
// notices that the port was closed. writeTimeoutMs limits one stall as a whole and starts again
// each time the buffer fills up.
void CPortNet::SetWriteTimeout(int writableWaitMs, int writeTimeoutMs) {
    m_nWritableWaitMs = writableWaitMs;
    m_nWriteTimeoutMs = writeTimeoutMs;
}

bool CPortNet::CreateDeviceOption(int, const XStringW& portName) {
    XStringW address;
    int port = kDefaultTcpPort;
    if (!ParseNetOption(portName, address, port)) {
        const XStringW shown = XTrace::OutsideText(portName);
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"Invalid port name : %@", &shown);
        m_physicalPortName.Empty();
        return false;
    }
    // Members are set only after the whole name parsed. A refused name empties the address but
    // leaves m_nTcpPort at its former value.
    m_physicalPortName = address;
    m_nTcpPort = port;
    return true;
}

// Must succeed before connect: ConnectSocket expects WSAEWOULDBLOCK and bounds the wait itself,
// and the send loop relies on a full buffer being reported instead of blocking under the socket
// lock.
bool CPortNet::SetNonBlockingSocket(SOCKET s) {
    u_long mode = 1;
    if (ioctlsocket(s, FIONBIO, &mode) != 0) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"ioctlsocket FIONBIO mode 1 error=%d",
                        WSAGetLastError());
        return false;
    }
    return true;
}

bool CPortNet::SetTcpNoDelay(SOCKET s) {
    BOOL on = TRUE;
    if (setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on)) !=
        0) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"setsockopt(TCP_NODELAY) failed with error code %d",
                        WSAGetLastError());
        return false;
    }
    return true;
}

bool CPortNet::SetKeepAlive(SOCKET s, bool on) {
    // Sent also when off, so that keep-alive is switched off.
    tcp_keepalive values;
    values.onoff = on ? 1 : 0;
    values.keepalivetime = kKeepAliveTimeMs;
    values.keepaliveinterval = kKeepAliveIntervalMs;
    DWORD returned = 0;
    if (WSAIoctl(s, SIO_KEEPALIVE_VALS, &values, sizeof(values), nullptr, 0, &returned, nullptr,
                 nullptr) != 0) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet,
                        L"WSAIotcl(SIO_KEEPALIVE_VALS) failed with error code %d",
                        WSAGetLastError());
        return false;
    }
    return true;
}

bool CPortNet::SetSOLinger(SOCKET s) {
    linger l;
    l.l_onoff = 1;
    l.l_linger = kLingerSeconds;
    if (setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof(l)) != 0) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"setsockopt(SO_LINGER) failed with error code %d",
                        WSAGetLastError());
        return false;
    }
    return true;
}

// Creates the event that records the peer's close. On success the caller owns it and must close it
// with the socket; on failure it is closed here and outEvent is left alone. A socket has one event
// selection at a time, so a later WSAEventSelect, as in WritePort, replaces this one.
bool CPortNet::AddFDCloseEventSelect(SOCKET s, WSAEVENT* outEvent) {
    WSAEVENT ev = WSACreateEvent();
    if (ev == WSA_INVALID_EVENT || WSAEventSelect(s, ev, FD_CLOSE) != 0) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"error=%d", WSAGetLastError());
        if (ev != WSA_INVALID_EVENT)
            WSACloseEvent(ev);
        return false;
    }
    *outEvent = ev;
    return true;
}

// Waits for the connect to finish: Winsock marks the socket writable on success and puts it in the
// exception set on failure. When the time runs out both sets are empty, which counts as failure.
// 2000 ms is passed as 2 s and 0 us.
bool CPortNet::CheckWriteFD(SOCKET s, int timeoutMs) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval tv;
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    const int r = select(0, nullptr, &writable, &failed, &tv);
    if (r == SOCKET_ERROR) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"select error:GLE[%d]", WSAGetLastError());
        return false;
    }
    if (FD_ISSET(s, &failed)) {
        const int error = PendingConnectError(s);
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"-connect %s : SO_ERROR=%d",
                        ConnectFailureText(error), error);
    }
    if (!FD_ISSET(s, &writable) || FD_ISSET(s, &failed)) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"FD_ISSET return fail");
        return false;
    }
    return true;
}

// Closes whatever it is given and skips invalid handles, so a connection that is only half set up
// can be passed as well. It works on copies: a caller that holds the handles in members must reset
// them itself, or they would be closed twice.
void CPortNet::CloseSocketHandles(SOCKET s, WSAEVENT closeEvent, bool graceful, int traceId) {
    if (s != INVALID_SOCKET) {
        if (graceful) {
            shutdown(s, SD_BOTH);
            linger l;
            l.l_onoff = 1;
            l.l_linger = kLingerSeconds;
            if (setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l),
                           sizeof(l)) != 0) {
                XTRACE_ERROR_ID(traceId, CPortNet,
                                L"setsockopt(SO_LINGER) failed with error code %d",
                                WSAGetLastError());
            }
        }
        if (closesocket(s) != 0) {
            XTRACE_ERROR_ID(traceId, CPortNet, L"error closesocket WSAGetLastError=%d",
                            WSAGetLastError());
        }
    }
    if (closeEvent != WSA_INVALID_EVENT)
        WSACloseEvent(closeEvent);
}

// Builds a connection in locals and hands out socket and event only when every required step
// worked; each failing path closes what it had opened. The members stay untouched, so the lock is
// not needed here and the caller publishes the result with InstallSocket.
bool CPortNet::ConnectSocket(SOCKET* outSocket, WSAEVENT* outCloseEvent) {
    uint32_t address = 0;
    if (!CNetHelper::GetIpAddress(m_physicalPortName, address)) {
        const XStringW shown = XTrace::OutsideText(m_physicalPortName);
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"Invalid port name : %@", &shown);
        return false;
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"-SOCKET_ERROR=%d", WSAGetLastError());
        return false;
    }
    if (!SetNonBlockingSocket(s)) {
        CloseSocketHandles(s, WSA_INVALID_EVENT, false, m_nPortId);
        return false;
    }
    // The result is not used: without TCP_NODELAY the link still works, so a failure is traced and
    // the connect goes on. A failing SetKeepAlive below, in contrast, gives up the connection.
    SetTcpNoDelay(s);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = address;
    addr.sin_port = htons(static_cast<u_short>(m_nTcpPort));
    if (connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        const int err = WSAGetLastError();
        // On a non-blocking socket WSAEWOULDBLOCK means that the connect is under way; another
        // error means it could not start.
        if (err != WSAEWOULDBLOCK) {
            XTRACE_ERROR_ID(m_nPortId, CPortNet, L"-(blocking mode=%d) : WSAGetLastError=%d", 0,
                            err);
            CloseSocketHandles(s, WSA_INVALID_EVENT, false, m_nPortId);
            return false;
        }
    }
    // The pause after the connect ends early only for a connect that failed: a refusal or
    // an unreachable address is known at once and need not wait out the connect time-out.
    int failure = 0;
    if (ConnectFailsWithin(s, kAfterConnectSleepMs, failure)) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"-connect %s : SO_ERROR=%d",
                        ConnectFailureText(failure), failure);
        CloseSocketHandles(s, WSA_INVALID_EVENT, false, m_nPortId);
        return false;
    }
    WSAEVENT closeEvent = WSA_INVALID_EVENT;
    // Selected before the connect is confirmed, so that a peer which accepts and closes at once is
    // already recorded when ReceiveFINPacket first looks.
    if (!AddFDCloseEventSelect(s, &closeEvent)) {
        CloseSocketHandles(s, WSA_INVALID_EVENT, false, m_nPortId);
        return false;
    }
    if (!CheckWriteFD(s, m_nConnectTimeoutMs) || !SetKeepAlive(s, m_bUseKeepAlive)) {
        CloseSocketHandles(s, closeEvent, true, m_nPortId);
        return false;
    }
    *outSocket = s;
    *outCloseEvent = closeEvent;
    return true;
}

// Publishes a new connection to the writer. The former handles are overwritten, not closed, so
// CloseSocket must have run before. The generation changes with the handle because Winsock may
// reuse a socket value: a writer comparing the handle alone could go on sending the rest of an old
// job into the new connection. A close noted for the old socket is dropped so that it does not end
// the new one.
void CPortNet::InstallSocket(SOCKET s, WSAEVENT closeEvent) {
    LockGuard lock(m_SocketLock);
    m_socket = s;
    m_hCloseEvent = closeEvent;
    ++m_nSocketGeneration;
    m_bPeerClosed = false;
}

// Taking the lock keeps the handle from going away in the middle of a send. Raising the generation
// makes a WritePort loop in progress stop at its next check. Calling it again is harmless, as the
// members are then already invalid.
void CPortNet::CloseSocket(bool graceful) {
    LockGuard lock(m_SocketLock);
    CloseSocketHandles(m_socket, m_hCloseEvent, graceful, m_nPortId);
    m_socket = INVALID_SOCKET;
    m_hCloseEvent = WSA_INVALID_EVENT;
    ++m_nSocketGeneration;
}

// True means that the connection is over: a close was noted earlier, the event query failed, or
// FD_CLOSE was recorded. The answer is used up by asking, since the exchange clears the flag and
// WSAEnumNetworkEvents clears the record. A caller that can't act on it yet must set m_bPeerClosed
// again, as ReadPort does.
bool CPortNet::ReceiveFINPacket() {
    if (m_bPeerClosed.exchange(false)) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"receive FIN packet=%d", 0);
        return true;
    }
    // Only the read thread calls this while the port is open, and only it replaces the
    // socket, so the handles stay valid here without the lock.
    WSANETWORKEVENTS events;
    std::memset(&events, 0, sizeof(events));
    if (WSAEnumNetworkEvents(m_socket, m_hCloseEvent, &events) != 0) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"WSAEnumNetworkEvents error=%d", WSAGetLastError());
        if (m_hCloseEvent != WSA_INVALID_EVENT && !WSAResetEvent(m_hCloseEvent)) {
            XTRACE_ERROR_ID(m_nPortId, CPortNet, L"WSAResetEvent error=%d", WSAGetLastError());
        }
        return true;
    }
    if (events.lNetworkEvents & FD_CLOSE) {
        int code = WSAGetLastError();
        if (code == 0)
            code = events.iErrorCode[FD_CLOSE_BIT];
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"receive FIN packet=%d", code);
        return true;
    }
    return false;
}

// Connects on the caller's thread and starts the read thread last, when socket, flags and status
// are in place; until then nothing else replaces the socket. A failed connect returns false
// without starting the background reconnect.
bool CPortNet::OpenPort() {
    if (!CPortInterface::OpenPort())
        return false;
    SOCKET s = INVALID_SOCKET;
    WSAEVENT ev = WSA_INVALID_EVENT;
    bool connected = ConnectSocket(&s, &ev);
    if (connected) {
        InstallSocket(s, ev);
        Sleep(kOpenSettleMs);
        // A device may accept the connection and drop it straight away, for example while it still
        // serves another host. The settle pause lets that close arrive; then one more connect is
        // tried after a second, without a second check here, as the read thread watches the link
        // from then on.
        if (ReceiveFINPacket()) {
            CloseSocket(true);
            Sleep(kOpenRetrySleepMs);
            XTRACE_INFO_ID(m_nPortId, CPortNet, L"second call");
            connected = ConnectSocket(&s, &ev);
            if (connected)
                InstallSocket(s, ev);
        }
    }
    if (!connected) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"-fail to connected. retry(%d)", 1);
        return false;
    }
    m_bOpen = true;
    m_bIsAlive = true;
    m_bReconnect = false;
    m_nStatus = PORTSTAT_ONLINE;
    XTRACE_INFO_ID(m_nPortId, CPortNet, L"-Success");
    StartReadThread();
    CheckConnectionMode();
    return true;
}

// Clearing m_bOpen first makes a blocked WritePort give up at its next slice. The flags are
// cleared again after the read thread has ended, because a reconnect that was just finishing may
// have set m_bOpen in between.
void CPortNet::ClosePort() {
    m_Scanner.StopBackgroundScan();
    m_Scanner.SetFoundCallback(nullptr, nullptr, true);
    m_bOpen = false;
    m_bIsAlive = false;
    m_bReconnect = false;
    // The read thread may be installing a new socket: it ends before the socket goes.
    StopReadThread();
    m_bOpen = false;
    m_bIsAlive = false;
    m_bReconnect = false;
    CloseSocket(false);
    XTRACE_INFO_ID(m_nPortId, CPortNet, L"-Success");
    CPortInterface::ClosePort();
}

void CPortNet::ReportOffline() {
    m_bReconnect = true;
    ReportLinkStatus(PORTSTAT_OFFLINE);
}

// Returns the bytes that can be read without waiting, and 0 also when there is no socket or the
// query fails. After a close by the peer, 0 therefore leads ReadPort into the reconnect.
int CPortNet::ReadPortAvailable() {
    LockGuard lock(m_SocketLock);
    u_long n = 0;
    if (m_socket == INVALID_SOCKET || ioctlsocket(m_socket, FIONREAD, &n) != 0)
        return 0;
    return static_cast<int>(n);
}

// Step of ReadPort while a reconnect is due; true when the link is back.
bool CPortNet::ReconnectRound() {
    CloseSocket(true);
    // m_bOpen tells the first round after a loss from the later ones. The first clears it and
    // waits 2500 ms; if the connect then fails, the next rounds find it false and wait just the
    // 1000 ms after each failure. An interrupted pause leaves at once so that ClosePort need not
    // wait it out.
    if (m_bOpen) {
        m_bOpen = false;
        XTRACE_INFO_ID(m_nPortId, CPortNet, L"Socket is close and sleep");
        if (SleepInterruptible(kReconnectCloseSleepMs))
            return false;
    }
    SOCKET s = INVALID_SOCKET;
    WSAEVENT ev = WSA_INVALID_EVENT;
    if (!ConnectSocket(&s, &ev)) {
        // The link is gone for as long as reconnecting fails.
        if (m_nStatus != PORTSTAT_OFFLINE) {
            XTRACE_INFO_ID(m_nPortId, CPortNet, L"power status off-line");
        }
        ReportLinkStatus(PORTSTAT_OFFLINE);
        SleepInterruptible(kReconnectFailSleepMs);
        return false;
    }
    InstallSocket(s, ev);
    m_bOpen = true;
    if (SleepInterruptible(kReconnectSettleMs))
        return false;
    m_bOpen = true;
    // The peer may have accepted and closed again during the settle pause. The reconnect then
    // stays due and m_bOpen stays true, so the next round closes this socket and takes the long
    // pause again.
    if (ReceiveFINPacket()) {
        m_bReconnect = true;
        return false;
    }
    m_bReconnect = false;
    if (!m_bUsePing)
        m_bIsAlive = true;
    XTRACE_INFO_ID(m_nPortId, CPortNet, L"Socket reopen success. power status on-line");
    ReportLinkStatus(PORTSTAT_ONLINE);
    return true;
}

// Runs one round of the read thread and returns the bytes read, or 0 when there were none or the
// link needs work. Steps hand over to the next round through m_bReconnect, m_bPeerClosed,
// m_bIsAlive and m_bOpen instead of looping here, so a stop request is seen between rounds.
int CPortNet::ReadPort(uint8_t* buffer, int length) {
    // 1. Ping supervision.
    if (m_bUsePing) {
        CIcmpHelper icmp;
        int failures = 0;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x64
        // gives 356 ms. The time is moved on by a good ping alone, so after a failure the loop
        // tries again at once, up to the retry count, and a dead printer is pinged again in the
        // next round.
        while (!m_bTerminateThread && GetTickCount() - m_dwLastPingTime >= m_dwPingInterval) {
            const int rtt = icmp.Ping(m_physicalPortName);
            // A reply slower than the limit counts as a failure: with 800, a round trip of 900 ms
            // is treated like no answer.
            if (rtt >= 0 && rtt <= m_nPingMaxRoundTripMs) {
                m_dwLastPingTime = GetTickCount();
                m_bIsAlive = true;
                break;
            }
            ++failures;
            XTRACE_ERROR_ID(m_nPortId, CPortNet, L"%d ping check fail", failures);
            if (failures >= m_nPingRetryCount) {
                m_bIsAlive = false;
                break;
            }
        }
        if (!m_bIsAlive)
            XTRACE_ERROR_ID(m_nPortId, CPortNet, L"Ping fail.");
    }
    // 2. A silent printer is reported off-line every round.
    if (!m_bIsAlive) {
        if (m_nStatus == PORTSTAT_ONLINE)
            XTRACE_INFO_ID(m_nPortId, CPortNet, L"power status off-line");
        ReportOffline();
        return 0;
    }
    // 3. Reconnect.
    if (m_bReconnect && !ReconnectRound())
        return 0;
    // 4. The peer closed. What it sent before its close is read first: the reconnect would
    // throw it away. The close stays noted for the round that finds nothing left.
    if (ReceiveFINPacket()) {
        if (ReadPortAvailable() > 0) {
            // ReceiveFINPacket has just used up the notice, so it is set again. With 5000 bytes
            // left and a 4096-byte buffer, two rounds read the data and the third finds nothing
            // and starts the reconnect.
            m_bPeerClosed = true;
        } else {
            m_bReconnect = true;
            m_bOpen = true;  // so that the next round closes the socket first
            return 0;
        }
    }
    if (!m_bOpen || !m_bIsAlive)
        return 0;
    if (m_bTerminateThread)
        return 0;

    // 7. Wait for data.
    SleepEx(0, TRUE);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_socket, &readable);
    timeval tv;
    tv.tv_sec = m_nReadTimeoutMs / 1000;
    tv.tv_usec = (m_nReadTimeoutMs % 1000) * 1000;
    const int r = select(0, &readable, nullptr, nullptr, &tv);
    if (r == SOCKET_ERROR) {
        // A broken socket is a lost link, not a silent one.
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"select error:GLE[%d]", WSAGetLastError());
        m_bOpen = false;
        ReportOffline();
    } else if (r > 0 && FD_ISSET(m_socket, &readable)) {
        // Never asks for more than the caller's length, nor for more than kReadBufferSize. What
        // does not fit stays in the socket for the next round.
        const int n = recv(m_socket, reinterpret_cast<char*>(buffer),
                           std::min(length, static_cast<int>(kReadBufferSize)), 0);
        if (n > 0)
            return n;
        if (n == 0) {
            m_bPeerClosed = true;  // orderly close: the next round reconnects
        } else {
            const int err = WSAGetLastError();
            XTRACE_INFO_ID(m_nPortId, CPortNet, L"WSAGLE[%d]", err);
            if (err == WSAECONNRESET) {
                XTRACE_ERROR_ID(m_nPortId, CPortNet, L"WSAECONNRESET");
                ReportOffline();
                return 0;
            }
            if (err == WSAENOTSOCK) {
                XTRACE_ERROR_ID(m_nPortId, CPortNet, L"fail");
                return 0;
            }
            XTRACE_ERROR_ID(m_nPortId, CPortNet, L"power status off-line. recv SOCKET_ERROR");
            ReportOffline();
            return 0;
        }
    }
    // 8. Idle: the NUL-byte link check.
    if (m_bTerminateThread || m_bWriting)
        return 0;
    // Reached when no data came and no write is running. The time is set before the byte is sent,
    // so a failed attempt also waits a full interval before the next one.
    if (GetTickCount() - m_dwLastLinkCheckTime >= m_dwLinkCheckInterval) {
        m_dwLastLinkCheckTime = GetTickCount();
        WriteNullByte();
    }
    return 0;
}

// Sends one zero byte so that a dead link shows up as a send error even when nobody prints. True
// means that no fault was seen, which includes the cases where nothing was sent: the option is
// off, a write is running, or the send buffer is full.
bool CPortNet::WriteNullByte() {
    if (!m_bOpen || !m_bIsAlive)
        return false;
    if (!m_bUseWriteNullByte)
        return true;
    int sent = 0;
    int err = 0;
    {
        // Under the socket lock, so that the byte never lands inside a caller's write.
        LockGuard lock(m_SocketLock);
        // ReadPort looked at this flag without the lock, and a write may have begun since, so it
        // is checked again here.
        if (m_bWriting)
            return true;
        XTRACE_INFO_ID(m_nPortId, CPortNet, L"NULL byte write");
        const char nul = 0;
        sent = send(m_socket, &nul, 1, 0);
        if (sent == SOCKET_ERROR)
            err = WSAGetLastError();
    }
    if (sent == SOCKET_ERROR) {
        // A full send buffer says that the peer is slow, not that the link is lost.
        if (err == WSAEWOULDBLOCK)
            return true;
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"NULL Write Fail. power status off-line. GLE=%d",
                        err);
        m_bOpen = false;
        Sleep(kNullByteFailSleepMs);
        ReportOffline();
        return false;
    }
    if (sent != 1) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"NULL byte writing is fail");
        return false;
    }
    return true;
}

// Ends the wait for buffer space: gives the socket back its close event and closes writeEvent,
// which it owns from here on. Reading the events clears them, so a close that arrived on
// writeEvent is kept in m_bPeerClosed for the read thread. If the socket was replaced meanwhile,
// its selection belongs to the new connection and is left alone.
void CPortNet::EndWriteWait(SOCKET s, unsigned generation, WSAEVENT writeEvent) {
    LockGuard lock(m_SocketLock);
    if (m_socket == s && m_nSocketGeneration == generation) {
        WSANETWORKEVENTS events;
        std::memset(&events, 0, sizeof(events));
        if (WSAEnumNetworkEvents(s, writeEvent, &events) == 0 &&
            (events.lNetworkEvents & FD_CLOSE)) {
            m_bPeerClosed = true;
        }
        if (m_hCloseEvent != WSA_INVALID_EVENT)
            WSAEventSelect(s, m_hCloseEvent, FD_CLOSE);
    }
    WSACloseEvent(writeEvent);
}

// Returns length when all was handed to Winsock, the count sent so far when the write stalled or
// the socket changed, and -1 for bad arguments, a port that is not ready or a send error, even if
// part of the data had gone out. Reconnecting is left to the read thread.
int CPortNet::WritePort(const uint8_t* buffer, int length, int afterWriteSleepMs) {
    bool bad = false;
    if (!m_bOpen) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"m_open fail");
        bad = true;
    }
    if (!m_bIsAlive) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"m_bIsAlive fail");
        bad = true;
    }
    if (length <= 0) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"invalid writeLen : %d", length);
        bad = true;
    }
    if (!buffer) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"writeBuffer is NULL");
        bad = true;
    }
    if (bad)
        return -1;

    SOCKET s;
    unsigned generation;
    {
        LockGuard lock(m_SocketLock);
        // Socket and generation together name the connection this job belongs to. Both are
        // compared again before each send, so a job begun on one connection does not go on in the
        // next.
        s = m_socket;
        generation = m_nSocketGeneration;
    }
    int sent = 0;
    bool stalled = false;
    while (sent < length && !stalled) {
        int r;
        int err = 0;
        {
            // The lock is held for one send, not for the whole job, so that the socket can still
            // be closed between two of them. A send may take only part: of 10000 bytes it may
            // accept 4096, and the next call then offers the remaining 5904.
            LockGuard lock(m_SocketLock);
            if (m_socket != s || m_nSocketGeneration != generation || s == INVALID_SOCKET) {
                XTRACE_ERROR_ID(m_nPortId, CPortNet, L"m_bOpen is false");
                stalled = true;
                break;
            }
            r = send(s, reinterpret_cast<const char*>(buffer + sent), length - sent, 0);
            if (r == SOCKET_ERROR)
                err = WSAGetLastError();
        }
        if (r > 0) {
            sent += r;
            continue;
        }
        if (r == 0)
            continue;
        if (err != WSAEWOULDBLOCK) {
            XTRACE_ERROR_ID(m_nPortId, CPortNet,
                            L"-Fail(%d/%d), WSAGLE=%d and connect status off-line", -1, length,
                            err);
            m_nStatus = PORTSTAT_OFFLINE;
            m_bReconnect = true;
            return -1;
        }
        // Send buffer full: wait for FD_WRITE. FD_CLOSE is selected too, as the selection
        // replaces the close event's.
        XTRACE_INFO_ID(m_nPortId, CPortNet, L"write buffer is full : currentTime %d",
                       static_cast<int>(GetTickCount()));
        WSAEVENT writeEvent = WSACreateEvent();
        if (writeEvent == WSA_INVALID_EVENT) {
            XTRACE_ERROR_ID(m_nPortId, CPortNet, L"WSA_INVALID_EVENT");
            stalled = true;
            break;
        }
        {
            LockGuard lock(m_SocketLock);
            const bool same = m_socket == s && m_nSocketGeneration == generation;
            if (!same || WSAEventSelect(s, writeEvent, FD_WRITE | FD_CLOSE) != 0) {
                XTRACE_ERROR_ID(m_nPortId, CPortNet, L"WSAEventSelect");
                stalled = true;
            }
        }
        if (stalled) {
            EndWriteWait(s, generation, writeEvent);
            break;
        }
        // Measured anew for each full buffer, so a slow printer that keeps taking data may need
        // far longer than the limit for a whole job.
        const DWORD blockedSince = GetTickCount();
        bool retry = false;
        while (!retry && !stalled) {
            if (!m_bOpen) {
                XTRACE_ERROR_ID(m_nPortId, CPortNet, L"m_bOpen is false");
                stalled = true;
                break;
            }
            const DWORD w = WaitForSingleObject(writeEvent, static_cast<DWORD>(m_nWritableWaitMs));
            // Checked before the wait's result, so space that turns up after the limit still ends
            // the write as stalled.
            if (static_cast<int>(GetTickCount() - blockedSince) > m_nWriteTimeoutMs) {
                XTRACE_ERROR_ID(m_nPortId, CPortNet, L"waitfor timeout");
                stalled = true;
            } else if (w == WAIT_OBJECT_0) {
                LockGuard lock(m_SocketLock);
                WSANETWORKEVENTS events;
                std::memset(&events, 0, sizeof(events));
                if (m_socket == s && m_nSocketGeneration == generation &&
                    WSAEnumNetworkEvents(s, writeEvent, &events) == 0 &&
                    (events.lNetworkEvents & FD_CLOSE)) {
                    XTRACE_ERROR_ID(m_nPortId, CPortNet, L"receive FIN packet while writing");
                    m_bPeerClosed = true;
                    stalled = true;
                } else {
                    XTRACE_INFO_ID(m_nPortId, CPortNet, L"FD_WRITE, retry send");
                    retry = true;
                }
            } else if (w == WAIT_TIMEOUT) {
                XTRACE_INFO_ID(m_nPortId, CPortNet, L"FD_WRITE timeout(%d)", m_nWritableWaitMs);
            } else {
                XTRACE_ERROR_ID(m_nPortId, CPortNet, L"raise %d in WaitForSingleObject",
                                static_cast<int>(w));
                stalled = true;
            }
        }
        EndWriteWait(s, generation, writeEvent);
    }
    if (stalled) {
        XTRACE_ERROR_ID(m_nPortId, CPortNet, L"- Fail (%d/%d)", sent, length);
        return sent;
    }
    XTrace::Dump(m_nPortId, buffer, length);
    // A positive argument sets the pause. 0 takes the port's default if there is one. Otherwise,
    // and for a negative argument, the size decides: 2500 bytes give 2 full units and 20 ms, 999
    // bytes give no pause.
    if (afterWriteSleepMs > 0) {
        Sleep(static_cast<DWORD>(afterWriteSleepMs));
    } else if (afterWriteSleepMs == 0 && m_nDefaultWriteSleepMs > 0) {
        Sleep(static_cast<DWORD>(m_nDefaultWriteSleepMs));
    } else {
        const int units = length / kBytesPerSleepUnit;
        if (units > 0)
            Sleep(static_cast<DWORD>(units * kMsPerSleepUnit));
    }
    XTRACE_DEBUG_ID(m_nPortId, CPortNet, L"-Success write %d bytes", length);
    return length;
}
