// ConfigHostJobs: every call passed on to the port, jobs noted on the way.
#include "ConfigHostJobs.h"

namespace confighost {

JobRecorder::JobRecorder(SpoolerInterface* port) : m_port(port) {}

bool JobRecorder::StartDocument(const OString& jobName) {
    const bool started = m_port->StartDocument(jobName);
    m_lastError = m_port->GetErrorText();
    std::lock_guard<std::mutex> hold(m_mutex);
    m_current = SentJob{jobName.str(), 0, false, std::wstring()};
    m_open = true;
    if (!started)
        Finish(false, m_lastError.str());
    return started;
}

bool JobRecorder::WriteData(const void* data, size_t length) {
    const bool written = m_port->WriteData(data, length);
    m_lastError = m_port->GetErrorText();
    std::lock_guard<std::mutex> hold(m_mutex);
    if (written)
        m_current.Bytes += length;
    else
        Finish(false, m_lastError.str());
    return written;
}

bool JobRecorder::EndDocument() {
    const bool ended = m_port->EndDocument();
    m_lastError = m_port->GetErrorText();
    std::lock_guard<std::mutex> hold(m_mutex);
    Finish(ended, m_lastError.str());
    return ended;
}

void JobRecorder::AbortDocument() {
    m_port->AbortDocument();
    std::lock_guard<std::mutex> hold(m_mutex);
    Finish(false, L"abandoned");
}

bool JobRecorder::Transact(const std::string& request, const std::string& endText, bool readReply,
                           uint32_t timeoutMs, std::string& reply, bool& answered) {
    // The judge and the cancel event were lent to this sink for the exchange.
    m_port->SetReplyJudge(m_judge);
    m_port->SetCancelEvent(m_cancelEvent);
    const bool done = m_port->Transact(request, endText, readReply, timeoutMs, reply, answered);
    m_lastError = m_port->GetErrorText();
    return done;
}

bool JobRecorder::CanTransact() const {
    return m_port->CanTransact();
}

std::vector<SentJob> JobRecorder::TakeJobs() {
    std::lock_guard<std::mutex> hold(m_mutex);
    std::vector<SentJob> jobs;
    jobs.swap(m_done);
    return jobs;
}

// Under m_mutex. A job ends once: its first failure, or its end.
void JobRecorder::Finish(bool sent, const std::wstring& failure) {
    if (!m_open)
        return;
    m_current.Sent = sent;
    m_current.Failure = sent ? std::wstring() : failure.empty() ? L"the port refused it" : failure;
    m_done.push_back(m_current);
    m_open = false;
}

}  // namespace confighost
