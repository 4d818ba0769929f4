// DialogService: the one place where the framework opens modal dialogs, property sheets and
// message boxes for pages. Dialogs and sheet pages are real windows; a template is looked up
// by name in the module that holds its dialog procedure, then in this library. A template
// found nowhere opens nothing: the base text naming it goes to the UI log and, with an owner
// window, into a box over it, and the name is kept as the last missing template (a sheet
// leaves such a page out and shows the others). Boxes are real MessageBoxW boxes, each logged
// first (caption, text, flags, owner as asked): over the caller's window, or, for a caller
// without one (device access), over the host's window, so that nothing a driver tells the
// user is lost. A test may set hosts in place of the windows: they record what was asked for
// and answer a chosen result.
// The hosts and the host window are set by the process's one UI thread (or a test) before
// pages run.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

class OEventLog;
class prtui;
class PrintPropertyControlGroup;

class PELLMAR_CONFIGBASE_API DialogService {
public:
    struct DialogRequest {
        OString Template;
        DLGPROC Procedure;
        LPARAM Param;
        HWND Owner;
        // What the dialog's page shares with its opener.
        prtui* Ui = nullptr;
        void* Config = nullptr;  // null: the UI object's record
        PrintPropertyControlGroup* Group = nullptr;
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
        prtui* Ui = nullptr;  // the pages' UI object; a sheet opens only with one
    };
    using DialogHost = std::function<INT_PTR(const DialogRequest&)>;
    using SheetHost = std::function<INT_PTR(const SheetRequest&)>;
    using BoxHost = std::function<int(const BoxRequest&)>;

    // Empty functions restore the windows.
    static void SetDialogHost(DialogHost host);
    static void SetBoxHost(BoxHost host);
    static void SetSheetHost(SheetHost host);
    // The window of the program that hosts the framework: it owns the boxes asked for without
    // a window. Null (the default, or once it is gone): each such box gets a hidden window of
    // its own on the asking thread, made for the box and destroyed after it.
    static void SetHostWindow(HWND window);

    // The dialog's result; -1 when no dialog could open. An error thrown while building the
    // dialog's page goes on from here once the dialog has ended.
    static INT_PTR RunModal(const DialogRequest& request, OEventLog* log);
    // The sheet's result; -1 when no sheet could open. The pages work on the UI object's
    // record itself.
    static INT_PTR RunSheet(const SheetRequest& request, OEventLog* log);
    // The module that holds the template (the procedure's, else this library's); false when
    // neither has it.
    static bool FindTemplate(const OString& templateName, DLGPROC procedure, HMODULE* module);
    // The base text for a page that is not there ("The page X is not part of this build yet").
    static OString MissingPageText(const OString& templateName);
    // The last template found nowhere since ClearMissingTemplate (empty: none), so a caller
    // can tell that what it asked for did not open.
    static OString LastMissingTemplate();
    static void ClearMissingTemplate();
    // Reports a template found nowhere as above.
    static void ReportMissingTemplate(const OString& templateName, HWND owner, OEventLog* log);
    // The box's answer; 0 when none could be shown. The box host, when set, gets the request
    // as asked (its owner may be null).
    static int ShowBox(const BoxRequest& request, OEventLog* log);
    // The line a box leaves in the UI log.
    static OString BoxLogLine(const BoxRequest& request);
};
