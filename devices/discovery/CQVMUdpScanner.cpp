// UDP discovery scan; see CQVMUdpScanner.h for the threads and locks.
#include "CQVMUdpScanner.h"

#include <winsock2.h>

#include <algorithm>
#include <cstring>

#include "XReleaseLock.h"
#include "XTrace.h"

namespace {

// System time in 100 ns units since 1601, as the scan's figures give it.
ULONGLONG SystemTimeNow() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

const char kLockName[] = "CQVMUdpScanner";
const wchar_t* const kDropTexts[CQVMUdpScanner::DROP_KIND_COUNT] = {
    L"refused: the body names another address",
    L"dropped: the address is listed under another MAC",
    L"dropped as malformed",
};
const wchar_t kOtherSenders[] = L"other senders";

XStringW AddressText(uint32_t address) {
    return IPv4Address::FromNetworkOrder(address).Text();
}

}  // namespace

CQVMUdpScanner::CQVMUdpScanner()
    : m_pFoundCallback(nullptr), m_pCallbackContext(nullptr), m_bNewDevicesOnly(true),
      m_bScanning(false), m_nBackgroundMask(0), m_bBackgroundActive(false),
      m_hLock(CreateMutexW(nullptr, FALSE, nullptr)), m_nFoundCount(0), m_LastScanEnd(),
      m_nInterfaceCount(0) {
    LoadInterfaces();
    m_pSockets.reset(new SocketPair[m_nInterfaceCount > 0 ? m_nInterfaceCount : 1]());
}

CQVMUdpScanner::~CQVMUdpScanner() {
    if (m_bBackgroundActive)
        StopBackgroundScan();
    if (XWaitLock(m_hLock, kLockName)) {
        XReleaseLock release(m_hLock);
        m_pFoundCallback = nullptr;
        m_pCallbackContext = nullptr;
    }
    for (int i = 0; i < m_nInterfaceCount; ++i)
        DetachAndClose(i, PROBE_BOTH);
    m_pSockets.reset();
    ClearFoundDevices();
    m_Interfaces.RemoveAll();
    if (m_hLock)
        CloseHandle(m_hLock);
}

int CQVMUdpScanner::LoadInterfaces() {
    // An interface list that could not be had is no empty network: the scan says so.
    int count = CNetHelper::GetNetworkInterfaceList(nullptr, 0, &m_dwListFailure);
    if (count <= 0)
        return m_nInterfaceCount = 0;
    std::vector<NetInterfaceRecord*> records(count, nullptr);
    count = CNetHelper::GetNetworkInterfaceList(records.data(), count, &m_dwListFailure);
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<NetInterfaceRecord> record(records[i]);  // handed to us
        m_Interfaces.SetAt(i, *record);
    }
    return m_nInterfaceCount = count;
}

int CQVMUdpScanner::BuildProbe(char* buffer, int kind) {
    if (!buffer)
        return 0;
    if (kind == PROBE_FIND) {
        std::memcpy(buffer, kDiscoveryFindProbe, kDiscoveryFindProbeLength);
        return kDiscoveryFindProbeLength;
    }
    if (kind == PROBE_REGISTER) {
        std::memcpy(buffer, kDiscoveryRegisterProbe, kDiscoveryRegisterProbeLength);
        return kDiscoveryRegisterProbeLength;
    }
    return 0;
}

std::unique_ptr<XUdpSocket> CQVMUdpScanner::MakeSocket(const NetInterfaceRecord& record,
                                                       uint16_t localPort, uint16_t remotePort,
                                                       int interfaceNumber) {
    std::unique_ptr<XUdpSocket> s(new XUdpSocket);
    // A socket that cannot be made or bound sends nothing; the scan goes on without it.
    if (s->Create(record.address, localPort, record.broadcast, remotePort))
        s->SetReceiveBuffer(RECEIVE_BUFFER_BYTES);
    s->SetIndex(interfaceNumber);
    s->SetDatagramCallback(&CQVMUdpScanner::OnSocketData);
    s->SetDataUser(this);
    s->StartThread();
    return s;
}

