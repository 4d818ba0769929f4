// CQVMUdpScanner: UDP broadcast discovery of network printers on every usable local IPv4
// interface, and the device library's network search GetNetDeviceList.
//
// A scan opens two sockets per interface (A: "FIND" from 48780 to the interface's broadcast
// address, port 48781; B: the register probe from 9000 to port 3337), sends three rounds of
// both probes, and collects replies for at most 1500 ms, or until 500 ms have passed without
// a new printer and no reply waits unread in a socket (not only after the first reply: a
// flood from one host may hold others back). When it stops listening it still reads every
// reply that had reached a socket by then, up to an end marker each socket sends itself, so
// a loaded machine that ran the sockets' event threads late, or a backlog behind a burst,
// loses no reply that came in time. The sockets are read in turn, so that a busy one gets the
// time the quiet ones do not need; a flood that goes on past the limit is read no further
// than the sockets' buffers could hold, and never read for longer than CLOSE_READ_MS.
// Each datagram is received on its own with its sender, so replies arriving together are
// never merged; a datagram holding several replies is still walked reply by reply. A reply
// counts only when the address in its body is the address it came from; one record per MAC
// and address is kept in the found map, and one address is listed once: the first MAC that
// answers for it wins. Replies that are refused or dropped are counted per sender and kind
// and traced the first time only, with the counts at the end of the scan, so that a flood
// costs neither time nor disk; the sockets get a receive buffer that holds a burst.
//
// Threads: the caller's thread runs the constructor, Scan, GetFoundIpList and the destructor;
// each socket's event thread runs OnSocketData/OnReply, and so does the scanning thread for
// what still waits in a socket as the scan closes it; the scanner's own thread (XThread)
// would run Run in background mode, which nothing in this system switches on.
// m_hLock (Win32 mutex, waits of at most 10000 ms) guards m_pSockets, m_Found,
// m_FoundAddresses and m_Dropped; the found callback runs with it held. m_bScanning is set and cleared by the scanning thread and read
// by any thread; m_nFoundCount mirrors m_Found's size for the scan's unlocked poll. Socket
// event threads are joined with m_hLock released, since a reply being stored needs it.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "CNetHelper.h"
#include "DiscoveryProtocol.h"
#include "IPv4Address.h"
#include "XStringWList.h"
#include "XThread.h"
#include "XUdpSocket.h"
#include "afxtempl.h"

class CQVMUdpScanner : public XThread {
public:
    typedef void (*FoundCallback)(_DISCOVERY_DEVICE_INFO_ record, void* context);
    enum : uint32_t { PROBE_FIND = 1, PROBE_REGISTER = 2, PROBE_BOTH = 3 };
    enum : int { SCAN_ROUNDS = 3 };
    enum : DWORD { SCAN_LIMIT_MS = 1500, AFTER_FIRST_REPLY_MS = 500, POLL_MS = 10 };
    // What the close reads is bounded by what waited at the limit (each socket's marker, or
    // its buffer's worth); this is the most it may take, against a flood whose buffer's worth
    // outlasts it. CLOSE_CHUNK: datagrams a socket reads at its turn.
    enum : DWORD { CLOSE_READ_MS = 1000 };
    enum : int { CLOSE_CHUNK = 32 };
    // Why a datagram was not stored.
    enum DropKind : int {
        DROP_FOREIGN_ADDRESS,  // its body names another address than its sender's
        DROP_SECOND_MAC,       // its address is listed already under another MAC
        DROP_MALFORMED,        // no reply of either kind, or shorter than its kind's body
        DROP_KIND_COUNT
    };
    enum : int {
        // Senders whose drops are noted one by one; the rest are counted together.
        MAX_NOTED_SENDERS = 256,
        // Bytes of socket receive buffer: a burst of thousands of small replies waits there
        // while the event thread drains it (the system may grant less).
        RECEIVE_BUFFER_BYTES = 4 * 1024 * 1024,
    };

    CQVMUdpScanner();
    ~CQVMUdpScanner() override;

    // Background loop body: sends the probes of m_nBackgroundMask on every interface.
    int Run() override;

    // One discovery; the number of devices found, or 0 at once while another scan runs.
    int Scan();
    // The address of every found record, in map order.
    std::vector<IPv4Address> GetFoundAddresses();
    // New list (caller deletes) of "%d.%d.%d.%d" of every found record, in map order.
    XStringWList* GetFoundIpList();
    void ClearFoundDevices();
    int LoadInterfaces();
    void OpenInterfaceSockets(int interfaceNumber);
    // Refused while a scan runs.
    void CloseInterfaceSockets(int interfaceNumber, uint32_t mask);
    // buffer of kDiscoveryProbeBufferSize zeroed bytes; kind PROBE_FIND or PROBE_REGISTER.
    static int BuildProbe(char* buffer, int kind);
    void StopBackgroundScan();

    // Datagram callback of the sockets: one datagram with its sender (network order).
    static void OnSocketData(const BYTE* data, int count, uint32_t senderAddress,
                             uint16_t senderPort, void* dataUser, int index);
    // Decodes every reply in a received block and stores those whose body address is the
    // sender's; true when at least one was stored.
    bool OnReply(const uint8_t* data, int count, int interfaceNumber, uint32_t senderAddress);

