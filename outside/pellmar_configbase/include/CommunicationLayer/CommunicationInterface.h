// Base of a driver's status-communication object: the framework's port monitor creates the
// driver's subclass by factory key, initialises it for one printer (which builds the
// printer's model, owned here), asks it for status queries and hands it the replies. The
// information queries of the UI object ask it before each request (OnPreQuery) and after
// each read (IsResponseComplete). Port access and clock come from PortUser. Used by the
// monitor's thread only.
#pragma once
#include "MonitorEntryPoints.h"
#include "PortAccess.h"
#include "QueryTypes.h"
#include "pellmar_configbase_api.h"

#include "PrinterModel.h"

namespace CommunicationLayer {

// Answers of IsResponseComplete.
enum ResponseCompleteness : int32_t {
    ResponseUndecided = 0,   // the reader's own rule (a quiet line) decides
    ResponseComplete = 1,    // the reply is whole
    ResponseIncomplete = 2,  // read on
};

class PELLMAR_CONFIGBASE_API CommunicationInterface : public PortUser {
public:
    // Fills the port monitor's entry points (MonitorEntryPoints.h).
    static bool MonitorInterface(uint32_t version, MONITOR_INTERFACE* entryPoints);

    CommunicationInterface();
    CommunicationInterface(const CommunicationInterface&) = delete;
    CommunicationInterface& operator=(const CommunicationInterface&) = delete;

    // Builds the printer's model (configuration module); false when there is none.
    virtual bool Initialize(const PrinterInfo& info);
    virtual ~CommunicationInterface();
    virtual uint32_t GetStatusCapabilities();
    virtual uint32_t GetTCPStatusPortNumber();
    virtual void GetStatusQuery(QueryCommand& command);
    // Reply bytes consumed; 0: not whole yet, read on.
    virtual uint32_t ParseStatusResponse(const QueryResponse& reply, StatusResponse& status);
    virtual int32_t IsResponseComplete(const QueryResponse& reply);
    virtual bool GetParallelPortStatus(StatusResponse& status);
    virtual bool SmartCardEncode();
    virtual uint32_t SendDriverCommand(const OString& command, const void* input, uint32_t size,
                                       void* output);
    virtual void OnStartJob();
    virtual void OnEndJob();
    virtual void OnLastJob();
    virtual void OnStartPage();
    virtual void OnEndPage();
    virtual void OnPreStatus();
    virtual void OnPostStatus();
    virtual void OnPreQuery(const QueryCommand& command);
    virtual void OnQueryCommandSent();
    virtual void OnPostQuery();
    virtual void OnReadTimeout();

    PrinterModel* GetModel() const { return m_model; }
    const PrinterInfo& GetPrinterInfo() const { return m_info; }

    using PortUser::AbandonReply;
    using PortUser::CheckState;
    using PortUser::IsPortParallel;
    using PortUser::Read;
    using PortUser::ReadBytes;
    using PortUser::Write;

private:
    PrinterInfo m_info;
    PrinterModel* m_model = nullptr;
};

}  // namespace CommunicationLayer