void CQVMUdpScanner::OpenInterfaceSockets(int interfaceNumber) {
    NetInterfaceRecord record;
    if (!m_Interfaces.Lookup(interfaceNumber, record))
        return;
    if (!XWaitLock(m_hLock, kLockName))
        return;
    XReleaseLock release(m_hLock);
    SocketPair& pair = m_pSockets[interfaceNumber];
    if (!pair.a)
        pair.a =
            MakeSocket(record, kDiscoveryFindLocalPort, kDiscoveryFindRemotePort, interfaceNumber);
    if (!pair.b)
        pair.b = MakeSocket(record, kDiscoveryRegisterLocalPort, kDiscoveryRegisterRemotePort,
                            interfaceNumber);
}

void CQVMUdpScanner::DetachAndClose(int interfaceNumber, uint32_t mask) {
    if (interfaceNumber < 0 || interfaceNumber >= m_nInterfaceCount || !m_pSockets)
        return;
    std::unique_ptr<XUdpSocket> closing[2];
    if (!XWaitLock(m_hLock, kLockName))
        return;
    {
        XReleaseLock release(m_hLock);
        SocketPair& pair = m_pSockets[interfaceNumber];
        std::unique_ptr<XUdpSocket>* slots[2] = {&pair.a, &pair.b};
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<XUdpSocket>& s = *slots[i];
            if (!(mask & (1u << i)) || !s)
                continue;
            s->SetDatagramCallback(nullptr);
            s->SetDataUser(nullptr);
            closing[i] = std::move(s);
        }
    }
    // The event thread may be storing a reply, which needs m_hLock: join it unlocked.
    for (std::unique_ptr<XUdpSocket>& s : closing)
        if (s)
            s->Close();
}

void CQVMUdpScanner::CloseScanSockets(const XUdpSocket::QueuedBound& hear, ScanEnd& end) {
    std::vector<std::unique_ptr<XUdpSocket>> closing;
    if (!m_pSockets || !XWaitLock(m_hLock, kLockName))
        return;
    {
        XReleaseLock release(m_hLock);
        for (int i = 0; i < m_nInterfaceCount; ++i) {
            SocketPair& pair = m_pSockets[i];
            for (std::unique_ptr<XUdpSocket>* s : {&pair.a, &pair.b})
                if (*s)
                    closing.push_back(std::move(*s));
        }
    }
    // Unlocked: the event threads may be storing replies, and what waits is stored under
    // m_hLock reply by reply. The threads end together, every socket marks what waited,
    // then all are read in turn until each is over or CLOSE_READ_MS has passed: the time
    // counts from the reading's start, for a loaded machine ends threads slowly.
    for (std::unique_ptr<XUdpSocket>& s : closing)
        s->AskEventThreadToStop();
    for (std::unique_ptr<XUdpSocket>& s : closing)
        s->BeginQueuedRead(hear);
    const ULONGLONG deadline = GetTickCount64() + CLOSE_READ_MS;
    for (std::unique_ptr<XUdpSocket>& s : closing)
        s->SetQueuedDeadline(deadline);
    for (bool reading = true; reading;) {
        reading = false;
        for (std::unique_ptr<XUdpSocket>& s : closing)
            if (!s->ReadQueued(CLOSE_CHUNK))
                reading = true;
    }
    for (std::unique_ptr<XUdpSocket>& s : closing) {
        const XUdpSocket::QueuedRead read = s->EndQueuedRead();
        end.readAtClose += read.handed;
        end.closeLimit += read.limit;
        end.closeLate += read.late;
        end.closeMarked += read.marker;
        s.reset();
    }
}

void CQVMUdpScanner::CloseInterfaceSockets(int interfaceNumber, uint32_t mask) {
    if (m_bScanning)
        return;
    DetachAndClose(interfaceNumber, mask);
}

