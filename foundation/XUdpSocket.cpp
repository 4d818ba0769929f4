// XUdpSocket: UDP socket with an event thread; see XUdpSocket.h for the threads.
#include "XUdpSocket.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "XMemory.h"
#include "XTrace.h"

namespace {

const wchar_t kThreadName[] = L"m_UdpThread";
const char kCreateName[] = "XUdpSocket::Create";
const char kSendName[] = "XUdpSocket::Send";
const char kLoopName[] = "XUdpSocket::UdpThreadLoop";
const WORD kWinsockVersion = MAKEWORD(1, 1);
const char kEndMarkerText[] = "XUdpSocket:end";

}  // namespace

XUdpSocket::XUdpSocket()
    : m_Callbacks(), m_bStop(false), m_bLoopEnded(false), m_bDelivering(false), m_nIndex(-1),
      m_LocalAddress(0), m_RemoteAddress(0), m_Socket(0), m_LocalEndpoint(), m_RemoteEndpoint(),
      m_bWinsockStarted(false) {
    for (auto& event : m_Events)
        event = WSA_INVALID_EVENT;
}

XUdpSocket::~XUdpSocket() {
    {
        std::lock_guard<std::mutex> guard(m_CallbackLock);
        m_Callbacks = Callbacks();
    }
    Close();
    if (m_bWinsockStarted)
        WSACleanup();
}

bool XUdpSocket::Create(uint32_t localAddress, uint16_t localPort, uint32_t remoteAddress,
                        uint16_t remotePort) {
    Close();
    if (!m_bWinsockStarted) {
        WSADATA data;
        if (WSAStartup(kWinsockVersion, &data) != 0) {
            XTrace::Fatal(kCreateName, __LINE__, L"fail to WSAStartup");
            return false;
        }
        m_bWinsockStarted = true;
    }
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) {
        Close();
        return false;
    }
    m_Socket = s;
    // Failing options are not traced. BOOL-sized values: Winsock takes one byte, but
    // other stacks want an int for a boolean option.
    BOOL on = TRUE;
    DWORD timeout = RECEIVE_TIMEOUT_MS;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof(on));
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof(timeout));
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof(on));

    m_LocalAddress = localAddress;
    m_RemoteAddress = remoteAddress;
    ZeroMemory(&m_LocalEndpoint, sizeof(m_LocalEndpoint));
    m_LocalEndpoint.sin_family = AF_INET;
    m_LocalEndpoint.sin_port = htons(localPort);
    m_LocalEndpoint.sin_addr.s_addr = localAddress;
    ZeroMemory(&m_RemoteEndpoint, sizeof(m_RemoteEndpoint));
    m_RemoteEndpoint.sin_family = AF_INET;
    m_RemoteEndpoint.sin_port = htons(remotePort);
    m_RemoteEndpoint.sin_addr.s_addr = remoteAddress;

    m_Events[0] = WSACreateEvent();
    if (m_Events[0] == WSA_INVALID_EVENT) {
        XTrace::Error(kCreateName, __LINE__, L"WSACreateEvent fail : %d", WSAGetLastError());
        Close();
        return false;
    }
    if (WSAEventSelect(s, m_Events[0], FD_READ | FD_CLOSE) == SOCKET_ERROR) {
        XTrace::Error(kCreateName, __LINE__, L"WSAEventSelect error : %d", WSAGetLastError());
        Close();
        return false;
    }
    if (bind(s, reinterpret_cast<const sockaddr*>(&m_LocalEndpoint), sizeof(m_LocalEndpoint)) ==
        SOCKET_ERROR) {
        XTrace::Error(kCreateName, __LINE__, L"Cannot bind address to socket : %d",
                      WSAGetLastError());
        Close();
        return false;
    }
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    return true;
}

int XUdpSocket::SetReceiveBuffer(int bytes) {
    if (!m_Socket)
        return 0;
    setsockopt(m_Socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes),
               sizeof(bytes));
    return ReceiveBufferSize();
}

int XUdpSocket::ReceiveBufferSize() const {
    int granted = 0;
    int length = sizeof(granted);
    if (!m_Socket || getsockopt(m_Socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&granted),
                                &length) == SOCKET_ERROR)
        return 0;
    return granted;
}

