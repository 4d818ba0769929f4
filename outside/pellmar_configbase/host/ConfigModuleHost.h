// ConfigModuleHost: loads a configuration module by its file name as the framework does
// (the loader's search, the host's own folder first) and resolves each of its exports by
// name and by ordinal, keeping the typed entry points the framework calls. A test host of
// the framework: nothing here knows the module's own code.
#pragma once
#include "ConfigModuleExports.h"

#include <windows.h>

#include <string>
#include <vector>

class ConfigModuleHost {
public:
    explicit ConfigModuleHost(const wchar_t* moduleName = L"Pellmar_ConfigModule_ZPL.dll");
    ~ConfigModuleHost();
    ConfigModuleHost(const ConfigModuleHost&) = delete;
    ConfigModuleHost& operator=(const ConfigModuleHost&) = delete;

    HMODULE Module() const { return m_module; }
    // One line per export whose name or ordinal does not resolve, or whose two addresses
    // differ; empty when the module has all 32 alike.
    const std::vector<std::string>& Mismatches() const { return m_mismatches; }

    ConfigModuleExports::GetDriverConfigDependenciesFn GetDriverConfigDependencies = nullptr;
    ConfigModuleExports::CreatePrinterUiDataFn CreatePrinterUiData = nullptr;
    ConfigModuleExports::DestroyPrinterUiDataFn DestroyPrinterUiData = nullptr;
    ConfigModuleExports::CreatePrinterModelFn CreatePrinterModel = nullptr;
    ConfigModuleExports::DestroyPrinterModelFn DestroyPrinterModel = nullptr;
    ConfigModuleExports::CreatePrinterModelContextFn CreatePrinterModelContext = nullptr;
    ConfigModuleExports::DestroyContextFn DestroyPrinterModelContext = nullptr;
    ConfigModuleExports::GetFeaturesFn GetSupportedPrinterFeatures = nullptr;
    ConfigModuleExports::PrintTicketRequestFn ExecutePrinterModelPrintTicketRequest = nullptr;
    ConfigModuleExports::ComputeTextSizeFn ComputeTextSize = nullptr;
    ConfigModuleExports::ComputeTextSizeDPIFn ComputeTextSizeDPI = nullptr;
    ConfigModuleExports::CreatePrinterInstanceContextFn CreatePrinterInstanceContext = nullptr;
    ConfigModuleExports::DestroyContextFn DestroyPrinterInstanceContext = nullptr;
    ConfigModuleExports::GetFeaturesFn GetSupportedPrinterInstanceFeatures = nullptr;
    ConfigModuleExports::GetPrinterStatusFn GetPrinterStatus = nullptr;
    ConfigModuleExports::ExecuteCommandScriptFn ExecuteCommandScript = nullptr;
    ConfigModuleExports::PrintTicketRequestFn ExecutePrinterInstancePrintTicketRequest = nullptr;
    ConfigModuleExports::MonitorInterfaceFn MonitorInterface = nullptr;
    ConfigModuleExports::InitializeProtocolInterfaceFn InitializeProtocolInterface = nullptr;
    ConfigModuleExports::DalOpenFn DAL_Printer_Open = nullptr;
    ConfigModuleExports::DalUiFn DAL_Printer_Close = nullptr;
    ConfigModuleExports::DalUiFn DAL_Settings_Load = nullptr;
    ConfigModuleExports::DalUiFn DAL_Settings_Save = nullptr;
    ConfigModuleExports::DalSettingsFileFn DAL_Settings_Export = nullptr;
    ConfigModuleExports::DalSettingsFileFn DAL_Settings_Import = nullptr;
    ConfigModuleExports::DalSettingsResetFn DAL_Settings_Reset = nullptr;
    ConfigModuleExports::DalActionFn DAL_Printer_Action = nullptr;
    ConfigModuleExports::DalActionUIFn DAL_Printer_ActionUI = nullptr;
    ConfigModuleExports::DalActionFlagFn DAL_Printer_ActionFlag = nullptr;
    ConfigModuleExports::DalSendFileFn DAL_Printer_SendFile = nullptr;
    ConfigModuleExports::DalProxyFn DAL_ProxyW = nullptr;

private:
    template <class Function>
    void Take(Function& entry, const char* name);

    HMODULE m_module = nullptr;
    std::vector<std::string> m_mismatches;
};