void CQVMUdpScanner::SendProbes(uint32_t mask) {
    for (int i = 0; i < m_nInterfaceCount; ++i) {
        if (!XWaitLock(m_hLock, kLockName))
            return;
        XReleaseLock release(m_hLock);
        const SocketPair& pair = m_pSockets[i];
        char buffer[kDiscoveryProbeBufferSize];
        if ((mask & PROBE_FIND) && pair.a) {
            std::memset(buffer, 0, sizeof(buffer));
            pair.a->Send(buffer, BuildProbe(buffer, PROBE_FIND));
        }
        if ((mask & PROBE_REGISTER) && pair.b) {
            std::memset(buffer, 0, sizeof(buffer));
            pair.b->Send(buffer, BuildProbe(buffer, PROBE_REGISTER));
        }
    }
}

int CQVMUdpScanner::Scan() {
    bool idle = false;
    if (!m_bScanning.compare_exchange_strong(idle, true))
        return 0;
    ClearFoundDevices();
    for (int i = 0; i < m_nInterfaceCount; ++i)
        OpenInterfaceSockets(i);
    const ULONGLONG opened = SystemTimeNow();
    for (int round = 0; round < SCAN_ROUNDS; ++round)
        SendProbes(PROBE_BOTH);

    // The quiet time after a reply starts again with every new printer (one entry per
    // address), so that replies still waiting behind a flood from one host are heard.
    ULONGLONG start = GetTickCount64();
    ULONGLONG lastNewReply = 0;
    int heard = 0;
    for (;;) {
        Sleep(POLL_MS);
        ULONGLONG now = GetTickCount64();
        const int found = m_nFoundCount.load();
        if (found > heard) {
            heard = found;
            lastNewReply = now;
        }
        // Replies still waiting in a socket (behind a flood) are heard before the end.
        const bool quiet =
            heard > 0 && now - lastNewReply > AFTER_FIRST_REPLY_MS && !RepliesWaiting();
        if (quiet || now - start > SCAN_LIMIT_MS) {
            m_LastScanEnd = ScanEnd();
            m_LastScanEnd.quiet = quiet;
            m_LastScanEnd.listenedMs = now - start;
            m_LastScanEnd.opened = opened;
            m_LastScanEnd.at = SystemTimeNow();
            m_LastScanEnd.listFailure = m_dwListFailure;
            break;
        }
    }

    // Replies that reached a socket in time but that its event thread had not read yet (a
    // busy machine runs it late, a burst queues them) are read as the sockets close, up to
    // each socket's marker. The sockets close before the flag clears, so a scan that starts
    // right after this one never has its fresh sockets closed under it. A flood that goes on
    // cannot hold the close: each socket reads no more than its buffer held, and all of them
    // together read for no longer than CLOSE_READ_MS.
    const ULONGLONG closeStart = GetTickCount64();
    XUdpSocket::QueuedBound hear;
    hear.smallestDatagram = kDiscoveryKind1ShortLength;  // the shortest reply
    CloseScanSockets(hear, m_LastScanEnd);
    m_LastScanEnd.closeMs = GetTickCount64() - closeStart;
    TraceDropCounts();
    int found = m_nFoundCount.load();
    m_bScanning = false;
    return found;
}

bool CQVMUdpScanner::RepliesWaiting() {
    if (!XWaitLock(m_hLock, kLockName))
        return false;
    XReleaseLock release(m_hLock);
    for (int i = 0; i < m_nInterfaceCount; ++i) {
        const SocketPair& pair = m_pSockets[i];
        if ((pair.a && pair.a->HasPendingData()) || (pair.b && pair.b->HasPendingData()))
            return true;
    }
    return false;
}

void CQVMUdpScanner::ClearFoundDevices() {
    if (!XWaitLock(m_hLock, kLockName))
        return;
    XReleaseLock release(m_hLock);
    m_Found.RemoveAll();
    m_FoundAddresses.clear();
    m_Dropped.clear();
    m_nFoundCount = 0;
}