    // How the last scan stopped taking replies: after the quiet time (else on its limit),
    // how long it had listened, when its sockets were open and when it stopped (system time,
    // 100 ns units since 1601; a reply sent before the sockets were open is not heard), and
    // how many datagrams that had reached its sockets by then it read as it closed them: at
    // most the receive buffers' worth (closeLimit, each datagram counted at the shortest
    // reply's size), reading for at most CLOSE_READ_MS (closeMs: the whole close's time).
    // closeLate tells the sockets whose reading the time ended, closeMarked those read to
    // their end marker. Written by Scan; read once Scan has returned.
    struct ScanEnd {
        bool quiet;
        ULONGLONG listenedMs;
        ULONGLONG opened;
        ULONGLONG at;
        int readAtClose;
        int closeLimit;
        ULONGLONG closeMs;
        int closeLate;
        int closeMarked;
        // The error of an interface list that could not be had: nothing was searched (0: it
        // was read).
        DWORD listFailure;
    };
    ScanEnd GetLastScanEnd() const { return m_LastScanEnd; }

    int GetInterfaceCount() const { return m_nInterfaceCount; }
    bool IsScanning() const { return m_bScanning.load(); }
    int GetFoundCount() const { return m_nFoundCount.load(); }
    // Copy of the record stored under key; false when there is none.
    bool GetFoundRecord(const wchar_t* key, _DISCOVERY_DEVICE_INFO_& record);
    // Datagrams of sender (network order; 0: the senders beyond MAX_NOTED_SENDERS) dropped
    // for kind since the scan began.
    int GetDropCount(uint32_t sender, DropKind kind);
    // One trace line per sender and kind with the number dropped (Scan's last step).
    void TraceDropCounts();

    // Called for new keys (or every reply when newDevicesOnly is false), with m_hLock held.
    void SetFoundCallback(FoundCallback callback, void* context, bool newDevicesOnly = true);

private:
    struct SocketPair {
        std::unique_ptr<XUdpSocket> a;  // "FIND"
        std::unique_ptr<XUdpSocket> b;  // register probe
    };
    typedef CMap<CString, LPCWSTR, _DISCOVERY_DEVICE_INFO_, const _DISCOVERY_DEVICE_INFO_&>
        FoundMap;
    typedef CMap<int, int, NetInterfaceRecord, const NetInterfaceRecord&> InterfaceMap;

    CQVMUdpScanner(const CQVMUdpScanner&) = delete;
    CQVMUdpScanner& operator=(const CQVMUdpScanner&) = delete;

    std::unique_ptr<XUdpSocket> MakeSocket(const NetInterfaceRecord& record, uint16_t localPort,
                                           uint16_t remotePort, int interfaceNumber);
    // Takes the masked sockets out of their pair under m_hLock and closes them; the
    // callbacks are cleared first.
    void DetachAndClose(int interfaceNumber, uint32_t mask);
    // The scan's close: takes every socket out of its pair under m_hLock, then, unlocked,
    // hands what waited in them to OnReply within hear's bound, reading them in turn
    // CLOSE_CHUNK datagrams at a time, closes them and adds what was read so to end.
    void CloseScanSockets(const XUdpSocket::QueuedBound& hear, ScanEnd& end);
    void SendProbes(uint32_t mask);
    // True while a socket of the scan holds datagrams its event thread has not read yet.
    bool RepliesWaiting();
    enum StoreOutcome { STORE_STORED, STORE_FIRST_SECOND_MAC, STORE_REFUSED };
    // Stores the record under key, or counts it as a second MAC for a listed address
    // (STORE_FIRST_SECOND_MAC the first time for its sender, to be traced).
    StoreOutcome StoreReply(const _DISCOVERY_DEVICE_INFO_& record, const wchar_t* key,
                            uint32_t senderAddress);
    // Counts a drop; true when it is the first of its sender and kind (then traced).
    bool NoteDrop(uint32_t sender, DropKind kind);
    // The same with m_hLock already held.
    bool CountDrop(uint32_t sender, DropKind kind);

    FoundCallback m_pFoundCallback;            // under m_hLock
    std::unique_ptr<SocketPair[]> m_pSockets;  // one per interface; entries under m_hLock
    void* m_pCallbackContext;                  // under m_hLock
    bool m_bNewDevicesOnly;                    // under m_hLock
    std::atomic<bool> m_bScanning;             // set/cleared by the scanning thread
    uint32_t m_nBackgroundMask;                // PROBE_*; nothing sets it
    std::atomic<bool> m_bBackgroundActive;
    HANDLE m_hLock;
    FoundMap m_Found;                     // under m_hLock
    std::atomic<int> m_nFoundCount;       // m_Found's size, written under m_hLock
    std::set<uint32_t> m_FoundAddresses;  // the addresses in m_Found; under m_hLock
    std::map<uint32_t, std::array<int, DROP_KIND_COUNT>> m_Dropped;  // by sender; m_hLock
    ScanEnd m_LastScanEnd;      // the scanning thread's (see GetLastScanEnd)
    InterfaceMap m_Interfaces;  // filled by the constructor, then read-only
    int m_nInterfaceCount;
    DWORD m_dwListFailure = 0;  // of the interface list; the constructor's
};

// The device library's network search: the addresses of the printers that answered one
// scan, in the found map's order. Takes one scan's time; end, when given, gets how that
// scan ended.
std::vector<IPv4Address> GetNetDeviceList(CQVMUdpScanner::ScanEnd* end = nullptr);
