// DialogService: the hosts are set before pages run and read on the same thread.
#include "DialogService.h"

#include "OEventLog.h"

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
    if (log)
        log->LogErrorEvent(L"no page for dialog \"" + request.Template + L"\"");
    return -1;
}

INT_PTR DialogService::RunSheet(const SheetRequest& request, OEventLog* log) {
    if (Sheets())
        return Sheets()(request);
    if (log)
        log->LogErrorEvent(L"no sheet for \"" + request.Caption + L"\"");
    return -1;
}

int DialogService::ShowBox(const BoxRequest& request, OEventLog* log) {
    if (Boxes())
        return Boxes()(request);
    if (request.Owner && IsWindow(request.Owner))
        return MessageBoxW(request.Owner, request.Text.c_str(), request.Caption.c_str(),
                           request.Flags);
    if (log)
        log->LogErrorEvent(L"message not shown: " + request.Caption + L": " + request.Text);
    return 0;
}