bool CQVMUdpScanner::NoteDrop(uint32_t sender, DropKind kind) {
    if (!XWaitLock(m_hLock, kLockName))
        return false;
    XReleaseLock release(m_hLock);
    return CountDrop(sender, kind);
}

bool CQVMUdpScanner::CountDrop(uint32_t sender, DropKind kind) {
    auto entry = m_Dropped.find(sender);
    if (entry == m_Dropped.end()) {
        if (m_Dropped.size() >= MAX_NOTED_SENDERS)
            sender = 0;
        entry = m_Dropped.emplace(sender, std::array<int, DROP_KIND_COUNT>()).first;
    }
    return ++entry->second[kind] == 1 && sender != 0;
}

int CQVMUdpScanner::GetDropCount(uint32_t sender, DropKind kind) {
    if (!XWaitLock(m_hLock, kLockName))
        return 0;
    XReleaseLock release(m_hLock);
    auto entry = m_Dropped.find(sender);
    return entry == m_Dropped.end() ? 0 : entry->second[kind];
}

void CQVMUdpScanner::TraceDropCounts() {
    std::map<uint32_t, std::array<int, DROP_KIND_COUNT>> dropped;
    if (!XWaitLock(m_hLock, kLockName))
        return;
    {
        XReleaseLock release(m_hLock);
        dropped = m_Dropped;
    }
    for (const auto& entry : dropped) {
        const XStringW sender = entry.first ? AddressText(entry.first) : XStringW(kOtherSenders);
        for (int kind = 0; kind < DROP_KIND_COUNT; ++kind) {
            if (entry.second[kind] > 0)
                XTRACE_INFO(CQVMUdpScanner, L"%d datagrams from %@ %s", entry.second[kind], &sender,
                            kDropTexts[kind]);
        }
    }
}

std::vector<IPv4Address> CQVMUdpScanner::GetFoundAddresses() {
    std::vector<IPv4Address> addresses;
    if (!XWaitLock(m_hLock, kLockName))
        return addresses;
    XReleaseLock release(m_hLock);
    for (POSITION pos = m_Found.GetStartPosition(); pos;) {
        CString key;
        _DISCOVERY_DEVICE_INFO_ record;
        m_Found.GetNextAssoc(pos, key, record);
        if (record.replyKind != kDiscoveryKindFind && record.replyKind != kDiscoveryKindRegister)
            continue;
        addresses.push_back(
            IPv4Address::FromBytes(record.ip[0], record.ip[1], record.ip[2], record.ip[3]));
    }
    return addresses;
}

XStringWList* CQVMUdpScanner::GetFoundIpList() {
    std::unique_ptr<XStringWList> list(new XStringWList);
    for (const IPv4Address& address : GetFoundAddresses())
        list->Add(address.Text());
    return list.release();  // the caller's
}

bool CQVMUdpScanner::GetFoundRecord(const wchar_t* key, _DISCOVERY_DEVICE_INFO_& record) {
    if (!XWaitLock(m_hLock, kLockName))
        return false;
    XReleaseLock release(m_hLock);
    return m_Found.Lookup(key, record) != FALSE;
}

void CQVMUdpScanner::SetFoundCallback(FoundCallback callback, void* context, bool newDevicesOnly) {
    if (!XWaitLock(m_hLock, kLockName))
        return;
    XReleaseLock release(m_hLock);
    m_pFoundCallback = callback;
    m_pCallbackContext = context;
    m_bNewDevicesOnly = newDevicesOnly;
}

void CQVMUdpScanner::OnSocketData(const BYTE* data, int count, uint32_t senderAddress,
                                  uint16_t senderPort, void* dataUser, int index) {
    (void)senderPort;
    CQVMUdpScanner* scanner = static_cast<CQVMUdpScanner*>(dataUser);
    if (scanner)
        scanner->OnReply(data, count, index, senderAddress);
}

