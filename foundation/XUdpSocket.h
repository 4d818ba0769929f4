// XUdpSocket: a broadcast-capable IPv4 UDP socket bound to one local address and port and
// aimed at one remote address and port, with its own event thread ("m_UdpThread").
//
// Threads: the owner creates the socket, registers callbacks, starts the event thread and
// closes it; Send may be called from any thread. The event thread waits on the socket's
// Winsock event and, for each FD_READ, either tells the ready callbacks (which read
// themselves) or drains the socket and hands the bytes to the data callbacks, or hands each
// datagram with its sender to the datagram callback (which, when set, takes the place of the
// data callbacks). Callbacks run on the event thread.
// m_CallbackLock guards the callback and user fields: the event thread copies them under it
// before each call, so the owner may change or clear them while the thread runs (a call
// already under way still finishes). The stop and loop-ended flags are atomics: the owner
// writes the stop flag, the event thread writes loop-ended. Close joins the thread (unless
// it is called from a callback, on the event thread itself). CloseAfterQueued joins it too,
// then reads what waited on the owner's thread, so the socket has one reader at a time.
//
// Addresses are IPv4 in network order (as in in_addr.s_addr); ports in host order.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "CQVMQueue.h"
#include "XThread.h"

// Data can be read; the callback reads it.
typedef void (*XUdpReadyCallback)(void* user);
typedef void (*XUdpIndexedReadyCallback)(int index, void* user);
// Every datagram waiting at that moment, concatenated.
typedef void (*XUdpDataCallback)(const BYTE* data, int count, void* user);
typedef void (*XUdpIndexedDataCallback)(const BYTE* data, int count, void* user, int index);
// One datagram and its sender (address in network order, port in host order).
typedef void (*XUdpDatagramCallback)(const BYTE* data, int count, uint32_t fromAddress,
                                     uint16_t fromPort, void* user, int index);

class XUdpSocket {
public:
    enum {
        RECEIVE_CHUNK = 1024,  // bytes per recv of ReceiveAll
        DATAGRAM_MAX = 65536,  // bytes per datagram of the datagram callback
        // No system keeps a datagram in fewer bytes of its receive buffer (Linux counts
        // several hundred): the most that can wait is the buffer's size over this.
        QUEUED_DATAGRAM_MIN_BYTES = 16,
        DEFAULT_RECEIVE_BUFFER = 65536,  // assumed where the system names a smaller one
        RECEIVE_TIMEOUT_MS = 500,
        THREAD_INTERVAL_MS = 10,
    };

    XUdpSocket();
    virtual ~XUdpSocket();

    // Opens, configures (broadcast, receive time-out, address reuse), binds to the local
    // address and port (port 0: one the system picks) and makes the socket non-blocking.
    // False on failure, with the socket closed.
    bool Create(uint32_t localAddress, uint16_t localPort, uint32_t remoteAddress,
                uint16_t remotePort);
    // Asks for a receive buffer of bytes; the size the system granted (it may cap the
    // request), 0 without socket or on failure.
    int SetReceiveBuffer(int bytes);
    // True when a datagram waits to be read (the event thread is behind) or one read is
    // still being handed to the callback: an owner that stops listening once nothing is
    // pending loses no datagram that already arrived.
    bool HasPendingData() const;
    void StartThread();
    static unsigned int ThreadRoutine(void* socket);
    // One datagram to the remote endpoint: bytes sent, -1 on failure, 0 without socket/data.
    int Send(const void* data, int count);
    // Appends every waiting datagram to target; returns target's byte count.
    int ReceiveAll(CQVMQueue& target);
    void Close();
    // How far CloseAfterQueued may read: the datagrams a receive buffer can hold, counting
    // each at no fewer bytes than smallestDatagram (the smallest the owner listens for), and
    // no later than deadline (GetTickCount64; 0: no time bound).
    struct QueuedBound {
        int smallestDatagram = QUEUED_DATAGRAM_MIN_BYTES;
        ULONGLONG deadline = 0;
    };
    // What CloseAfterQueued read and why it stopped.
    struct QueuedRead {
        int handed = 0;       // datagrams handed to the callback
        int limit = 0;        // datagrams the buffer could hold at smallestDatagram each
        bool marker = false;  // the end marker came: everything that waited was read
        bool empty = false;   // the socket had nothing more
        bool spent = false;   // the buffer's worth was read
        bool late = false;    // the deadline passed
    };
    // Ends the event thread, hands the datagram callback (on the caller's thread) every
    // datagram that waited in the socket at that moment, then closes as Close does; returns
    // the datagrams handed over. An owner that stops listening this way loses nothing that
    // had arrived while its event thread was behind, and a flood that goes on arriving
    // cannot hold it: a marker sent to the socket's own endpoint ends the reading; should
    // the system drop the marker (a full buffer does), no more is read than the buffer could
    // have held when listening stopped, and nothing past the bound's deadline. Without a
    // datagram callback it is Close.
    int CloseAfterQueued();
    int CloseAfterQueued(const QueuedBound& bound, QueuedRead* read = nullptr);
    // CloseAfterQueued in steps, so that an owner of several sockets can read them in turn
    // and a flood on one leaves the others their share: BeginQueuedRead ends the event thread
    // and marks the end of what waits; each ReadQueued hands on at most count datagrams and
    // answers true once the reading is over (marker, bound, deadline or empty socket);
    // EndQueuedRead closes and tells what was read. Owner's thread only.
    void BeginQueuedRead(const QueuedBound& bound);
    bool ReadQueued(int count);
    QueuedRead EndQueuedRead();
    // Tells the event thread to end and returns at once, so that an owner of several sockets
    // waits for their threads together (Close and BeginQueuedRead wait for it).
    void AskEventThreadToStop();
    // A new deadline for the queued read under way: an owner of several sockets starts its
    // time once all of them have begun.
    void SetQueuedDeadline(ULONGLONG deadline);

