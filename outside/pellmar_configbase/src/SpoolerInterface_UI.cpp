// SpoolerInterface_UI: picks the port's sink at first use and hands every call to it.
#include "SpoolerInterface_UI.h"

#include "CommunicationLayer/CommunicationInterface.h"
#include "prtui.h"

#include "DriverFactory.h"

namespace {
// Forwards document jobs and printer queries to one sink, which is the owner's if it has one and
// otherwise a sink built from the printer's port name on first use. A port name that reads as an
// IPv4 address leads to a TCP sink, any other to the Windows spooler. Around each forwarded call
// it records the reason of a failure, the sink's note and counts of failed jobs and queries. For
// queries it also lends the sink a judge, backed by the status object, that tells when a reply is
// complete.
const wchar_t kIpPortPrefix[] = L"IP_";
const wchar_t kStatusObjectKey[] = L"CONFIG_ZPL:CommunicationInterface";

// The status object as the judge of query replies.
class StatusObjectJudge : public ReplyJudge {
public:
    // Keeps only a reference, so the status object must outlive the judge.
    explicit StatusObjectJudge(CommunicationLayer::CommunicationInterface& status)
        : m_status(status) {}
    // The bytes of the previous reply must go first, or Judge would append the new reply to them.
    void BeforeRequest(const std::string& request) override {
        m_reply.Bytes.clear();
        m_status.OnPreQuery(CommunicationLayer::QueryCommand{OString::FromLatin1(request)});
    }
    Verdict Judge(const std::string& reply) override {
        // The reply only grows while it is read: take the new bytes, not a copy of it all.
        if (reply.size() >= m_reply.Bytes.size())
            m_reply.Bytes.append(reply, m_reply.Bytes.size(), std::string::npos);
        else
            m_reply.Bytes = reply;
        switch (m_status.IsResponseComplete(m_reply)) {
        case CommunicationLayer::ResponseComplete:
            return Complete;
        case CommunicationLayer::ResponseIncomplete:
            return Incomplete;
        default:
            return Undecided;
        }
    }

private:
    CommunicationLayer::CommunicationInterface& m_status;
    CommunicationLayer::QueryResponse m_reply;  // the reply judged so far
};
const int kMaxPort = 65535;

// A decimal number of at most maxDigits digits within [0, maxValue]; false otherwise.
bool ParseNumber(const OString& text, int maxDigits, int maxValue) {
    // The digit limit is tested before the conversion, so ToInt never sees a number too long for
    // an int.
    if (text.IsEmpty() || text.GetLength() > maxDigits)
        return false;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return text.ToInt() <= maxValue;
}
}  // namespace

// Accepts four decimal numbers of 0 to 255 with an optional port of 1 to 65535, after an optional
// "IP_" prefix in any case. The address is written only on success, and it keeps the port but not
// the prefix.
bool SpoolerInterface_UI::PortAddress(const OString& portName, OString& address) {
    OString text = portName.Trimmed();
    if (text.Left(3).EqualsNoCase(kIpPortPrefix))
        text = text.Mid(3);
    OString host = text;
    int colon = text.Find(L':');
    if (colon >= 0) {
        host = text.Left(colon);
        OString port = text.Mid(colon + 1);
        if (!ParseNumber(port, 5, kMaxPort) || port.ToInt() == 0)
            return false;
    }
    OStringArray parts;
    host.Split(L".", parts);
    // The dot tests refuse leading, trailing and doubled dots without depending on how Split
    // treats empty pieces.
    if (parts.GetCount() != 4 || host.Find(L"..") >= 0 || host.StartsWith(L".") ||
        host.EndsWith(L"."))
        return false;
    for (const OString& part : parts)
        if (!ParseNumber(part, 3, 255))
            return false;
    address = text;
    return true;
}

SpoolerInterface_UI::SpoolerInterface_UI(prtui* owner) : m_owner(owner) {}
SpoolerInterface_UI::~SpoolerInterface_UI() = default;

// Returns null when there is no owner, no registered status object, or one that fails to
// initialise. Nothing is remembered about a failure, so the next query tries again.
ReplyJudge* SpoolerInterface_UI::Judge() {
    if (!m_judge && m_owner && DriverFactory::IsRegistered(kStatusObjectKey)) {
        m_statusObject.reset(
            DriverFactory::CreateAs<CommunicationLayer::CommunicationInterface>(kStatusObjectKey));
        if (m_statusObject && !m_statusObject->Initialize(m_owner->GetPrinterInfo()))
            m_statusObject.reset();
        if (m_statusObject)
            m_judge.reset(new StatusObjectJudge(*m_statusObject));
    }
    return m_judge.get();
}

