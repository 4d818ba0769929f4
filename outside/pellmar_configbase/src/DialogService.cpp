// DialogService: the hosts are set before pages run and read on the same thread.
#include "DialogService.h"

#include "OEventLog.h"
#include "PageSheet.h"
#include "UWindow.h"
#include "prtpage.h"

#include <commctrl.h>

namespace {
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

INT_PTR DialogService::RunModal(const DialogRequest& request, OEventLog* log) {
    if (Dialogs())
        return Dialogs()(request);
    const HMODULE module = UDialog::FrameworkModule();
    if (!UDialog::HasTemplate(module, request.Template) || !request.Procedure) {
        if (log)
            log->LogErrorEvent(L"no page for dialog \"" + request.Template + L"\"");
        return -1;
    }
    PageContext context;
    context.Ui = request.Ui;
    context.Config = request.Config;
    context.Group = request.Group;
    context.Param = request.Param;
    context.Template = request.Template;
    PROPSHEETPAGEW page = {};
    page.dwSize = sizeof(page);
    page.lParam = reinterpret_cast<LPARAM>(&context);
    const INT_PTR result = UDialog::RunModal(module, request.Template, request.Owner,
                                             request.Procedure, reinterpret_cast<LPARAM>(&page));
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
    if (!request.Ui) {
        if (log)
            log->LogErrorEvent(L"no sheet for \"" + request.Caption + L"\"");
        return -1;
    }
    return PageSheet::Run(*request.Ui, request.Caption, request.Pages, request.Owner, false);
}

OString DialogService::BoxLogLine(const BoxRequest& request) {
    return OString::Format(L"message box \"%ls\": \"%ls\" (flags 0x%X, owner %p)",
                           request.Caption.c_str(), request.Text.c_str(), request.Flags,
                           static_cast<void*>(request.Owner));
}

int DialogService::ShowBox(const BoxRequest& request, OEventLog* log) {
    if (log)
        log->LogErrorEvent(BoxLogLine(request));
    if (Boxes())
        return Boxes()(request);
    // Without a window (device-access callers) nobody is there to answer.
    if (!request.Owner || !IsWindow(request.Owner))
        return 0;
    return MessageBoxW(request.Owner, request.Text.c_str(), request.Caption.c_str(), request.Flags);
}