bool XUdpSocket::HasPendingData() const {
    u_long waiting = 0;
    if (m_bDelivering)
        return true;
    return m_Socket && ioctlsocket(m_Socket, FIONREAD, &waiting) == 0 && waiting > 0;
}

void XUdpSocket::StartThread() {
    m_UdpThread.SetName(XStringW(kThreadName));
    m_bStop = false;
    m_bLoopEnded = false;
    m_UdpThread.SetInterval(THREAD_INTERVAL_MS);
    m_UdpThread.SetRoutine(&XUdpSocket::ThreadRoutine);
    m_UdpThread.SetContext(this);
    m_UdpThread.Start();
}

unsigned int XUdpSocket::ThreadRoutine(void* socket) {
    static_cast<XUdpSocket*>(socket)->UdpThreadLoop();
    return 0;
}

int XUdpSocket::Send(const void* data, int count) {
    if (!m_Socket || !data || count <= 0)
        return 0;
    int sent =
        sendto(m_Socket, static_cast<const char*>(data), count, 0,
               reinterpret_cast<const sockaddr*>(&m_RemoteEndpoint), sizeof(m_RemoteEndpoint));
    if (sent == SOCKET_ERROR) {
        XTrace::Error(kSendName, __LINE__, L"Error :(%d)", static_cast<int>(GetLastError()));
        return -1;
    }
    return sent;
}

int XUdpSocket::ReceiveAll(CQVMQueue& target) {
    char buffer[RECEIVE_CHUNK];
    for (;;) {
        ZeroMemory(buffer, sizeof(buffer));
        if (!m_Socket)
            break;
        int got = recv(m_Socket, buffer, sizeof(buffer), 0);
        if (got > 0) {
            target.Write(got, buffer);
            continue;
        }
        if (got == 0)
            continue;  // an empty datagram
        break;         // normally WSAEWOULDBLOCK: nothing more waits
    }
    XSecureZero(buffer, sizeof(buffer));
    return target.GetCount();
}

bool XUdpSocket::ReceiveDatagrams(const Callbacks& callbacks, QueuedState* state, int count) {
    std::vector<BYTE> buffer(DATAGRAM_MAX);
    const QueuedBound* bound = state ? &state->bound : nullptr;
    const EndMarker* marker = state && state->marked ? &state->marker : nullptr;
    for (int done = 0; !state || done < count; ++done) {
        if (!m_Socket || (!bound && m_bStop))
            return true;
        if (bound && state->budget <= 0) {
            state->read.spent = true;
            return true;
        }
        if (bound && bound->deadline && GetTickCount64() >= bound->deadline) {
            state->read.late = true;
            return true;
        }
        sockaddr_in from = {};
        int fromLength = sizeof(from);
        int got = recvfrom(m_Socket, reinterpret_cast<char*>(buffer.data()),
                           static_cast<int>(buffer.size()), 0, reinterpret_cast<sockaddr*>(&from),
                           &fromLength);
        if (got == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEMSGSIZE) {
                if (bound)
                    state->budget -= DATAGRAM_MAX;
                continue;  // dropped, the rest still waits
            }
            if (state)
                state->read.empty = true;
            return true;
        }
        if (bound)
            state->budget -= std::max(got, bound->smallestDatagram);
        if (marker && got == static_cast<int>(sizeof(marker->bytes)) &&
            from.sin_addr.s_addr == marker->at.sin_addr.s_addr &&
            from.sin_port == marker->at.sin_port &&
            std::memcmp(buffer.data(), marker->bytes, sizeof(marker->bytes)) == 0) {
            state->read.marker = true;
            return true;  // everything that waited before it has been handed over
        }
        if (got == 0)
            continue;
        callbacks.datagram(buffer.data(), got, from.sin_addr.s_addr, ntohs(from.sin_port),
                           callbacks.dataUser, m_nIndex);
        if (state)
            ++state->read.handed;
        XSecureZero(buffer.data(), static_cast<size_t>(got));
    }
    return false;
}

