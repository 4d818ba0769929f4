// DialogService: the one place where the framework opens modal dialogs, property sheets and
// message boxes for pages. The dialogs themselves come with the page base; until a dialog
// (or sheet) host is set, nothing opens and the UI log names the dialog that was not shown.
// A box over a window is a real message box; without a window, and without a box host, the
// UI log names the text that was not shown. A test sets hosts that record what was asked for
// and answer a chosen result.
// The host is set by the process's one UI thread (or a test) before pages run.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

class OEventLog;

class PELLMAR_CONFIGBASE_API DialogService {
public:
    struct DialogRequest {
        OString Template;
        DLGPROC Procedure;
        LPARAM Param;
        HWND Owner;
    };
    struct BoxRequest {
        OString Text;
        OString Caption;
        UINT Flags;
        HWND Owner;
    };
    struct SheetPage {
        OString Template;
        DLGPROC Procedure;
    };
    struct SheetRequest {
        OString Caption;
        std::vector<SheetPage> Pages;
        uint32_t Options;
        HWND Owner;
    };
    using DialogHost = std::function<INT_PTR(const DialogRequest&)>;
    using SheetHost = std::function<INT_PTR(const SheetRequest&)>;
    using BoxHost = std::function<int(const BoxRequest&)>;

    // Empty functions restore the default (nothing opens).
    static void SetDialogHost(DialogHost host);
    static void SetBoxHost(BoxHost host);
    static void SetSheetHost(SheetHost host);

    // The dialog's result; -1 when no dialog could open.
    static INT_PTR RunModal(const DialogRequest& request, OEventLog* log);
    // The sheet's result; -1 when no sheet could open.
    static INT_PTR RunSheet(const SheetRequest& request, OEventLog* log);
    // The box's answer; 0 when none was shown.
    static int ShowBox(const BoxRequest& request, OEventLog* log);
};
