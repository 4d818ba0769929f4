// DialogService: the one place where the framework opens modal dialogs and message boxes
// for pages. A dialog's template is looked up by name in the module that holds its dialog
// procedure, then in this library: a template that is there opens modally over the owner
// window; any other opens nothing, and a base text naming the template goes to the UI log
// and, when there is an owner window, into a box over it. A box with an owner window is a
// real message box; without one the UI log gets its text. A test sets hosts that record
// what was asked for and answer a chosen result.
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

    // The dialog's result; -1 when no dialog could open (missing, when given, tells whether
    // the template was not found).
    static INT_PTR RunModal(const DialogRequest& request, OEventLog* log, bool* missing = nullptr);
    // The module that holds the template (the procedure's, else this library's); false when
    // neither has it.
    static bool FindTemplate(const OString& templateName, DLGPROC procedure, HMODULE* module);
    // The base text for a page that is not there ("The page X is not part of this build yet").
    static OString MissingPageText(const OString& templateName);
    // The box's answer; 0 when none was shown.
    static int ShowBox(const BoxRequest& request, OEventLog* log);
};