bool XUdpSocket::SendEndMarker(EndMarker& marker) {
    ZeroMemory(&marker, sizeof(marker));
    int length = sizeof(marker.at);
    if (getsockname(m_Socket, reinterpret_cast<sockaddr*>(&marker.at), &length) == SOCKET_ERROR)
        return false;
    if (marker.at.sin_addr.s_addr == htonl(INADDR_ANY))
        marker.at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A text no reply starts with, and this socket's moment: no earlier marker matches.
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const XUdpSocket* self = this;
    static_assert(sizeof(kEndMarkerText) - 1 + sizeof(now) + sizeof(self) <= sizeof(marker.bytes),
                  "the marker holds its text, the moment and the socket");
    char* at = marker.bytes;
    std::memcpy(at, kEndMarkerText, sizeof(kEndMarkerText) - 1);
    at += sizeof(kEndMarkerText) - 1;
    std::memcpy(at, &now, sizeof(now));
    std::memcpy(at + sizeof(now), &self, sizeof(self));
    return sendto(m_Socket, marker.bytes, sizeof(marker.bytes), 0,
                  reinterpret_cast<const sockaddr*>(&marker.at),
                  sizeof(marker.at)) == static_cast<int>(sizeof(marker.bytes));
}

int XUdpSocket::CloseAfterQueued() {
    return CloseAfterQueued(QueuedBound());
}

int XUdpSocket::CloseAfterQueued(const QueuedBound& bound, QueuedRead* result) {
    BeginQueuedRead(bound);
    while (!ReadQueued(INT_MAX)) {
    }
    const QueuedRead read = EndQueuedRead();
    if (result)
        *result = read;
    return read.handed;
}

void XUdpSocket::BeginQueuedRead(const QueuedBound& bound) {
    StopEventThread();
    m_Queued = QueuedState();
    m_Queued.active = true;
    m_Queued.callbacks = SnapshotCallbacks();
    m_Queued.over = !m_Socket || !m_Queued.callbacks.datagram;
    if (m_Queued.over)
        return;
    m_Queued.bound = bound;
    m_Queued.bound.smallestDatagram = std::max<int>(bound.smallestDatagram, 1);
    // What the system says the buffer holds is what could have waited: a flood that drops
    // the marker, and goes on arriving while this reads, is read no further.
    const int buffer = std::max<int>(ReceiveBufferSize(), DEFAULT_RECEIVE_BUFFER);
    m_Queued.read.limit = buffer / m_Queued.bound.smallestDatagram;
    m_Queued.budget = static_cast<long long>(m_Queued.read.limit) * m_Queued.bound.smallestDatagram;
    m_Queued.marked = SendEndMarker(m_Queued.marker);
    m_bDelivering = true;
}

bool XUdpSocket::ReadQueued(int count) {
    if (!m_Queued.active || m_Queued.over)
        return true;
    m_Queued.over = ReceiveDatagrams(m_Queued.callbacks, &m_Queued, count);
    return m_Queued.over;
}

XUdpSocket::QueuedRead XUdpSocket::EndQueuedRead() {
    const QueuedRead read = m_Queued.read;
    m_Queued = QueuedState();
    m_bDelivering = false;
    Close();
    return read;
}

XUdpSocket::Callbacks XUdpSocket::SnapshotCallbacks() {
    std::lock_guard<std::mutex> guard(m_CallbackLock);
    return m_Callbacks;
}

void XUdpSocket::UdpThreadLoop() {
    while (!m_bStop) {
        DWORD wait = WSAWaitForMultipleEvents(1, m_Events, FALSE, WSA_INFINITE, FALSE);
        if (m_bStop)
            break;
        if (wait == WSA_WAIT_FAILED) {
            if (WSAGetLastError() == WSA_INVALID_HANDLE)
                break;  // the event was closed
            Sleep(THREAD_INTERVAL_MS);
            continue;
        }
        WSANETWORKEVENTS events = {};
        if (WSAEnumNetworkEvents(m_Socket, m_Events[0], &events) == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error != WSAENOTSOCK && error != WSANOTINITIALISED)
                XTrace::Error(kLoopName, __LINE__, L"WSAEnumNetworkEvents error : %d", error);
            continue;
        }
        if (events.lNetworkEvents & FD_READ) {
            const int error = events.iErrorCode[FD_READ_BIT];
            if (error != 0) {
                XTrace::Error(kLoopName, __LINE__, L"FD_READ Event error=%d", error);
                continue;
            }
            const Callbacks callbacks = SnapshotCallbacks();
            if (callbacks.ready || callbacks.indexedReady) {
                if (callbacks.ready)
                    callbacks.ready(callbacks.readyUser);
                if (callbacks.indexedReady)
                    callbacks.indexedReady(m_nIndex, callbacks.readyUser);
                continue;
            }
            // Set before the first read, so that a datagram taken from the socket counts as
            // pending until its callback has returned.
            m_bDelivering = true;
            if (callbacks.datagram) {
                ReceiveDatagrams(callbacks, nullptr, 0);
            } else if (callbacks.data || callbacks.indexedData) {
                CQVMQueue queue;  // wipes its bytes when it goes
                ReceiveAll(queue);
                if (queue.GetCount() > 0) {
                    if (callbacks.data)
                        callbacks.data(queue.GetData(), queue.GetCount(), callbacks.dataUser);
                    if (callbacks.indexedData)
                        callbacks.indexedData(queue.GetData(), queue.GetCount(), callbacks.dataUser,
                                              m_nIndex);
                }
            }
            m_bDelivering = false;
        }
        if (events.lNetworkEvents & FD_CLOSE) {
            const int error = events.iErrorCode[FD_CLOSE_BIT];
            if (error != 0)
                XTrace::Error(kLoopName, __LINE__, L"FD_CLOSE Event error=%d", error);
            XTrace::Info(kLoopName, __LINE__, L"Client closed the socket!!!");
            m_bStop = true;
            break;
        }
    }
    m_bLoopEnded = true;
}

