// What the framework reaches in a configuration module: the 32 exports by name, their
// ordinals and their function types. The framework (and its test host) resolves each one
// with GetProcAddress; a module declares its exports with these types.
#pragma once
#include "CommunicationLayer/MonitorEntryPoints.h"
#include "DeviceAccess.h"
#include "prtui.h"

#include "PrinterModel.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace ConfigModuleExports {

// An export by name or ordinal (MAKEINTRESOURCEA) as its own function type; null when the
// module lacks it (FARPROC names no arguments; the bytes are the address).
template <class Function>
Function Resolve(HMODULE module, const char* nameOrOrdinal) {
    const FARPROC address = GetProcAddress(module, nameOrOrdinal);
    Function function = nullptr;
    static_assert(sizeof(function) == sizeof(address), "function pointers are addresses");
    std::memcpy(&function, &address, sizeof(function));
    return function;
}

using GetDriverConfigDependenciesFn = void (*)(DriverConfigCallbacks* table);
using CreatePrinterUiDataFn = prtui* (*)();
using DestroyPrinterUiDataFn = void (*)(prtui** ui);
using CreatePrinterModelFn = PrinterModel* (*)(const PrinterInfo* info);
using DestroyPrinterModelFn = void (*)(PrinterModel** model);
using CreatePrinterModelContextFn = HANDLE (*)(const wchar_t* modelName, const wchar_t* printerName,
                                               const wchar_t* portName);
using DestroyContextFn = void (*)(HANDLE context);
using GetFeaturesFn = int32_t (*)(HANDLE context, uint8_t* buffer, uint32_t size, uint32_t* needed);
using PrintTicketRequestFn = int32_t (*)(HANDLE context, uint16_t request, uint32_t* value,
                                         const wchar_t* text, wchar_t** textOut,
                                         const uint8_t* input, uint32_t inputSize, uint8_t** output,
                                         uint32_t* outputSize);
using ComputeTextSizeFn = int32_t (*)(HANDLE context, const wchar_t* text, bool bold,
                                      const wchar_t* fontFace, uint32_t heightPoints,
                                      uint32_t widthPoints, uint32_t* width, uint32_t* height);
using ComputeTextSizeDPIFn = int32_t (*)(HANDLE context, const wchar_t* text, bool bold,
                                         uint32_t resolutionX, uint32_t resolutionY,
                                         const wchar_t* fontFace, uint32_t heightPoints,
                                         uint32_t widthPoints, uint32_t* width, uint32_t* height);
using CreatePrinterInstanceContextFn = HANDLE (*)(const wchar_t* printerName);
using GetPrinterStatusFn = int32_t (*)(HANDLE context, const wchar_t* query, uint8_t** output,
                                       uint32_t* outputSize, uint32_t flags);
using ExecuteCommandScriptFn = int32_t (*)(HANDLE context, const uint8_t* script,
                                           uint32_t scriptSize, uint8_t** output,
                                           uint32_t* outputSize, uint32_t timeoutMs);
using MonitorInterfaceFn = bool (*)(uint32_t version, MONITOR_INTERFACE* entryPoints);
using InitializeProtocolInterfaceFn = bool (*)(uint32_t version, PROTOCOL_INTERFACE* entryPoints);
using DalOpenFn = prtui* (*)(void* printer);
using DalUiFn = void (*)(prtui* ui);
using DalSettingsFileFn = void (*)(prtui* ui, const wchar_t* path, SDSettingsFilter filter);
using DalSettingsResetFn = void (*)(prtui* ui, SDSettingsFilter filter);
using DalActionFn = bool (*)(prtui* ui, uint32_t action);
using DalActionUIFn = bool (*)(prtui* ui, HWND window, uint32_t action);
using DalActionFlagFn = uint32_t (*)(prtui* ui, uint32_t action);
using DalSendFileFn = void (*)(prtui* ui, const wchar_t* path);
// rundll32's entry form.
using DalProxyFn = void(WINAPI*)(HWND window, HINSTANCE instance, const wchar_t* commandLine,
                                 int show);

struct Export {
    const char* Name;
    uint16_t Ordinal;
};

// Every export, at its ordinal (DllMain first, GetDriverConfigDependencies second, the rest
// in alphabetical order).
constexpr Export kExports[] = {
    {"DllMain", 1},
    {"GetDriverConfigDependencies", 2},
    {"ComputeTextSize", 3},
    {"ComputeTextSizeDPI", 4},
    {"CreatePrinterInstanceContext", 5},
    {"CreatePrinterModel", 6},
    {"CreatePrinterModelContext", 7},
    {"CreatePrinterUiData", 8},
    {"DAL_Printer_Action", 9},
    {"DAL_Printer_ActionFlag", 10},
    {"DAL_Printer_ActionUI", 11},
    {"DAL_Printer_Close", 12},
    {"DAL_Printer_Open", 13},
    {"DAL_Printer_SendFile", 14},
    {"DAL_ProxyW", 15},
    {"DAL_Settings_Export", 16},
    {"DAL_Settings_Import", 17},
    {"DAL_Settings_Load", 18},
    {"DAL_Settings_Reset", 19},
    {"DAL_Settings_Save", 20},
    {"DestroyPrinterInstanceContext", 21},
    {"DestroyPrinterModel", 22},
    {"DestroyPrinterModelContext", 23},
    {"DestroyPrinterUiData", 24},
    {"ExecuteCommandScript", 25},
    {"ExecutePrinterInstancePrintTicketRequest", 26},
    {"ExecutePrinterModelPrintTicketRequest", 27},
    {"GetPrinterStatus", 28},
    {"GetSupportedPrinterFeatures", 29},
    {"GetSupportedPrinterInstanceFeatures", 30},
    {"InitializeProtocolInterface", 31},
    {"MonitorInterface", 32},
};
constexpr size_t kExportCount = sizeof(kExports) / sizeof(kExports[0]);
static_assert(kExportCount == 32, "a configuration module has 32 exports");

}  // namespace ConfigModuleExports
