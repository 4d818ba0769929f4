// The communication bases: binding to a printer and the base bodies of their virtual
// operations (out of line, so that their virtual tables live once, in this library).
#include "CommunicationLayer/CommunicationInterface.h"
#include "CommunicationLayer/ProtocolInterface.h"

namespace CommunicationLayer {

ProtocolInterface::ProtocolInterface() = default;
ProtocolInterface::~ProtocolInterface() {
    PrinterModel::Destroy(&m_model);
}
bool ProtocolInterface::Initialize(const PrinterInfo& info) {
    PrinterModel::Destroy(&m_model);
    m_model = PrinterModel::Create(&info, PrinterModel::ModuleConfig);
    return m_model != nullptr;
}
bool ProtocolInterface::SendData(const void* data, uint32_t length, uint32_t& written) {
    written = 0;
    if (length == 0)
        return true;
    int32_t n = Write(data, length);
    if (n > 0)
        written = static_cast<uint32_t>(n);
    return written == length;
}
bool ProtocolInterface::SmartCardEncode() {
    return false;
}
uint32_t ProtocolInterface::SendDriverCommand(const OString&, const void*, uint32_t, void*) {
    return 0;
}
void ProtocolInterface::OnStartJob() {}
void ProtocolInterface::OnEndJob() {}
void ProtocolInterface::OnLastJob() {}
void ProtocolInterface::OnStartPage() {}
void ProtocolInterface::OnEndPage() {}
void ProtocolInterface::OnPreQuery() {}
void ProtocolInterface::OnQueryCommandSent() {}
void ProtocolInterface::OnPostQuery() {}
void ProtocolInterface::OnPreStatus() {}
bool ProtocolInterface::OnPostStatus() {
    return true;
}
bool ProtocolInterface::ProtocolSend() {
    return false;
}

CommunicationInterface::CommunicationInterface() = default;
CommunicationInterface::~CommunicationInterface() {
    PrinterModel::Destroy(&m_model);
}
bool CommunicationInterface::Initialize(const PrinterInfo& info) {
    PrinterModel::Destroy(&m_model);
    m_info = info;
    m_model = PrinterModel::Create(&info, PrinterModel::ModuleConfig);
    return m_model != nullptr;
}
uint32_t CommunicationInterface::GetStatusCapabilities() {
    return 0;
}
uint32_t CommunicationInterface::GetTCPStatusPortNumber() {
    return 0;
}
void CommunicationInterface::GetStatusQuery(QueryCommand& command) {
    command.Command.Empty();
}
uint32_t CommunicationInterface::ParseStatusResponse(const QueryResponse&, StatusResponse&) {
    return 0;
}
int32_t CommunicationInterface::IsResponseComplete(const QueryResponse&) {
    return ResponseUndecided;
}
bool CommunicationInterface::GetParallelPortStatus(StatusResponse&) {
    return false;
}
bool CommunicationInterface::SmartCardEncode() {
    return false;
}
uint32_t CommunicationInterface::SendDriverCommand(const OString&, const void*, uint32_t, void*) {
    return 0;
}
void CommunicationInterface::OnStartJob() {}
void CommunicationInterface::OnEndJob() {}
void CommunicationInterface::OnLastJob() {}
void CommunicationInterface::OnStartPage() {}
void CommunicationInterface::OnEndPage() {}
void CommunicationInterface::OnPreStatus() {}
void CommunicationInterface::OnPostStatus() {}
void CommunicationInterface::OnPreQuery(const QueryCommand&) {}
void CommunicationInterface::OnQueryCommandSent() {}
void CommunicationInterface::OnPostQuery() {}
void CommunicationInterface::OnReadTimeout() {}

}  // namespace CommunicationLayer
