// DialogService: the one place where the framework opens modal dialogs and message boxes
// for pages. The dialogs themselves come with the page base; until a dialog host is set,
// nothing opens and the UI log names the dialog or the text that was not shown. A test sets
// a host that records what was asked for and answers a chosen result.
// The host is set by the process's one UI thread (or a test) before pages run.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <windows.h>

#include <functional>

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
    using DialogHost = std::function<INT_PTR(const DialogRequest&)>;
    using BoxHost = std::function<int(const BoxRequest&)>;

    // Empty functions restore the default (nothing opens).
    static void SetDialogHost(DialogHost host);
    static void SetBoxHost(BoxHost host);

    // The dialog's result; -1 when no dialog could open.
    static INT_PTR RunModal(const DialogRequest& request, OEventLog* log);
    // The box's answer; 0 when none was shown.
    static int ShowBox(const BoxRequest& request, OEventLog* log);
};
