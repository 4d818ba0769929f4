// PortMonitor: the framework's port monitor for one printer, in small. It opens the
// printer's connection (a port named by a network address, as the UI object's sink reads
// it), creates the driver's status object ("<MODULE>:CommunicationInterface") and protocol
// object ("<MODULE>:ProtocolInterface") through the factory, initialises both for the
// printer and hands them the port and the clock.
//
// A poll: OnPreStatus, GetStatusQuery, the query written, then each read appended to the
// reply and offered to ParseStatusResponse until it consumes bytes or kReplyLimitMs pass; it
// succeeds only when the consumed reply set a state. A poll or a job on a port that failed
// (the printer closed the connection: a restart, a cable pulled) connects again first, once,
// within the poll's limit. A job: OnStartPage, SendData. A driver command goes to the
// protocol object.
//
// Every exchange reads only its own replies: before a poll or a job, what arrived unasked is
// dropped; a poll, or a query of either object, that ends without its whole reply (its limit
// came while bytes still arrived or while none did) leaves its connection at once, since the
// rest may still come and would be taken for the next one's: the next exchange asks on a
// fresh connection. A refused or unreachable printer fails at once (LastConnectResult says
// which); only a silent one costs the whole wait.
//
// One thread (the monitor's) uses a monitor and its objects; nothing here locks.
#pragma once
#include "CommunicationInterface.h"
#include "ProtocolInterface.h"
#include "QueryTypes.h"
#include "pellmar_configbase_api.h"

#include "PrinterModel.h"
#include "TcpConnect.h"

#include <memory>

namespace CommunicationLayer {

// A port over a TCP connection to "host[:port]" (port 9100 unless given). Write waits up to
// kWriteWaitMs for room and takes what fits; a closed or failed connection is a port error
// from then on (CheckState answers ReadPortError). A read that waited and ran out of time,
// or a reader that gave up on its reply (AbandonReply), leaves a reply due on the connection
// (ReplyDue), for good.
class PELLMAR_CONFIGBASE_API TcpPortAccess : public PortAccess {
public:
    enum : uint32_t {
        kWriteWaitMs = 1000,
        kConnectWaitMs = 5000,
        kDropLimit = 64 * 1024,  // unasked bytes dropped at most; more leaves a reply due
    };
    // result (when given) gets how the connect ended.
    static std::unique_ptr<TcpPortAccess> Connect(const OString& address,
                                                  uint32_t waitMs = kConnectWaitMs,
                                                  ConnectResult* result = nullptr);
    ~TcpPortAccess() override;
    int32_t Write(const void* data, uint32_t length) override;
    int32_t Read(void* buffer, uint32_t size, uint32_t timeoutMs, uint32_t& flags) override;
    uint32_t CheckState(uint32_t what) override;
    bool IsParallel() const override { return false; }
    void AbandonReply() override { m_replyDue = true; }
    // Drops what has arrived without waiting for more; the bytes dropped, -1 when the
    // connection turns out closed or failed.
    int32_t DropUnread();
    bool ReplyDue() const { return m_replyDue; }

private:
    explicit TcpPortAccess(uintptr_t socket) : m_socket(socket) {}
    void Fail();
    uintptr_t m_socket;  // SOCKET
    bool m_failed = false;
    bool m_replyDue = false;
};

class PELLMAR_CONFIGBASE_API PortMonitor {
public:
    enum : uint32_t {
        kReplyLimitMs = 5000,  // a status reply that is not whole by then is none
        kReadChunk = 4096,
    };

    // The configuration module's name in the factory keys ("CONFIG_ZPL").
    static OString ConfigModule();

    // module: the factory keys' module name ("CONFIG_ZPL"). clock: null for the system's.
    PortMonitor(const PrinterInfo& info, const OString& module, Clock* clock = nullptr);
    ~PortMonitor();
    PortMonitor(const PortMonitor&) = delete;
    PortMonitor& operator=(const PortMonitor&) = delete;

    // Connects and builds both objects; false when the port is no network address, cannot
    // be reached, or an object cannot be made or initialised.
    bool Open();
    // One status poll; false when no object, the printer cannot be reached, the query cannot
    // be written or no reply that set a state was taken within the limit. reply gets the
    // bytes read.
    bool Poll(StatusResponse& status, std::string* reply = nullptr);
    // One page of print data through the protocol object.
    bool Print(const void* data, uint32_t length, uint32_t& written);
    uint32_t DriverCommand(const OString& command, void* output, uint32_t size);

    CommunicationInterface* GetStatusObject() const { return m_status.get(); }
    ProtocolInterface* GetProtocolObject() const { return m_protocol.get(); }
    // How the last connect ended (Failed also for a port that names no network address).
    ConnectResult LastConnectResult() const { return m_lastConnect; }

private:
    enum Exchange { ExchangeAnswered, ExchangeNoReply, ExchangePortFailed };
    // (Re)connects the port and hands it to both objects; false when it cannot be reached
    // within waitMs (the old port, if any, stays).
    bool Connect(uint32_t waitMs);
    // The objects let go of the port, and it closes.
    void DropPort();
    // After an exchange: a port that failed or has a reply still due is left at once.
    void LeaveSpentPort();
    // A port of this exchange's own: unasked bytes dropped, a failed port or one with a reply
    // still due replaced by a fresh connection (reconnected says so). False when none can be
    // made within waitMs.
    bool PrepareExchange(uint32_t waitMs, bool& reconnected);
    bool PortFailed() const;
    // The query and its reply on the current port, within kReplyLimitMs from start;
    // ExchangePortFailed when the port failed before any reply byte.
    Exchange AskStatus(uint32_t start, StatusResponse& status, QueryResponse& reply);

    PrinterInfo m_info;
    OString m_module;
    Clock* m_clock;
    ConnectResult m_lastConnect = ConnectResult::Failed;
    std::unique_ptr<TcpPortAccess> m_port;
    std::unique_ptr<CommunicationInterface> m_status;
    std::unique_ptr<ProtocolInterface> m_protocol;
};

}  // namespace CommunicationLayer
