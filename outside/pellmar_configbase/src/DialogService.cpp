// DialogService: the hosts, the host window and the last missing template are set and read on
// the process's UI thread.
#include "DialogService.h"

#include "FrameworkStrings.h"
#include "ULocale.h"

#include "OEventLog.h"
#include "PageSheet.h"
#include "UWindow.h"
#include "prtpage.h"

#include <commctrl.h>

namespace {
// Opens modal dialogs, property sheets and message boxes, either through a host callback or
// through Windows. RunModal, RunSheet and ShowBox test their host first, and a host that is set
// takes over the whole request and supplies the result. Without a dialog host, RunModal looks for
// the template with FindTemplate. If none is found it goes to ReportMissingTemplate, which
// remembers the name, logs it and may call ShowBox. The hosts, the host window and that name live
// in function-local statics, so they are shared by the whole process and created on first use.
DialogService::DialogHost& Dialogs() {
    static DialogService::DialogHost host;
    return host;
}
DialogService::BoxHost& Boxes() {
    static DialogService::BoxHost host;
    return host;
}
DialogService::SheetHost& Sheets() {
    static DialogService::SheetHost host;
    return host;
}
OString& MissingTemplate() {
    static OString name;
    return name;
}
HWND& HostWindow() {
    static HWND window = nullptr;
    return window;
}

// The owner of one box: the caller's window, else the host's, else a hidden window made on
// this thread for the box alone (at the centre of the screen, where the box then shows).
class BoxOwner {
public:
    explicit BoxOwner(HWND asked) {
        // The caller's window wins over the host's. IsWindow skips a stored handle whose window
        // has since been destroyed.
        for (HWND candidate : {asked, HostWindow()})
            if (candidate && IsWindow(candidate)) {
                m_window = candidate;
                return;
            }
        // Without WS_VISIBLE the popup never shows. If creation fails, both members stay null and
        // the box opens without an owner.
        m_own = CreateWindowExW(
            WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, GetSystemMetrics(SM_CXSCREEN) / 2,
            GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, nullptr, nullptr);
        m_window = m_own;
    }
    // Only a window made here is destroyed; a borrowed one belongs to somebody else.
    ~BoxOwner() {
        if (m_own)
            DestroyWindow(m_own);
    }
    // A copy would destroy the same window twice.
    BoxOwner(const BoxOwner&) = delete;
    BoxOwner& operator=(const BoxOwner&) = delete;
    HWND get() const { return m_window; }

private:
    HWND m_window = nullptr;
    HWND m_own = nullptr;
};
}  // namespace

void DialogService::SetDialogHost(DialogHost host) {
    Dialogs() = std::move(host);
}
void DialogService::SetBoxHost(BoxHost host) {
    Boxes() = std::move(host);
}
void DialogService::SetSheetHost(SheetHost host) {
    Sheets() = std::move(host);
}
void DialogService::SetHostWindow(HWND window) {
    HostWindow() = window;
}

// The name stays until the next report overwrites it or ClearMissingTemplate empties it.
OString DialogService::LastMissingTemplate() {
    return MissingTemplate();
}
void DialogService::ClearMissingTemplate() {
    MissingTemplate().Empty();
}

void DialogService::ReportMissingTemplate(const OString& templateName, HWND owner, OEventLog* log) {
    // Recorded before anything else, so the name can be read back even when there is neither a log
    // nor an owner.
    MissingTemplate() = templateName;
    const OString text = MissingPageText(templateName);
    if (log)
        log->LogErrorEvent(text);
    // No owner means no box. The log passed on is null because the text has just been logged, and
    // ShowBox would log it again.
    if (owner)
        ShowBox(BoxRequest{text, ULocale().GetString(IDS_PAGE_NOT_IN_BUILD_CAPTION),
                           MB_OK | MB_ICONINFORMATION, owner},
                nullptr);
}

