// The model queries of one search at once; see CModelQueries.h for the threads.
#include "CModelQueries.h"

#include <algorithm>
#include <memory>

#include "XThread.h"

namespace {

const wchar_t kWorkerName[] = L"m_ModelQueryThread";
const DWORD kWorkerIntervalMs = 10;

}  // namespace

CModelQueries::CModelQueries(const XStringWList& models, int tcpPort)
    : m_models(models), m_tcpPort(tcpPort), m_pAddresses(nullptr), m_next(0), m_done(0) {}

std::vector<CPrinterQuery::ModelReply> CModelQueries::Run(const std::vector<IPv4Address>& addresses,
                                                          const Progress& progress) {
    m_pAddresses = &addresses;
    m_next = 0;
    m_done = 0;
    m_replies.assign(addresses.size(), CPrinterQuery::ModelReply());
    const size_t total = addresses.size();
    const size_t running = std::min(total, static_cast<size_t>(kMaxRunning));
    std::unique_ptr<XThread[]> workers(new XThread[running]);
    size_t started = 0;
    for (size_t i = 0; i < running; ++i) {
        workers[i].SetName(XStringW(kWorkerName));
        workers[i].SetRoutine(&CModelQueries::Worker);
        workers[i].SetContext(this);
        workers[i].SetInterval(kWorkerIntervalMs);
        started += workers[i].Start() != nullptr;
    }
    // Without a single worker the queries run here, one after another.
    if (started == 0)
        QueryNext();
    size_t reported = 0;
    while (reported < total) {
        size_t done;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_ended.wait(lock, [&] { return m_done > reported; });
            done = m_done;
        }
        reported = done;
        if (progress)
            progress(static_cast<int>(done), static_cast<int>(total));
    }
    for (size_t i = 0; i < running; ++i)
        workers[i].Join();
    std::lock_guard<std::mutex> lock(m_lock);
    return m_replies;
}

unsigned int CModelQueries::Worker(void* context) {
    static_cast<CModelQueries*>(context)->QueryNext();
    return 0;
}

void CModelQueries::QueryNext() {
    for (;;) {
        size_t i;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_next >= m_pAddresses->size())
                return;
            i = m_next++;
        }
        CPrinterQuery::ModelReply reply =
            CPrinterQuery::QueryModel(m_models, (*m_pAddresses)[i], m_tcpPort);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_replies[i] = reply;
            ++m_done;
        }
        m_ended.notify_one();
    }
}
