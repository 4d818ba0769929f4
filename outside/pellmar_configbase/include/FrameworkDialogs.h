// The framework's own dialogs that drivers open by template name with these procedures:
// heat-rate and sensor adjustment, cutter type, the Argox cutter setup and the EPC Gen 2
// page of the RFID options. Until the dialog windows come with the page base each procedure
// is the page base's placeholder.
#pragma once
#include "pellmar_configbase_api.h"

#include <windows.h>

#define PELLMAR_FRAMEWORK_DIALOG(name)                                                             \
    class PELLMAR_CONFIGBASE_API name {                                                            \
    public:                                                                                        \
        static INT_PTR CALLBACK WinProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  \
    };

PELLMAR_FRAMEWORK_DIALOG(ppHeatRateAdjustment)
PELLMAR_FRAMEWORK_DIALOG(ppSensorAdjustment)
PELLMAR_FRAMEWORK_DIALOG(ppSetCutterType)
PELLMAR_FRAMEWORK_DIALOG(ppCutterSetup_Argox)
PELLMAR_FRAMEWORK_DIALOG(ppEPCGen2)

#undef PELLMAR_FRAMEWORK_DIALOG
