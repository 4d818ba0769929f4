// Device access: the framework's functions behind a driver's DAL_ exports, on a UI object
// that the driver built and bound to one printer (its model, record and registry):
//   - open completes a printer (a PrinterInfo) by its name from the spooler;
//   - close deletes the UI object;
//   - load and save keep the configuration record in the printer's registry, as its saved
//     record (PrinterStore.h; the other "Settings:" values live there already, written as
//     they change; export, import and reset leave that one value to the record);
//   - export and import use a SettingsFile; an import is checked whole before anything is
//     stored: the file's form, the record through the driver's validate callback, the
//     command prefixes through their stored rule (a byte; 0 stands for the default);
//   - reset restores the model's defaults (the record through the reset callback, the
//     "Settings:" values removed, so they read as their defaults);
//   - an action runs on a page without a window, an action with UI on a page over the given
//     window; a dialog the action asks for that is not part of the build makes it false;
//   - the action flag is the UI object's answer for the action;
//   - send file sends a file's bytes to the printer as one job;
//   - an action that sent a job the printer did not take is false; that job, and a query of
//     an action that got no whole reply, are logged with the port's own reason (refused,
//     unreachable, no answer, closed or reset after so many bytes);
//   - the proxy (rundll32's entry form) opens a printer through the driver module that
//     called it and runs one action with UI; it takes exactly the command line that
//     ProxyCommand accepts and never starts a process or a shell.
// Every road that makes a UI object (the context managers, DAL_Printer_Open and through it
// the proxy) binds it with BindPrinterUi, so that each shows and commits the same controls;
// the context managers call the bind and the spooler's look-up here, device access calls
// nothing of them.
// Failures go to the UI object's log (the proxy's, before there is one, to DeviceAccessLog).
// Used on the framework's UI thread.
#pragma once
#include "pellmar_configbase_api.h"

#include "OEventLog.h"
#include "OString.h"

#include <windows.h>

#include <cstdint>

class prtui;
struct PrinterInfo;

// What an export, import or reset covers.
enum SDSettingsFilter : uint32_t {
    SDSettingsRecord = 1,   // the driver configuration record
    SDSettingsPrinter = 2,  // the printer's "Settings:" values
    SDSettingsAll = 3,
};

// printer: a PrinterInfo whose PrinterName is set; an empty model and port are filled from
// the spooler. False when the spooler does not know the printer.
PELLMAR_CONFIGBASE_API bool _DAL_Printer_Open(void* printer);
PELLMAR_CONFIGBASE_API void _DAL_Printer_Close(prtui* ui);
PELLMAR_CONFIGBASE_API void _DAL_Settings_Load(prtui* ui);
PELLMAR_CONFIGBASE_API void _DAL_Settings_Save(prtui* ui);
PELLMAR_CONFIGBASE_API void _DAL_Settings_Export(prtui* ui, const wchar_t* path,
                                                 SDSettingsFilter filter);
PELLMAR_CONFIGBASE_API void _DAL_Settings_Import(prtui* ui, const wchar_t* path,
                                                 SDSettingsFilter filter);
PELLMAR_CONFIGBASE_API void _DAL_Settings_Reset(prtui* ui, SDSettingsFilter filter);
PELLMAR_CONFIGBASE_API bool _DAL_Printer_Action(prtui* ui, uint32_t action);
PELLMAR_CONFIGBASE_API bool _DAL_Printer_ActionUI(prtui* ui, HWND window, uint32_t action);
PELLMAR_CONFIGBASE_API uint32_t _DAL_Printer_ActionFlag(prtui* ui, uint32_t action);
PELLMAR_CONFIGBASE_API void _DAL_Printer_SendFile(prtui* ui, const wchar_t* path);
PELLMAR_CONFIGBASE_API void _DAL_Proxy(HWND window, HINSTANCE instance, const wchar_t* commandLine,
                                       int show);

// Binds a UI object to a printer: prtui::init (no device mode, flags 0, configuration type 0),
// InitEx, InitConfigFunctions, RegisterPropertyControls(2) (the record reset to the model's
// defaults), then the record the printer saved (when it has one of the driver's size),
// the controls attached and initialised from it, and for an installed printer's instance
// InitializePrinterInstance. False, with a line in the UI object's log, when no model can be
// built for info.
PELLMAR_CONFIGBASE_API bool BindPrinterUi(prtui* ui, const PrinterInfo* info, bool instance);

// Driver (the model's name) and port of an installed printer, from the spooler; false when the
// spooler does not know it.
PELLMAR_CONFIGBASE_API bool FindSpooledPrinter(const OString& printerName, OString& driverName,
                                               OString& portName);

// Where device access reports what it refused before a UI object exists.
PELLMAR_CONFIGBASE_API OEventLog& DeviceAccessLog();
