// Base of a driver's protocol object: the framework's port monitor creates the driver's
// subclass by factory key, initialises it for one printer (which builds the printer's
// model, owned here) and hands print data and driver commands to it. Port access and clock
// come from PortUser. Used by the monitor's thread only.
#pragma once
#include "MonitorEntryPoints.h"
#include "PortAccess.h"
#include "pellmar_configbase_api.h"

#include "PrinterModel.h"

namespace CommunicationLayer {

class PELLMAR_CONFIGBASE_API ProtocolInterface : public PortUser {
public:
    // Fills the port monitor's entry points (MonitorEntryPoints.h).
    static bool InitializeProtocolInterface(uint32_t version, PROTOCOL_INTERFACE* entryPoints);

    ProtocolInterface();
    ProtocolInterface(const ProtocolInterface&) = delete;
    ProtocolInterface& operator=(const ProtocolInterface&) = delete;

    // Builds the printer's model (configuration module); false when there is none.
    virtual bool Initialize(const PrinterInfo& info);
    virtual ~ProtocolInterface();
    // All bytes to the port or false; written: what the port took.
    virtual bool SendData(const void* data, uint32_t length, uint32_t& written);
    virtual bool SmartCardEncode();
    // Bytes placed in output (at most size).
    virtual uint32_t SendDriverCommand(const OString& command, const void* input, uint32_t size,
                                       void* output);
    virtual void OnStartJob();
    virtual void OnEndJob();
    virtual void OnLastJob();
    virtual void OnStartPage();
    virtual void OnEndPage();
    virtual void OnPreQuery();
    virtual void OnQueryCommandSent();
    virtual void OnPostQuery();
    virtual void OnPreStatus();
    virtual bool OnPostStatus();
    virtual bool ProtocolSend();

    PrinterModel* GetModel() const { return m_model; }

    using PortUser::AbandonReply;
    using PortUser::CheckState;
    using PortUser::IsPortParallel;
    using PortUser::Read;
    using PortUser::ReadBytes;
    using PortUser::Write;

private:
    PrinterModel* m_model = nullptr;
};

}  // namespace CommunicationLayer
