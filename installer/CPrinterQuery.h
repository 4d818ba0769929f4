// CPrinterQuery: the model query that tells a supported label printer from the other hosts
// that answer the discovery, and the list of supported models it matches against.
// Threads: each call opens, uses and closes its own port on the calling thread; calls of
// several threads run at once (CModelQueries).
#pragma once

#include "IPv4Address.h"
#include "XStringW.h"
#include "XStringWList.h"

class CPrinterQuery {
public:
    // The printer's raw TCP port: the model query's, and the Standard TCP/IP port's.
    static const int kDefaultTcpPort = 9100;
    static const int kReadLength = 100;
    static const int kReadTimeoutMs = 1500;

    // The supported models, in list order.
    static const wchar_t* const kSupportedModels[];
    static const int kSupportedModelCount;

    // The first model of models that text contains, else empty.
    static XStringW MatchSupportedModel(const XStringWList& models, const XStringW& text);

    struct ModelReply {
        XStringW model;  // the supported model's own name, else empty
        XStringW text;   // with a model: "QZ " and the reply's bytes as they came
    };
    // The three queries, without a trace line.
    static ModelReply QueryModel(const XStringWList& models, const IPv4Address& address,
                                 int tcpPort = kDefaultTcpPort);
    // The trace line of a supported printer's reply ("QZ printer : "), its text escaped.
    static void TraceReply(const ModelReply& reply);

    // Asks address for its model and traces the reply. The result is the supported model's
    // own name from models (never the reply's bytes, which could carry anything into a
    // command line), else empty. tcpPort other than 9100 is for tests. The port is closed
    // on every path that opened it.
    static XStringW GetModelName(const XStringWList& models, const IPv4Address& address,
                                 int tcpPort = kDefaultTcpPort);
};