    void SetReadyCallback(XUdpReadyCallback callback);
    void SetIndexedReadyCallback(XUdpIndexedReadyCallback callback);
    void SetReadyUser(void* user);
    void SetDataCallback(XUdpDataCallback callback);
    void SetIndexedDataCallback(XUdpIndexedDataCallback callback);
    void SetDatagramCallback(XUdpDatagramCallback callback);
    void SetDataUser(void* user);
    void SetIndex(int index) { m_nIndex = index; }
    int GetIndex() const { return m_nIndex; }

    bool IsOpen() const { return m_Socket != 0; }
    bool HasLoopEnded() const { return m_bLoopEnded; }
    // The bound local port in host order (the system's pick for port 0); 0 without socket.
    uint16_t GetLocalPort() const;
    const sockaddr_in& GetLocalEndpoint() const { return m_LocalEndpoint; }
    const sockaddr_in& GetRemoteEndpoint() const { return m_RemoteEndpoint; }

private:
    XUdpSocket(const XUdpSocket&) = delete;
    XUdpSocket& operator=(const XUdpSocket&) = delete;

    struct Callbacks {
        XUdpReadyCallback ready;
        XUdpIndexedReadyCallback indexedReady;
        XUdpDataCallback data;
        XUdpIndexedDataCallback indexedData;
        XUdpDatagramCallback datagram;
        void* readyUser;
        void* dataUser;
    };
    // The datagram that ends CloseAfterQueued's reading: sent from the socket to itself.
    struct EndMarker {
        sockaddr_in at;
        char bytes[32];
    };
    Callbacks SnapshotCallbacks();
    void UdpThreadLoop();
    // A queued read under way (BeginQueuedRead to EndQueuedRead).
    struct QueuedState {
        bool active = false;
        bool over = false;
        bool marked = false;
        Callbacks callbacks = {};
        EndMarker marker = {};
        QueuedBound bound;
        long long budget = 0;  // bytes of receive buffer left to account for
        QueuedRead read;
    };
    // Hands each waiting datagram to the datagram callback until the socket is empty or the
    // stop flag is set (state null: the event thread), or, closing, until the marker (not
    // handed), the bound's bytes, its deadline or count datagrams; true when the reading is
    // over (not merely count reached).
    bool ReceiveDatagrams(const Callbacks& callbacks, QueuedState* state, int count);
    bool SendEndMarker(EndMarker& marker);
    void StopEventThread();
    // SO_RCVBUF as the system reports it; 0 without socket or on failure.
    int ReceiveBufferSize() const;
    void CloseSocketOnly();

    std::mutex m_CallbackLock;  // guards m_Callbacks
    Callbacks m_Callbacks;
    XThread m_UdpThread;
    std::atomic<bool> m_bStop;        // owner (Close) or event thread (FD_CLOSE) writes
    std::atomic<bool> m_bLoopEnded;   // event thread writes, owner reads
    std::atomic<bool> m_bDelivering;  // event thread: set before a read, cleared once drained
    int m_nIndex;                     // set by the owner before the thread starts
    uint32_t m_LocalAddress;
    uint32_t m_RemoteAddress;
    SOCKET m_Socket;                             // 0 when none; owner thread only
    WSAEVENT m_Events[WSA_MAXIMUM_WAIT_EVENTS];  // [0] is the socket's event
    sockaddr_in m_LocalEndpoint;
    sockaddr_in m_RemoteEndpoint;
    bool m_bWinsockStarted;  // this object's WSAStartup succeeded
    QueuedState m_Queued;    // owner thread only
};
