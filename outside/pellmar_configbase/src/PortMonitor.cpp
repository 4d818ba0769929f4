// PortMonitor and its TCP port.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "CommunicationLayer/PortMonitor.h"

#include "SpoolerInterface_UI.h"

#include "DriverFactory.h"

namespace CommunicationLayer {

namespace {
// Talks to a printer over one TCP connection that serves both status polls and print data. Open
// connects, creates the status and protocol objects and lends them the port. Poll and Print first
// call PrepareExchange, which discards stale bytes or replaces a spent connection, and call
// LeaveSpentPort once the exchange is over. A connection is spent when it has failed or still owes
// a reply. PortMonitor owns the port, so the objects are pointed elsewhere before it closes.
const wchar_t kStatusKeySuffix[] = L":CommunicationInterface";
const wchar_t kProtocolKeySuffix[] = L":ProtocolInterface";
const uint16_t kDefaultPort = 9100;

bool WaitSocket(SOCKET s, bool forWrite, uint32_t ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // 2500 ms becomes 2 seconds and 500000 microseconds. A timeout and a select error both give
    // false.
    timeval tv{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
    return select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, nullptr, &tv) > 0;
}
}  // namespace

// --- TcpPortAccess ------------------------------------------------------------------------

std::unique_ptr<TcpPortAccess> TcpPortAccess::Connect(const OString& address, uint32_t waitMs,
                                                      ConnectResult* result) {
    ConnectResult ignored;
    ConnectResult& outcome = result ? *result : ignored;
    // Set first, so the early returns below report a failure without each having to say so.
    outcome = ConnectResult::Failed;
    // Winsock is started once, on the first call, and the outcome is kept: after a failed start,
    // later calls fail too.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
        return nullptr;
    OString host = address;
    uint16_t port = kDefaultPort;
    // "printer:9101" gives host "printer" and port 9101; "printer" alone keeps port 9100.
    int colon = address.Find(L':');
    if (colon >= 0) {
        host = address.Left(colon);
        port = static_cast<uint16_t>(address.Mid(colon + 1).ToInt());
    }
    ADDRINFOW hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* list = nullptr;
    if (GetAddrInfoW(host.c_str(), std::to_wstring(port).c_str(), &hints, &list) != 0 || !list)
        return nullptr;
    // Only the first address found is tried. ConnectWithin gets a pointer into the list, so the
    // list is freed after it.
    SOCKET s = socket(list->ai_family, list->ai_socktype, list->ai_protocol);
    if (s != INVALID_SOCKET) {
        int error = 0;
        outcome = ConnectWithin(static_cast<uintptr_t>(s), list->ai_addr,
                                static_cast<int>(list->ai_addrlen), waitMs, nullptr, error);
    }
    FreeAddrInfoW(list);
    if (outcome != ConnectResult::Connected) {
        // The socket is closed here unless connected; on success the new TcpPortAccess takes it
        // over and closes it in its destructor.
        if (s != INVALID_SOCKET)
            closesocket(s);
        return nullptr;
    }
    return std::unique_ptr<TcpPortAccess>(new TcpPortAccess(static_cast<uintptr_t>(s)));
}

TcpPortAccess::~TcpPortAccess() {
    closesocket(static_cast<SOCKET>(m_socket));
}

void TcpPortAccess::Fail() {
    m_failed = true;
}

int32_t TcpPortAccess::Write(const void* data, uint32_t length) {
    if (m_failed)
        return -1;
    SOCKET s = static_cast<SOCKET>(m_socket);
    // 0 means that nothing was taken within the wait and the caller may try again; -1 means that
    // the port has failed for good.
    if (!WaitSocket(s, true, kWriteWaitMs))
        return 0;
    int n = send(s, static_cast<const char*>(data), static_cast<int>(length), 0);
    if (n >= 0)
        return n;
    if (WSAGetLastError() == WSAEWOULDBLOCK)
        return 0;
    Fail();
    return -1;
}

int32_t TcpPortAccess::Read(void* buffer, uint32_t size, uint32_t timeoutMs, uint32_t& flags) {
    flags = 0;
    if (m_failed) {
        flags = ReadPortError;
        return -1;
    }
    SOCKET s = static_cast<SOCKET>(m_socket);
    // A zero timeout is only a look at what is there, so it does not mark a reply as due.
    if (!WaitSocket(s, false, timeoutMs)) {
        // Whatever the reader waited for may still come, to be read as the next reply.
        if (timeoutMs > 0)
            m_replyDue = true;
        flags = ReadTimedOut;
        return 0;
    }
    int n = recv(s, static_cast<char*>(buffer), static_cast<int>(size), 0);
    if (n > 0)
        return n;
    if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
        return 0;
    Fail();  // closed by the printer, or failed
    flags = ReadPortError;
    return -1;
}

int32_t TcpPortAccess::DropUnread() {
    if (m_failed)
        return -1;
    SOCKET s = static_cast<SOCKET>(m_socket);
    char scratch[4096];
    int32_t dropped = 0;
    // The zero wait takes only what has already arrived. Reaching kDropLimit marks a reply as due,
    // which makes PrepareExchange reconnect.
    while (WaitSocket(s, false, 0)) {
        int n = recv(s, scratch, sizeof(scratch), 0);
        if (n > 0) {
            dropped += n;
            // A printer still talking has more to say: only a fresh connection ends that.
            if (dropped >= static_cast<int32_t>(kDropLimit)) {
                m_replyDue = true;
                break;
            }
            continue;
        }
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
            break;
        Fail();
        return -1;
    }
    return dropped;
}

uint32_t TcpPortAccess::CheckState(uint32_t /*what*/) {
    return m_failed ? static_cast<uint32_t>(ReadPortError) : 0u;
}

// --- PortMonitor --------------------------------------------------------------------------

OString PortMonitor::ConfigModule() {
    const OString key = PrinterModel::kConfigModelKey;
    // Keeps what stands before the colon: "Abc:Def" gives "Abc", and Open then asks the factory
    // for "Abc:CommunicationInterface".
    return key.Left(key.Find(L':'));
}

PortMonitor::PortMonitor(const PrinterInfo& info, const OString& module, Clock* clock)
    : m_info(info), m_module(module), m_clock(clock ? clock : &Clock::System()) {}

PortMonitor::~PortMonitor() = default;

bool PortMonitor::Connect(uint32_t waitMs) {
    OString address;
    // Reset before the address is looked up, so a failure there does not leave the outcome of an
    // earlier attempt.
    m_lastConnect = ConnectResult::Failed;
    if (!SpoolerInterface_UI::PortAddress(m_info.PortName, address))
        return false;
    std::unique_ptr<TcpPortAccess> port = TcpPortAccess::Connect(address, waitMs, &m_lastConnect);
    if (!port)
        return false;
    // The objects let go of the old port before it closes.
    for (PortUser* user :
         {static_cast<PortUser*>(m_status.get()), static_cast<PortUser*>(m_protocol.get())})
        if (user)
            user->AttachPort(port.get());
    m_port = std::move(port);
    return true;
}

void PortMonitor::DropPort() {
    for (PortUser* user :
         {static_cast<PortUser*>(m_status.get()), static_cast<PortUser*>(m_protocol.get())})
        if (user)
            user->AttachPort(nullptr);
    m_port.reset();
}

bool PortMonitor::PrepareExchange(uint32_t waitMs, bool& reconnected) {
    reconnected = false;
    // Runs before the check below, because draining can itself find the port closed or mark a
    // reply as due.
    if (m_port)
        m_port->DropUnread();
    // PortFailed is also true for a null port, so ReplyDue is not reached without one.
    if (!PortFailed() && !m_port->ReplyDue())
        return true;
    // The old connection goes first: a printer may take one at a time.
    DropPort();
    // Tells Poll that the connection is fresh, so a failure on it is not answered with another
    // reconnect.
    reconnected = true;
    return Connect(waitMs);
}

void PortMonitor::LeaveSpentPort() {
    if (m_port && (PortFailed() || m_port->ReplyDue()))
        DropPort();
}

bool PortMonitor::PortFailed() const {
    return !m_port || (m_port->CheckState(0) & ReadPortError) != 0;
}

bool PortMonitor::Open() {
    if (!Connect(TcpPortAccess::kConnectWaitMs))
        return false;
    // The objects did not exist when Connect ran, so it could not attach them; the loop below does
    // it before they are initialized.
    m_status.reset(DriverFactory::CreateAs<CommunicationInterface>(m_module + kStatusKeySuffix));
    m_protocol.reset(DriverFactory::CreateAs<ProtocolInterface>(m_module + kProtocolKeySuffix));
    if (!m_status || !m_protocol)
        return false;
    for (PortUser* user :
         {static_cast<PortUser*>(m_status.get()), static_cast<PortUser*>(m_protocol.get())}) {
        user->AttachPort(m_port.get());
        user->SetClock(m_clock);
    }
    return m_status->Initialize(m_info) && m_protocol->Initialize(m_info);
}

// start comes from Poll, so writing, reading and a reconnect in between share one kReplyLimitMs.
// Received bytes gather in reply until the parser consumes some of them, so a reply may arrive in
// pieces.
PortMonitor::Exchange PortMonitor::AskStatus(uint32_t start, StatusResponse& status,
                                             QueryResponse& reply) {
    m_status->OnPreStatus();
    QueryCommand query;
    m_status->GetStatusQuery(query);
    const std::string bytes = query.Command.ToLatin1();
    uint32_t written = 0;
    while (written < bytes.size()) {
        int32_t n =
            m_port->Write(bytes.data() + written, static_cast<uint32_t>(bytes.size() - written));
        if (n < 0)
            return ExchangePortFailed;
        // Write gives 0 while the socket is not ready, and the loop then tries again; this check
        // is what ends such a stall.
        if (m_clock->NowMs() - start >= kReplyLimitMs)
            return ExchangeNoReply;
        written += static_cast<uint32_t>(n);
    }
    char chunk[kReadChunk];
    for (;;) {
        const uint32_t elapsed = m_clock->NowMs() - start;
        if (elapsed >= kReplyLimitMs)
            return ExchangeNoReply;
        uint32_t flags = 0;
        int32_t n = m_port->Read(chunk, sizeof(chunk), kReplyLimitMs - elapsed, flags);
        // With no byte received, the printer may just have closed an idle connection, and Poll may
        // try again. After a partial reply it counts as no answer and is not retried.
        if (n < 0)
            return reply.Bytes.empty() ? ExchangePortFailed : ExchangeNoReply;
        if (n == 0)
            continue;
        reply.Bytes.append(chunk, static_cast<size_t>(n));
        // Consumed is not understood: only a reply that set a state is a status.
        if (m_status->ParseStatusResponse(reply, status) > 0)
            return status.HasStatus() ? ExchangeAnswered : ExchangeNoReply;
    }
}

bool PortMonitor::Poll(StatusResponse& status, std::string* replyOut) {
    if (!m_status)
        return false;
    // A printer that restarted (or a cable put back) is reached again: a failed port
    // connects once more, within the poll's own limit.
    const uint32_t start = m_clock->NowMs();
    bool reconnected = false;
    if (!PrepareExchange(kReplyLimitMs, reconnected))
        return false;
    QueryResponse reply;
    Exchange result = AskStatus(start, status, reply);
    if (result == ExchangePortFailed && !reconnected) {
        // The printer closed the old connection while the monitor was away.
        const uint32_t elapsed = m_clock->NowMs() - start;
        // The second try gets only the time left: if the first took 400 ms, Connect may wait
        // kReplyLimitMs - 400.
        if (elapsed < kReplyLimitMs && Connect(kReplyLimitMs - elapsed)) {
            // Clears what the first try left behind, so that the two replies do not mix.
            status = StatusResponse();
            reply.Bytes.clear();
            result = AskStatus(start, status, reply);
        }
    }
    const bool taken = result == ExchangeAnswered;
    if (!taken) {
        // Whatever the reader did in time, the rest of this reply may still come.
        if (m_port)
            m_port->AbandonReply();
        m_status->OnReadTimeout();
    }
    // Runs after answered and unanswered polls alike, pairing with OnPreStatus in AskStatus.
    m_status->OnPostStatus();
    LeaveSpentPort();
    if (replyOut)
        *replyOut = reply.Bytes;
    return taken;
}

bool PortMonitor::Print(const void* data, uint32_t length, uint32_t& written) {
    written = 0;
    if (!m_protocol)
        return false;
    bool reconnected = false;
    if (!PrepareExchange(TcpPortAccess::kConnectWaitMs, reconnected))
        return false;
    m_protocol->OnStartPage();
    bool ok = m_protocol->SendData(data, length, written);
    // Called even when SendData failed, so each OnStartPage has its OnEndPage.
    m_protocol->OnEndPage();
    LeaveSpentPort();
    return ok;
}

uint32_t PortMonitor::DriverCommand(const OString& command, void* output, uint32_t size) {
    return m_protocol ? m_protocol->SendDriverCommand(command, nullptr, size, output) : 0;
}

}  // namespace CommunicationLayer
