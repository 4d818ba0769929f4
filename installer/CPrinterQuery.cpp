// The model query over the device library's TCP port: three queries, each read within
// 1500 ms; see CPrinterQuery.h.
#include <winsock2.h>

#include "CPrinterQuery.h"

#include "CPortFacade.h"
#include "CPortInterface.h"
#include "CPortListMng.h"
#include "CQVMQueue.h"
#include "XTrace.h"

namespace {

// A printer of another kind answers this one; ours stays silent.
const BYTE kQueryOtherKind[] = {0x1D, 0x49, 0x43};
// "^cp" CR LF: ours answers with two zero bytes first.
const BYTE kQueryStatus[] = {0x5E, 0x63, 0x70, 0x0D, 0x0A};
// "^PI0" CR LF: ours answers with its model, e.g. "RV100" CR LF.
const BYTE kQueryModel[] = {0x5E, 0x50, 0x49, 0x30, 0x0D, 0x0A};
const wchar_t kModelPrefix[] = L"QZ ";
const int kQueueSize = 64;

const XStringA kFunction = XTrace::FunctionName("CTrellmontDlg", "GetModelName");

// Owns the opened port id of one query: every path out closes it.
class CQueryPort {
public:
    CQueryPort() {
        m_facade.SetUsePing(true);
        m_facade.SetUseKeepAlive(true);
    }
    ~CQueryPort() {
        if (m_facade.IsOpened())
            m_facade.Close();
    }
    bool Open(const XStringW& portName) {
        if (m_facade.Open(PORTTYPE_NETWORK, portName))
            return true;
        return m_facade.Open(PORTTYPE_WIRELESS, portName);
    }
    bool Send(const BYTE* bytes, int count) {
        CQVMQueue queue;
        queue.Reset(kQueueSize);
        queue.Write(count, bytes);
        return CPortListMng::GetInstance()->Write(m_facade.GetPortId(), queue) == count;
    }
    int Receive(CQVMQueue& queue) {
        queue.Reset(kQueueSize);
        return CPortListMng::GetInstance()->Read(
            m_facade.GetPortId(), queue, CPrinterQuery::kReadLength, CPrinterQuery::kReadTimeoutMs);
    }

private:
    CPortFacade m_facade;
};

}  // namespace

const wchar_t* const CPrinterQuery::kSupportedModels[] = {L"QZ RV100", L"QZ RV103", L"QZ RV200",
                                                          L"QZ RV203", L"QZ RV300", L"QZ RV303"};
const int CPrinterQuery::kSupportedModelCount =
    sizeof(CPrinterQuery::kSupportedModels) / sizeof(CPrinterQuery::kSupportedModels[0]);

XStringW CPrinterQuery::MatchSupportedModel(const XStringWList& models, const XStringW& text) {
    const int count = models.GetCount();
    for (int i = 0; i < count; ++i) {
        XStringW model = models.GetAt(i);
        if (model.HasText() && text.Find(model.GetBuffer()) >= 0)
            return model;
    }
    return XStringW();
}

CPrinterQuery::ModelReply CPrinterQuery::QueryModel(const XStringWList& models,
                                                    const IPv4Address& address, int tcpPort) {
    ModelReply result;
    if (!address.IsValid())
        return result;
    // The port's option names the address by its text.
    XStringW portName = address.Text();
    if (tcpPort != kDefaultTcpPort)
        portName.AppendFormat(L":%d", tcpPort);

    CQueryPort port;
    if (!port.Open(portName))
        return result;

    CQVMQueue reply;
    if (!port.Send(kQueryOtherKind, sizeof(kQueryOtherKind)))
        return result;
    if (port.Receive(reply) > 0)
        return result;

    if (!port.Send(kQueryStatus, sizeof(kQueryStatus)))
        return result;
    if (port.Receive(reply) <= 0 || reply.GetCount() < 2)
        return result;
    if (reply.GetData()[0] != 0 || reply.GetData()[1] != 0)
        return result;

    if (!port.Send(kQueryModel, sizeof(kQueryModel)))
        return result;
    port.Receive(reply);
    XStringW text(kModelPrefix);
    for (int i = 0; i < reply.GetCount(); ++i) {
        wchar_t c[2] = {static_cast<wchar_t>(reply.GetData()[i]), 0};
        text += c;
    }
    // What goes on is the supported model's own name; the reply's text is only traced.
    result.model = MatchSupportedModel(models, text);
    if (result.model.HasText())
        result.text = text;
    return result;
}

void CPrinterQuery::TraceReply(const ModelReply& reply) {
    if (!reply.model.HasText())
        return;
    const XStringW shown = XTrace::OutsideText(reply.text);
    XTrace::Info(kFunction, __LINE__, L"QZ printer : %@", &shown);
}

XStringW CPrinterQuery::GetModelName(const XStringWList& models, const IPv4Address& address,
                                     int tcpPort) {
    const ModelReply reply = QueryModel(models, address, tcpPort);
    TraceReply(reply);
    return reply.model;
}