// The caller owns the returned sink. The Windows spooler also serves when no TCP sink could be
// made from the address.
SpoolerInterface* SpoolerInterface_UI::ForPort(const OString& printerName,
                                               const OString& portName) {
    OString address;
    SpoolerInterface* sink = nullptr;
    if (PortAddress(portName, address))
        sink = TcpSpooler::FromAddress(address);
    return sink ? sink : new WindowsSpooler(printerName);
}

// The owner's sink is asked for on every call and wins even after a port sink has been made.
// Without an owner no sink is created and the result can be null, which the callers test.
SpoolerInterface* SpoolerInterface_UI::Sink() const {
    if (m_owner && m_owner->GetPortSink())
        return m_owner->GetPortSink();
    if (!m_portSink && m_owner)
        m_portSink.reset(
            ForPort(m_owner->GetPrinterInfo().PrinterName, m_owner->GetPrinterInfo().PortName));
    return m_portSink.get();
}

void SpoolerInterface_UI::TakeReason(SpoolerInterface* sink) {
    m_lastError = !sink                            ? OString(L"the printer has no port")
                  : sink->GetErrorText().IsEmpty() ? OString(L"the port gave no reason")
                                                   : sink->GetErrorText();
}

// Counts a job once however many of its calls fail: a failed WriteData followed by a failed
// EndDocument adds 1, while the reason is that of the later call.
void SpoolerInterface_UI::JobFailed(SpoolerInterface* sink) {
    TakeReason(sink);
    if (!m_jobCounted)
        ++m_failedJobs;
    m_jobCounted = true;
}

bool SpoolerInterface_UI::StartDocument(const OString& jobName) {
    SpoolerInterface* sink = Sink();
    m_jobName = jobName;
    // Reset before the sink is called, so that a failing start is counted against the new job.
    m_jobCounted = false;
    m_note.Empty();
    const bool ok = sink && sink->StartDocument(jobName);
    if (!ok)
        JobFailed(sink);
    return ok;
}
bool SpoolerInterface_UI::WriteData(const void* data, size_t length) {
    SpoolerInterface* sink = Sink();
    const bool ok = sink && sink->WriteData(data, length);
    if (!ok)
        JobFailed(sink);
    return ok;
}
bool SpoolerInterface_UI::EndDocument() {
    SpoolerInterface* sink = Sink();
    const bool ok = sink && sink->EndDocument();
    if (!ok)
        JobFailed(sink);
    m_note = ok ? sink->GetNoteText() : OString();
    return ok;
}
void SpoolerInterface_UI::SetJobBytes(uint64_t bytes) {
    if (SpoolerInterface* sink = Sink())
        sink->SetJobBytes(bytes);
}
void SpoolerInterface_UI::AbortDocument() {
    if (SpoolerInterface* sink = Sink())
        sink->AbortDocument();
}
// The return value and answered are separate: the call can return true although the reply never
// came whole. The lock keeps exchanges from different threads apart, and being recursive it lets
// the same thread enter again.
bool SpoolerInterface_UI::Transact(const std::string& request, const std::string& endText,
                                   bool readReply, uint32_t timeoutMs, std::string& reply,
                                   bool& answered) {
    std::lock_guard<std::recursive_mutex> hold(m_exchangeLock);
    SpoolerInterface* sink = Sink();
    if (!sink) {
        reply.clear();
        answered = false;
        m_replyEnd = ReplyEnd::None;
        TakeReason(sink);
        ++m_failedQueries;
        return false;
    }
    // The judge and the cancel event are lent for this exchange only: the sink may outlive
    // this object.
    sink->SetReplyJudge(Judge());
    sink->SetCancelEvent(m_cancelEvent);
    bool ok = sink->Transact(request, endText, readReply, timeoutMs, reply, answered);
    sink->SetCancelEvent(nullptr);
    sink->SetReplyJudge(nullptr);
    m_lastError = sink->GetErrorText();
    m_note = ok ? sink->GetNoteText() : OString();
    m_replyEnd = sink->GetReplyEnd();
    // A reply that never came whole is a query that failed too, for whoever asked.
    if (!ok || (readReply && !answered)) {
        // Runs after the plain copy of the error text above, so a failure with an empty text still
        // gets a readable reason.
        TakeReason(sink);
        ++m_failedQueries;
    }
    return ok;
}
// Asking can create the port sink, since Sink builds it on first use.
bool SpoolerInterface_UI::CanTransact() const {
    SpoolerInterface* sink = Sink();
    return sink && sink->CanTransact();
}
