// CModelQueries: the model queries of one search, all at once with at most kMaxRunning at a
// time, each on a port id of its own, so that a search of many printers costs about one
// query. Results come back in the order of the addresses, whatever order the queries end in.
//
// Threads: the searching thread constructs, runs Run and waits in it; up to kMaxRunning
// XThreads each take the next address and query it. m_lock guards m_next, m_done and the
// results; m_ended is signalled as each query ends, and the searching thread (only) calls
// the progress callback, so the callback may drive the dialog's windows.
#pragma once

#include "CPrinterQuery.h"
#include "XStringW.h"
#include "XStringWList.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class CModelQueries {
public:
    static const int kMaxRunning = 16;

    // done of total queries have ended.
    typedef std::function<void(int done, int total)> Progress;

    CModelQueries(const XStringWList& models, int tcpPort);

    // One reply per address, same index; returns when every query has ended.
    std::vector<CPrinterQuery::ModelReply> Run(const std::vector<IPv4Address>& addresses,
                                               const Progress& progress);

private:
    static unsigned int Worker(void* context);
    void QueryNext();

    const XStringWList& m_models;
    const int m_tcpPort;
    const std::vector<IPv4Address>* m_pAddresses;  // set by Run before the workers start
    std::mutex m_lock;
    std::condition_variable m_ended;
    size_t m_next;                                     // under m_lock
    size_t m_done;                                     // under m_lock
    std::vector<CPrinterQuery::ModelReply> m_replies;  // under m_lock
};
