// ConfigModuleHost: loading and resolving.
#include "ConfigModuleHost.h"

// A failed load does not throw from here: each problem becomes a line of text in m_mismatches, so
// construction finishes and the caller has to look there before calling through any entry.
ConfigModuleHost::ConfigModuleHost(const wchar_t* moduleName) : m_module(LoadLibraryW(moduleName)) {
    if (!m_module) {
        m_mismatches.push_back("the module does not load (error " + std::to_string(GetLastError()) +
                               ")");
        // Leaves after a single message, since with a null handle every lookup below would only
        // add noise; no entry has been through Take at this point.
        return;
    }
    for (const ConfigModuleExports::Export& e : ConfigModuleExports::kExports) {
        const FARPROC byName = GetProcAddress(m_module, e.Name);
        // MAKEINTRESOURCEA puts the ordinal in the low word of the name pointer, which makes
        // GetProcAddress search by number instead of by string.
        const FARPROC byOrdinal = GetProcAddress(m_module, MAKEINTRESOURCEA(e.Ordinal));
        // One test covers three cases: name absent, ordinal absent (null differs from a found
        // byName), and both present but leading to different addresses.
        if (!byName || byName != byOrdinal)
            m_mismatches.push_back(std::string(e.Name) + " at " + std::to_string(e.Ordinal));
    }
    // A failed Take does not stop the ones after it, so one run reports every name that fails to
    // resolve.
    Take(GetDriverConfigDependencies, "GetDriverConfigDependencies");
    Take(CreatePrinterUiData, "CreatePrinterUiData");
    Take(DestroyPrinterUiData, "DestroyPrinterUiData");
    Take(CreatePrinterModel, "CreatePrinterModel");
    Take(DestroyPrinterModel, "DestroyPrinterModel");
    Take(CreatePrinterModelContext, "CreatePrinterModelContext");
    Take(DestroyPrinterModelContext, "DestroyPrinterModelContext");
    Take(GetSupportedPrinterFeatures, "GetSupportedPrinterFeatures");
    Take(ExecutePrinterModelPrintTicketRequest, "ExecutePrinterModelPrintTicketRequest");
    Take(ComputeTextSize, "ComputeTextSize");
    Take(ComputeTextSizeDPI, "ComputeTextSizeDPI");
    Take(CreatePrinterInstanceContext, "CreatePrinterInstanceContext");
    Take(DestroyPrinterInstanceContext, "DestroyPrinterInstanceContext");
    Take(GetSupportedPrinterInstanceFeatures, "GetSupportedPrinterInstanceFeatures");
    Take(GetPrinterStatus, "GetPrinterStatus");
    Take(ExecuteCommandScript, "ExecuteCommandScript");
    Take(ExecutePrinterInstancePrintTicketRequest, "ExecutePrinterInstancePrintTicketRequest");
    Take(MonitorInterface, "MonitorInterface");
    Take(InitializeProtocolInterface, "InitializeProtocolInterface");
    Take(DAL_Printer_Open, "DAL_Printer_Open");
    Take(DAL_Printer_Close, "DAL_Printer_Close");
    Take(DAL_Settings_Load, "DAL_Settings_Load");
    Take(DAL_Settings_Save, "DAL_Settings_Save");
    Take(DAL_Settings_Export, "DAL_Settings_Export");
    Take(DAL_Settings_Import, "DAL_Settings_Import");
    Take(DAL_Settings_Reset, "DAL_Settings_Reset");
    Take(DAL_Printer_Action, "DAL_Printer_Action");
    Take(DAL_Printer_ActionUI, "DAL_Printer_ActionUI");
    Take(DAL_Printer_ActionFlag, "DAL_Printer_ActionFlag");
    Take(DAL_Printer_SendFile, "DAL_Printer_SendFile");
    Take(DAL_ProxyW, "DAL_ProxyW");
}

ConfigModuleHost::~ConfigModuleHost() {
    // Entries taken from the module must not be called after this, because FreeLibrary may unmap
    // the code they point to.
    if (m_module)
        FreeLibrary(m_module);
}

// Function is deduced from the entry passed in, so the type that entry is declared with decides
// the signature used for the call; nothing here compares it with the export's real one.
template <class Function>
void ConfigModuleHost::Take(Function& entry, const char* name) {
    entry = ConfigModuleExports::Resolve<Function>(m_module, name);
    if (!entry)
        m_mismatches.push_back(std::string(name) + " does not resolve");
}
