// prtui: binding to a printer and the base bodies of the virtual operations.
#include "prtui.h"

#include "FileSystem.h"
#include "FrameworkDialogs.h"
#include "FrameworkStrings.h"
#include "PrinterActions.h"
#include "SpoolerInterface_UI.h"
#include "prtpage.h"

#include <atomic>

namespace {
std::atomic<long> s_liveObjects{0};
}

prtui::prtui() : m_controlFactory(this) {
    ++s_liveObjects;
}

long prtui::LiveCount() {
    return s_liveObjects;
}

prtui::~prtui() {
    --s_liveObjects;
    ReleasePrinter();
    delete m_configFunctions;
    delete m_fileSystem;
    delete m_spoolerInterface;
}

void prtui::ReleasePrinter() {
    if (m_config && m_configFunctions && m_configFunctions->Free)
        m_configFunctions->Free(m_config);
    m_config = nullptr;
    PrinterModel::Destroy(&m_model);
}

bool prtui::init(const PrinterInfo* info, const DEVMODEW* /*devmode*/, uint32_t /*flags*/,
                 int32_t configurationType) {
    ReleasePrinter();
    m_configurationType = configurationType;
    m_controlFactory.SetConfigurationType(configurationType);
    if (!info) {
        m_uiLog.LogErrorEvent(L"prtui::init: no printer");
        return false;
    }
    m_printerInfo = *info;
    m_model = PrinterModel::Create(info, PrinterModel::ModuleConfig);
    if (!m_model) {
        m_uiLog.LogErrorEvent(L"prtui::init: no model \"" + info->ModelName + L"\"");
        return false;
    }
    m_registry = m_model->GetRegistry();
    m_rfidSettings = RFIDSettings();
    m_rfidSettings.Load(m_registry);  // nothing stored: the defaults
    InitConfigFunctions();
    if (m_configFunctions && m_configFunctions->Create)
        m_config = m_configFunctions->Create(m_model, nullptr);
    return true;
}

bool prtui::AddPage(const OString& templateName, DLGPROC procedure) {
    if (templateName.IsEmpty() || !procedure)
        return false;
    m_pages.push_back(PageEntry{templateName, procedure});
    return true;
}

bool prtui::IsPortReadable() const {
    if (m_portSink)
        return m_portSink->CanTransact();
    OString address;
    return SpoolerInterface_UI::PortAddress(m_printerInfo.PortName, address);
}

bool prtui::ValidatePortReadable(prtpage* page, const OString& reason) {
    if (IsPortReadable())
        return true;
    OString text = reason.IsEmpty() ? OString(L"The printer's port \"") + m_printerInfo.PortName +
                                          L"\" cannot be read."
                                    : reason;
    m_uiLog.LogErrorEvent(text);
    if (page)
        page->ShowMessageBox(text, GetString(IDS_QUERY_PRINTER_INFORMATION), MB_ICONERROR);
    return false;
}

void prtui::SetUserData(const OString& name, uintptr_t value) {
    m_userData[name.str()] = value;
}

bool prtui::GetUserData(const OString& name, uintptr_t& value) const {
    auto it = m_userData.find(name.str());
    if (it == m_userData.end())
        return false;
    value = it->second;
    return true;
}

bool prtui::RemoveUserData(const OString& name) {
    return m_userData.erase(name.str()) > 0;
}

// --- base bodies ----------------------------------------------------------------------

bool prtui::IsDirectThermalOnly() const {
    return false;
}
bool prtui::SendHeatRateAdjustment(const HeatRateAdjustment& /*record*/) {
    return false;
}
void prtui::InitEx() {
    if (!m_spoolerInterface)
        m_spoolerInterface = new SpoolerInterface_UI(this);
    m_initExDone = 1;
}
bool prtui::RunTicketCommand_Derived(const OString& /*command*/) {
    return false;
}
bool prtui::SendMediaFeedConfiguration() {
    return false;
}
bool prtui::LoadOnlineConfiguration() {
    return false;
}
void prtui::OnConfigurationChanged(uint32_t /*what*/) {}
bool prtui::RunPrintTicketMetadataQuery(const OString& /*query*/, OString& result) {
    result.Empty();
    return false;
}
bool prtui::IsPrintTicketStockAllowed(const OString& /*stock*/) const {
    return true;
}
uint32_t prtui::AddPages(uint32_t /*flags*/, uint32_t /*reserved*/) {
    return 0;
}
FileSystem* prtui::GetNativeFileSystem() {
    return nullptr;
}
FileSystem* prtui::GetPrinterFileSystem() {
    return m_fileSystem;
}
int32_t prtui::GetRealCacheLocationID(int32_t location) const {
    return location;
}
void prtui::GetMemoryLocations(MemoryLocations& /*record*/) {}
bool prtui::DeviceDitherSetup(DitherCapabilities& caps) {
    if (!m_model)
        return false;
    m_model->GetDitherCapabilities(caps);
    return true;
}
bool prtui::ValidateLocationForCaching(int32_t /*location*/) const {
    return true;
}
bool prtui::ValidateLocationForTemporaryStorage(int32_t /*location*/) const {
    return true;
}
void prtui::InitializePrinterInstance() {}
void prtui::OnFontDownloadEvent(uint32_t /*event*/) {}
void prtui::FontDownload_GetSettings(FontDownloadSettings& /*settings*/) {}
bool prtui::FontDownload_ValidateName(FontDownloadValidateParameters& /*parameters*/) {
    return false;
}
uint32_t prtui::FontDownload_GetNextID() {
    return 0;
}
void prtui::FontDownload_GetLocations(FontDownloadSettings& /*settings*/) {}
bool prtui::FontDownload_ValidateParameters(FontDownloadValidateParameters& /*parameters*/) {
    return false;
}
bool prtui::RefreshDownloadedFonts(prtpage* /*page*/) {
    return false;
}
bool prtui::CanRefreshDownloadedFonts() const {
    return false;
}
// The framework's own actions, for a driver that hands one back: the printer tools.
void prtui::PrinterAction(prtpage* page, uint32_t action) {
    if (action == PA_ACTION_1025 && page) {
        page->DialogModal(ppPrinterTools::kTemplate, &ppPrinterTools::WinProc);
        return;
    }
    m_uiLog.LogErrorEvent(OString::Format(L"printer action %u is not offered", action));
}
uint32_t prtui::PrinterActionSupported(prtpage* /*page*/, uint32_t /*action*/) {
    return 0;
}
OString prtui::PrinterActionName(uint32_t action) {
    OString name = GetString(IDS_ACTION_NAME_BASE + action);
    return name.IsEmpty() ? OString::Format(L"Printer action %u", action) : name;
}
uint32_t prtui::GetCardRibbonNameId(const OString& /*ribbon*/) const {
    return 0;
}
bool prtui::CanBrowsePrinterFiles() const {
    return false;
}
bool prtui::ValidatePrinterResolutions(std::vector<int32_t>& /*resolutions*/) {
    return true;
}
void prtui::OnStockSelectionChanged(const OString& /*stock*/) {}
void prtui::OnSendFileToPrinterBegin(const OString& /*path*/) {}
void prtui::OnSendFileToPrinterEnd(const OString& /*path*/, bool /*sent*/) {}
void prtui::InitConfigFunctions() {}
void prtui::RegisterPropertyControls(uint32_t /*mode*/) {}