CQVMUdpScanner::StoreOutcome CQVMUdpScanner::StoreReply(const _DISCOVERY_DEVICE_INFO_& record,
                                                        const wchar_t* key,
                                                        uint32_t senderAddress) {
    // Only the table update runs under the lock: a flood's datagrams queue up behind it.
    if (!XWaitLock(m_hLock, kLockName))
        return STORE_REFUSED;
    XReleaseLock release(m_hLock);
    const bool isNew = m_Found.PLookup(key) == nullptr;
    // One row and one model query per address: a second MAC for it is not another printer.
    if (isNew && !m_FoundAddresses.insert(senderAddress).second)
        return CountDrop(senderAddress, DROP_SECOND_MAC) ? STORE_FIRST_SECOND_MAC : STORE_REFUSED;
    m_Found.SetAt(key, record);
    m_nFoundCount = (int)m_Found.GetCount();
    if (m_pFoundCallback && (!m_bNewDevicesOnly || isNew))
        m_pFoundCallback(record, m_pCallbackContext);
    return STORE_STORED;
}

bool CQVMUdpScanner::OnReply(const uint8_t* data, int count, int interfaceNumber,
                             uint32_t senderAddress) {
    if (!data || count <= 0)
        return false;
    bool stored = false;
    bool malformed = false;
    size_t remaining = static_cast<size_t>(count);
    // Datagrams that arrived together come as one block: walk it reply by reply.
    while (remaining > 0) {
        size_t extent = DiscoveryReplyExtent(data, remaining);
        if (extent == 0) {
            malformed = true;
            break;
        }
        _DISCOVERY_DEVICE_INFO_ record;
        if (!DecodeDiscoveryReply(data, extent, static_cast<uint8_t>(interfaceNumber), record)) {
            malformed = true;
        } else if (DiscoveryReplyAddress(record) != senderAddress) {
            if (NoteDrop(senderAddress, DROP_FOREIGN_ADDRESS)) {
                const XStringW claimed = AddressText(DiscoveryReplyAddress(record));
                const XStringW sender = AddressText(senderAddress);
                XTRACE_INFO(CQVMUdpScanner, L"reply for %@ from %@ refused", &claimed, &sender);
            }
        } else {
            wchar_t key[kDiscoveryKeyLength];
            DiscoveryDeviceKey(record, key);
            const StoreOutcome outcome = StoreReply(record, key, senderAddress);
            if (outcome == STORE_STORED) {
                stored = true;
            } else if (outcome == STORE_FIRST_SECOND_MAC) {
                const XStringW shown(key);
                XTRACE_INFO(CQVMUdpScanner, L"reply %@ dropped: the address is listed already",
                            &shown);
            }
        }
        data += extent;
        remaining -= extent;
    }
    if (malformed && NoteDrop(senderAddress, DROP_MALFORMED)) {
        const XStringW sender = AddressText(senderAddress);
        XTRACE_INFO(CQVMUdpScanner, L"datagram of %d bytes from %@ dropped as malformed", count,
                    &sender);
    }
    return stored;
}

int CQVMUdpScanner::Run() {
    SendProbes(m_nBackgroundMask);
    return 0;
}

void CQVMUdpScanner::StopBackgroundScan() {
    if (!m_bBackgroundActive)
        return;
    Quit();
    Join();
    for (int i = 0; i < m_nInterfaceCount; ++i)
        DetachAndClose(i, m_nBackgroundMask);
    m_nBackgroundMask = 0;
    m_bScanning = false;
    m_bBackgroundActive = false;
}

std::vector<IPv4Address> GetNetDeviceList(CQVMUdpScanner::ScanEnd* end) {
    CQVMUdpScanner scanner;
    scanner.Scan();
    if (end)
        *end = scanner.GetLastScanEnd();
    return scanner.GetFoundAddresses();
}
