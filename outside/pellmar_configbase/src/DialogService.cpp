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
}  // namespace

void DialogService::SetDialogHost(DialogHost host) {
    Dialogs() = std::move(host);
}
void DialogService::SetBoxHost(BoxHost host) {
    Boxes() = std::move(host);
}

INT_PTR DialogService::RunModal(const DialogRequest& request, OEventLog* log) {
    if (Dialogs())
        return Dialogs()(request);
    if (log)
        log->LogErrorEvent(L"no page for dialog \"" + request.Template + L"\"");
    return -1;
}

int DialogService::ShowBox(const BoxRequest& request, OEventLog* log) {
    if (Boxes())
        return Boxes()(request);
    if (log)
        log->LogErrorEvent(L"message not shown: " + request.Caption + L": " + request.Text);
    return 0;
}
