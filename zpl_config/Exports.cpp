// The configuration module's exports. Each one is thin: it makes or deletes the module's UI
// data object, or hands its arguments unchanged to the framework's context managers,
// communication bases or device access, and returns their answer unchanged. The module
// keeps no handles of its own: the context managers own every context and its UI object.
// GetDriverConfigDependencies lives with the record (extconfig.cpp) and DllMain in DllMain.cpp.
#include "ConfigModuleExports.h"
#include "DeviceAccess.h"
#include "PrinterContextManagers.h"
#include "extui.h"
#include "prtui.h"

#include "CommunicationLayer/CommunicationInterface.h"
#include "CommunicationLayer/ProtocolInterface.h"
#include "PrinterModel.h"

#include <windows.h>

#include <type_traits>

namespace {

PrinterModelContextManager& ModelManager() {
    return PrinterModelContextManager::GetInstance();
}
PrinterInstanceContextManager& InstanceManager() {
    return PrinterInstanceContextManager::GetInstance();
}
// A context's UI object comes back from its destroy call for the module to delete.
void DeleteUi(prtui* ui) {
    delete ui;
}
}  // namespace

extern "C" {

prtui* CreatePrinterUiData() {
    return new extui();
}

void DestroyPrinterUiData(prtui** ui) {
    if (ui && *ui) {
        delete *ui;
        *ui = nullptr;
    }
}

PrinterModel* CreatePrinterModel(const PrinterInfo* info) {
    return PrinterModel::Create(info, PrinterModel::ModuleConfig);
}

void DestroyPrinterModel(PrinterModel** model) {
    PrinterModel::Destroy(model);
}

HANDLE CreatePrinterModelContext(const wchar_t* modelName, const wchar_t* printerName,
                                 const wchar_t* portName) {
    return ModelManager().CreatePrinterModelContext(modelName, printerName, portName, new extui());
}

void DestroyPrinterModelContext(HANDLE context) {
    DeleteUi(ModelManager().DestroyPrinterModelContext(context));
}

int32_t GetSupportedPrinterFeatures(HANDLE context, uint8_t* buffer, uint32_t size,
                                    uint32_t* needed) {
    return ModelManager().GetSupportedPrinterFeatures(context, buffer, size, needed);
}

int32_t ExecutePrinterModelPrintTicketRequest(HANDLE context, uint16_t request, uint32_t* value,
                                              const wchar_t* text, wchar_t** textOut,
                                              const uint8_t* input, uint32_t inputSize,
                                              uint8_t** output, uint32_t* outputSize) {
    return ModelManager().ExecutePrintTicketRequest(context, request, value, text, textOut, input,
                                                    inputSize, output, outputSize);
}

int32_t ComputeTextSize(HANDLE context, const wchar_t* text, bool bold, const wchar_t* fontFace,
                        uint32_t heightPoints, uint32_t widthPoints, uint32_t* width,
                        uint32_t* height) {
    return ModelManager().ComputeTextSize(context, text, bold, 0, 0, fontFace, heightPoints,
                                          widthPoints, width, height);
}

int32_t ComputeTextSizeDPI(HANDLE context, const wchar_t* text, bool bold, uint32_t resolutionX,
                           uint32_t resolutionY, const wchar_t* fontFace, uint32_t heightPoints,
                           uint32_t widthPoints, uint32_t* width, uint32_t* height) {
    return ModelManager().ComputeTextSize(context, text, bold, resolutionX, resolutionY, fontFace,
                                          heightPoints, widthPoints, width, height);
}

HANDLE CreatePrinterInstanceContext(const wchar_t* printerName) {
    return InstanceManager().CreatePrinterInstanceContext(OString(printerName), new extui());
}

void DestroyPrinterInstanceContext(HANDLE context) {
    DeleteUi(InstanceManager().DestroyPrinterInstanceContext(context));
}

int32_t GetSupportedPrinterInstanceFeatures(HANDLE context, uint8_t* buffer, uint32_t size,
                                            uint32_t* needed) {
    return InstanceManager().GetSupportedPrinterFeatures(context, buffer, size, needed);
}

int32_t GetPrinterStatus(HANDLE context, const wchar_t* query, uint8_t** output,
                         uint32_t* outputSize, uint32_t flags) {
    return InstanceManager().GetPrinterStatus(context, query, output, outputSize, flags);
}

int32_t ExecuteCommandScript(HANDLE context, const uint8_t* script, uint32_t scriptSize,
                             uint8_t** output, uint32_t* outputSize, uint32_t timeoutMs) {
    return InstanceManager().ExecuteCommandScript(context, script, scriptSize, output, outputSize,
                                                  timeoutMs);
}

int32_t ExecutePrinterInstancePrintTicketRequest(HANDLE context, uint16_t request, uint32_t* value,
                                                 const wchar_t* text, wchar_t** textOut,
                                                 const uint8_t* input, uint32_t inputSize,
                                                 uint8_t** output, uint32_t* outputSize) {
    return InstanceManager().ExecutePrintTicketRequest(context, request, value, text, textOut,
                                                       input, inputSize, output, outputSize);
}

bool MonitorInterface(uint32_t version, MONITOR_INTERFACE* entryPoints) {
    return CommunicationLayer::CommunicationInterface::MonitorInterface(version, entryPoints);
}

bool InitializeProtocolInterface(uint32_t version, PROTOCOL_INTERFACE* entryPoints) {
    return CommunicationLayer::ProtocolInterface::InitializeProtocolInterface(version, entryPoints);
}

prtui* DAL_Printer_Open(void* printer) {
    _DAL_Printer_Open(printer);
    prtui* ui = new extui();
    // Bound as a context's object is, so dialogs opened through it show and commit the same
    // controls; an unknown printer leaves it without a model, which the callers check.
    BindPrinterUi(ui, static_cast<const PrinterInfo*>(printer), false);
    return ui;
}

void DAL_Printer_Close(prtui* ui) {
    _DAL_Printer_Close(ui);
}

void DAL_Settings_Load(prtui* ui) {
    _DAL_Settings_Load(ui);
}

void DAL_Settings_Save(prtui* ui) {
    _DAL_Settings_Save(ui);
}

void DAL_Settings_Export(prtui* ui, const wchar_t* path, SDSettingsFilter filter) {
    _DAL_Settings_Export(ui, path, filter);
}

void DAL_Settings_Import(prtui* ui, const wchar_t* path, SDSettingsFilter filter) {
    _DAL_Settings_Import(ui, path, filter);
}

void DAL_Settings_Reset(prtui* ui, SDSettingsFilter filter) {
    _DAL_Settings_Reset(ui, filter);
}

bool DAL_Printer_Action(prtui* ui, uint32_t action) {
    return _DAL_Printer_Action(ui, action);
}

bool DAL_Printer_ActionUI(prtui* ui, HWND window, uint32_t action) {
    return _DAL_Printer_ActionUI(ui, window, action);
}

uint32_t DAL_Printer_ActionFlag(prtui* ui, uint32_t action) {
    return _DAL_Printer_ActionFlag(ui, action);
}

void DAL_Printer_SendFile(prtui* ui, const wchar_t* path) {
    _DAL_Printer_SendFile(ui, path);
}

// The proxy finds this module by the address it returns to: a real call, never a jump.
__attribute__((optimize("no-optimize-sibling-calls"))) void WINAPI
DAL_ProxyW(HWND window, HINSTANCE instance, const wchar_t* commandLine, int show) {
    _DAL_Proxy(window, instance, commandLine, show);
}

}  // extern "C"

