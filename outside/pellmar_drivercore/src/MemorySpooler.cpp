// MemorySpooler: jobs kept in memory, canned replies for queries (tests).
#include "SpoolerInterface.h"

bool MemorySpooler::StartDocument(const OString& jobName) {
    m_jobs.push_back(Job{jobName, std::string(), false});
    m_open = true;
    return true;
}

bool MemorySpooler::WriteData(const void* data, size_t length) {
    if (!m_open || m_failWrites) {
        m_lastError = L"write refused";
        return false;
    }
    m_jobs.back().Bytes.append(static_cast<const char*>(data), length);
    return true;
}

bool MemorySpooler::EndDocument() {
    if (!m_open)
        return false;
    m_jobs.back().Finished = true;
    m_open = false;
    return true;
}

void MemorySpooler::AbortDocument() {
    m_open = false;
}

bool MemorySpooler::Transact(const std::string& request, const std::string& /*endText*/,
                             bool readReply, uint32_t /*timeoutMs*/, std::string& reply,
                             bool& answered) {
    reply.clear();
    answered = false;
    if (m_unreachable) {
        m_lastError = L"printer not reachable";
        return false;
    }
    m_requests.push_back(request);
    if (!readReply) {
        answered = true;
        return true;
    }
    auto it = m_replies.find(request);
    if (it == m_replies.end()) {
        m_lastError = L"no reply";
        return true;
    }
    reply = it->second;
    answered = true;
    return true;
}

std::string MemorySpooler::AllBytes() const {
    std::string all;
    for (const Job& j : m_jobs)
        if (j.Finished)
            all += j.Bytes;
    return all;
}
