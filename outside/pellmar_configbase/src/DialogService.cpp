// DialogService: the hosts are set before pages run and read on the same thread.
#include "DialogService.h"

#include "BaseModule.h"
#include "FrameworkStrings.h"
#include "ULocale.h"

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

bool DialogService::FindTemplate(const OString& templateName, DLGPROC procedure, HMODULE* module) {
    if (templateName.IsEmpty())
        return false;
    HMODULE owner = nullptr;
    if (procedure)
        GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(reinterpret_cast<uintptr_t>(procedure)), &owner);
    for (HMODULE candidate : {owner, ConfigBaseModule()}) {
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

INT_PTR DialogService::RunModal(const DialogRequest& request, OEventLog* log, bool* missing) {
    if (missing)
        *missing = false;
    if (Dialogs())
        return Dialogs()(request);
    HMODULE module = nullptr;
    if (request.Procedure && FindTemplate(request.Template, request.Procedure, &module)) {
        INT_PTR result = DialogBoxParamW(module, request.Template.c_str(), request.Owner,
                                         request.Procedure, request.Param);
        if (result == -1 && log)
            log->LogErrorEvent(OString::Format(L"dialog \"%ls\" did not open (%lu)",
                                               request.Template.c_str(), GetLastError()));
        return result;
    }
    if (missing)
        *missing = true;
    const OString text = MissingPageText(request.Template);
    if (log)
        log->LogErrorEvent(text);
    if (request.Owner)
        ShowBox(BoxRequest{text, ULocale().GetString(IDS_PAGE_NOT_IN_BUILD_CAPTION),
                           MB_OK | MB_ICONINFORMATION, request.Owner},
                nullptr);
    return -1;
}

int DialogService::ShowBox(const BoxRequest& request, OEventLog* log) {
    if (Boxes())
        return Boxes()(request);
    if (request.Owner)
        return MessageBoxW(request.Owner, request.Text.c_str(), request.Caption.c_str(),
                           request.Flags);
    if (log)
        log->LogErrorEvent(L"message not shown: " + request.Caption + L": " + request.Text);
    return 0;
}