// Each export has the type the framework calls it with.
namespace {
namespace E = ConfigModuleExports;
template <class Expected, class Actual>
constexpr bool Is(Actual) {
    return std::is_same<Expected, Actual>::value;
}
static_assert(Is<E::CreatePrinterUiDataFn>(&CreatePrinterUiData), "export type");
static_assert(Is<E::DestroyPrinterUiDataFn>(&DestroyPrinterUiData), "export type");
static_assert(Is<E::CreatePrinterModelFn>(&CreatePrinterModel), "export type");
static_assert(Is<E::DestroyPrinterModelFn>(&DestroyPrinterModel), "export type");
static_assert(Is<E::CreatePrinterModelContextFn>(&CreatePrinterModelContext), "export type");
static_assert(Is<E::DestroyContextFn>(&DestroyPrinterModelContext), "export type");
static_assert(Is<E::GetFeaturesFn>(&GetSupportedPrinterFeatures), "export type");
static_assert(Is<E::PrintTicketRequestFn>(&ExecutePrinterModelPrintTicketRequest), "export type");
static_assert(Is<E::ComputeTextSizeFn>(&ComputeTextSize), "export type");
static_assert(Is<E::ComputeTextSizeDPIFn>(&ComputeTextSizeDPI), "export type");
static_assert(Is<E::CreatePrinterInstanceContextFn>(&CreatePrinterInstanceContext), "export type");
static_assert(Is<E::DestroyContextFn>(&DestroyPrinterInstanceContext), "export type");
static_assert(Is<E::GetFeaturesFn>(&GetSupportedPrinterInstanceFeatures), "export type");
static_assert(Is<E::GetPrinterStatusFn>(&GetPrinterStatus), "export type");
static_assert(Is<E::ExecuteCommandScriptFn>(&ExecuteCommandScript), "export type");
static_assert(Is<E::PrintTicketRequestFn>(&ExecutePrinterInstancePrintTicketRequest),
              "export type");
static_assert(Is<E::MonitorInterfaceFn>(&MonitorInterface), "export type");
static_assert(Is<E::InitializeProtocolInterfaceFn>(&InitializeProtocolInterface), "export type");
static_assert(Is<E::DalOpenFn>(&DAL_Printer_Open), "export type");
static_assert(Is<E::DalUiFn>(&DAL_Printer_Close), "export type");
static_assert(Is<E::DalUiFn>(&DAL_Settings_Load), "export type");
static_assert(Is<E::DalUiFn>(&DAL_Settings_Save), "export type");
static_assert(Is<E::DalSettingsFileFn>(&DAL_Settings_Export), "export type");
static_assert(Is<E::DalSettingsFileFn>(&DAL_Settings_Import), "export type");
static_assert(Is<E::DalSettingsResetFn>(&DAL_Settings_Reset), "export type");
static_assert(Is<E::DalActionFn>(&DAL_Printer_Action), "export type");
static_assert(Is<E::DalActionUIFn>(&DAL_Printer_ActionUI), "export type");
static_assert(Is<E::DalActionFlagFn>(&DAL_Printer_ActionFlag), "export type");
static_assert(Is<E::DalSendFileFn>(&DAL_Printer_SendFile), "export type");
static_assert(Is<E::DalProxyFn>(&DAL_ProxyW), "export type");
}  // namespace
