// The framework dialogs' procedures: each is the page base's placeholder for now.
#include "FrameworkDialogs.h"

#include "prtpage.h"

#define PELLMAR_FRAMEWORK_DIALOG_BODY(name)                                                        \
    INT_PTR CALLBACK name::WinProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {      \
        return prtpage::PlaceholderProcedure(dialog, message, wParam, lParam);                     \
    }

PELLMAR_FRAMEWORK_DIALOG_BODY(ppHeatRateAdjustment)
PELLMAR_FRAMEWORK_DIALOG_BODY(ppSensorAdjustment)
PELLMAR_FRAMEWORK_DIALOG_BODY(ppSetCutterType)
PELLMAR_FRAMEWORK_DIALOG_BODY(ppCutterSetup_Argox)
PELLMAR_FRAMEWORK_DIALOG_BODY(ppEPCGen2)