// Looks first in the module that contains the procedure, then in the framework's, so a module's
// own template wins over a framework one of the same name. *module is written only on success and
// may be null if just the answer is wanted.
bool DialogService::FindTemplate(const OString& templateName, DLGPROC procedure, HMODULE* module) {
    if (templateName.IsEmpty())
        return false;
    HMODULE owner = nullptr;
    // The reference count is left unchanged, so the handle must not be freed. With no procedure,
    // or if the lookup fails, owner stays null and the loop skips it.
    if (procedure)
        GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(reinterpret_cast<uintptr_t>(procedure)), &owner);
    for (HMODULE candidate : {owner, UDialog::FrameworkModule()}) {
        if (candidate && FindResourceW(candidate, templateName.c_str(), RT_DIALOG)) {
            if (module)
                *module = candidate;
            return true;
        }
    }
    return false;
}

OString DialogService::MissingPageText(const OString& templateName) {
    return OString::Format(ULocale().GetString(IDS_PAGE_NOT_IN_BUILD).c_str(),
                           templateName.c_str());
}

// Returns -1 when the procedure or the template is missing, otherwise what the dialog returned. An
// exception kept in the context comes out of this call.
INT_PTR DialogService::RunModal(const DialogRequest& request, OEventLog* log) {
    if (Dialogs())
        return Dialogs()(request);
    HMODULE module = nullptr;
    if (!request.Procedure || !FindTemplate(request.Template, request.Procedure, &module)) {
        ReportMissingTemplate(request.Template, request.Owner, log);
        return -1;
    }
    PageContext context;
    context.Ui = request.Ui;
    context.Config = request.Config;
    context.Group = request.Group;
    context.Param = request.Param;
    context.Template = request.Template;
    // Windows hands a property page its PROPSHEETPAGEW in WM_INITDIALOG. Wrapping the context the
    // same way lets one procedure serve both a sheet and a lone dialog. Both structs are on this
    // stack, which is enough because the call is modal.
    PROPSHEETPAGEW page = {};
    page.dwSize = sizeof(page);
    page.lParam = reinterpret_cast<LPARAM>(&context);
    const INT_PTR result = UDialog::RunModal(module, request.Template, request.Owner,
                                             request.Procedure, reinterpret_cast<LPARAM>(&page));
    // Rethrown only once the dialog has returned, so that the exception does not have to cross
    // Windows' own callback frames.
    if (context.Error)
        std::rethrow_exception(context.Error);
    if (result == -1 && log)
        log->LogErrorEvent(OString::Format(L"dialog \"%ls\" did not open (error %lu)",
                                           request.Template.c_str(), GetLastError()));
    return result;
}

INT_PTR DialogService::RunSheet(const SheetRequest& request, OEventLog* log) {
    if (Sheets())
        return Sheets()(request);
    // Ui is dereferenced below. A sheet host has already been asked by now, so it also receives
    // requests without a Ui.
    if (!request.Ui) {
        if (log)
            log->LogErrorEvent(L"no sheet for \"" + request.Caption + L"\"");
        return -1;
    }
    return PageSheet::Run(*request.Ui, request.Caption, request.Pages, request.Owner, false);
}

// With caption "A", text "B" and MB_OK | MB_ICONINFORMATION the line starts: message box "A": "B"
// (flags 0x40, owner.
OString DialogService::BoxLogLine(const BoxRequest& request) {
    return OString::Format(L"message box \"%ls\": \"%ls\" (flags 0x%X, owner %p)",
                           request.Caption.c_str(), request.Text.c_str(), request.Flags,
                           static_cast<void*>(request.Owner));
}

int DialogService::ShowBox(const BoxRequest& request, OEventLog* log) {
    // Logged before the host is asked, so the line is there whoever answers the box.
    if (log)
        log->LogErrorEvent(BoxLogLine(request));
    if (Boxes())
        return Boxes()(request);
    // Must outlive the MessageBoxW call, since its destructor may destroy the owner window.
    const BoxOwner owner(request.Owner);
    return MessageBoxW(owner.get(), request.Text.c_str(), request.Caption.c_str(), request.Flags);
}