void XUdpSocket::CloseSocketOnly() {
    if (m_Socket) {
        closesocket(m_Socket);
        m_Socket = 0;
    }
}

void XUdpSocket::AskEventThreadToStop() {
    if (m_bLoopEnded)
        return;
    m_bStop = true;
    if (m_Events[0] != WSA_INVALID_EVENT)
        WSASetEvent(m_Events[0]);
}

void XUdpSocket::SetQueuedDeadline(ULONGLONG deadline) {
    if (m_Queued.active)
        m_Queued.bound.deadline = deadline;
}

void XUdpSocket::StopEventThread() {
    if (m_bLoopEnded)
        return;
    AskEventThreadToStop();
    m_UdpThread.Quit();
    m_UdpThread.Join();
}

void XUdpSocket::Close() {
    StopEventThread();
    // The event goes only after the thread has left its wait (Join), so no wait ever runs
    // on a closed handle.
    if (m_Events[0] != WSA_INVALID_EVENT) {
        WSACloseEvent(m_Events[0]);
        m_Events[0] = WSA_INVALID_EVENT;
    }
    CloseSocketOnly();
    std::lock_guard<std::mutex> guard(m_CallbackLock);
    m_Callbacks.ready = nullptr;
    m_Callbacks.data = nullptr;
}

uint16_t XUdpSocket::GetLocalPort() const {
    if (!m_Socket)
        return 0;
    sockaddr_in bound = {};
    int length = sizeof(bound);
    if (getsockname(m_Socket, reinterpret_cast<sockaddr*>(&bound), &length) == SOCKET_ERROR)
        return 0;
    return ntohs(bound.sin_port);
}

void XUdpSocket::SetReadyCallback(XUdpReadyCallback callback) {
    std::lock_guard<std::mutex> guard(m_CallbackLock);
    m_Callbacks.ready = callback;
}
void XUdpSocket::SetIndexedReadyCallback(XUdpIndexedReadyCallback callback) {
    std::lock_guard<std::mutex> guard(m_CallbackLock);
    m_Callbacks.indexedReady = callback;
}
void XUdpSocket::SetReadyUser(void* user) {
    std::lock_guard<std::mutex> guard(m_CallbackLock);
    m_Callbacks.readyUser = user;
}
void XUdpSocket::SetDataCallback(XUdpDataCallback callback) {
    std::lock_guard<std::mutex> guard(m_CallbackLock);
    m_Callbacks.data = callback;
}
void XUdpSocket::SetIndexedDataCallback(XUdpIndexedDataCallback callback) {
    std::lock_guard<std::mutex> guard(m_CallbackLock);
    m_Callbacks.indexedData = callback;
}
void XUdpSocket::SetDatagramCallback(XUdpDatagramCallback callback) {
    std::lock_guard<std::mutex> guard(m_CallbackLock);
    m_Callbacks.datagram = callback;
}
void XUdpSocket::SetDataUser(void* user) {
    std::lock_guard<std::mutex> guard(m_CallbackLock);
    m_Callbacks.dataUser = user;
}
