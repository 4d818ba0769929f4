// SpoolerInterface_UI: the sink of a UI object's command stream. A port named by a network
// address ("10.0.0.5", "IP_10.0.0.5", "127.0.0.1:9101"; port 9100 unless given) is reached
// over TCP, which also answers query batches; jobs of any other port go to the Windows
// spooler under the printer's name. A sink handed to the UI object (prtui::SetPortSink)
// takes the place of the port. The replies of query batches are judged by the driver's
// status object ("CONFIG_ZPL:CommunicationInterface", made at the first query when the
// driver has registered it): OnPreQuery before each request, IsResponseComplete after each
// read. Jobs come from the stream's thread; queries also from the framework's command
// scripts, so one exchange runs at a time (it lends the sink its judge for that long).
// A job or a query that fails takes the sink's own reason as this object's error text and
// is counted, so that a caller can tell which of its exchanges failed and why.
#pragma once
#include "pellmar_configbase_api.h"

#include "SpoolerInterface.h"

#include <atomic>
#include <memory>
#include <mutex>

class prtui;
namespace CommunicationLayer {
class CommunicationInterface;
}

class PELLMAR_CONFIGBASE_API SpoolerInterface_UI : public SpoolerInterface {
public:
    explicit SpoolerInterface_UI(prtui* owner);
    ~SpoolerInterface_UI() override;

    bool StartDocument(const OString& jobName) override;
    bool WriteData(const void* data, size_t length) override;
    bool EndDocument() override;
    void AbortDocument() override;
    bool Transact(const std::string& request, const std::string& endText, bool readReply,
                  uint32_t timeoutMs, std::string& reply, bool& answered) override;
    bool CanTransact() const override;
    void SetJobBytes(uint64_t bytes) override;

    // Jobs (a failed start, write or end counts once per job) and queries (unreachable, or
    // no whole reply) that failed.
    uint32_t FailedJobs() const { return m_failedJobs; }
    uint32_t FailedQueries() const { return m_failedQueries; }
    // The name of the job started last.
    OString LastJobName() const { return m_jobName; }

    // "host[:port]" of a port named by an IPv4 address (an "IP_" in front is dropped);
    // false for any other port name.
    static bool PortAddress(const OString& portName, OString& address);
    // A new sink of a printer's port: TCP for a network address, else the Windows spooler
    // under the printer's name.
    static SpoolerInterface* ForPort(const OString& printerName, const OString& portName);

private:
    SpoolerInterface* Sink() const;
    ReplyJudge* Judge();
    // A failed call of the job: the sink's reason taken, the job counted once.
    void JobFailed(SpoolerInterface* sink);
    void TakeReason(SpoolerInterface* sink);

    prtui* m_owner;
    mutable std::unique_ptr<SpoolerInterface> m_portSink;  // made at first use
    std::unique_ptr<CommunicationLayer::CommunicationInterface> m_statusObject;
    std::unique_ptr<ReplyJudge> m_judge;  // made at the first query
    std::recursive_mutex m_exchangeLock;  // held over each Transact
    OString m_jobName;
    bool m_jobCounted = false;  // the open job's failure is counted already
    std::atomic<uint32_t> m_failedJobs{0};
    std::atomic<uint32_t> m_failedQueries{0};
};
