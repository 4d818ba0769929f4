// DialogService: the hosts and the last missing template are set and read on the process's
// UI thread.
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
DialogService::SheetHost& Sheets() {
    static DialogService::SheetHost host;
    return host;
}
OString& MissingTemplate() {
    static OString name;
    return name;
}

// Reports a template found nowhere: the UI log, a box over the owner window, the name kept.
void ReportMissing(const OString& templateName, HWND owner, OEventLog* log) {
    MissingTemplate() = templateName;
    const OString text = DialogService::MissingPageText(templateName);
    if (log)
        log->LogErrorEvent(text);
    if (owner)
        DialogService::ShowBox(
            DialogService::BoxRequest{text, ULocale().GetString(IDS_PAGE_NOT_IN_BUILD_CAPTION),
                                      MB_OK | MB_ICONINFORMATION, owner},
            nullptr);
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

OString DialogService::LastMissingTemplate() {
    return MissingTemplate();
}
void DialogService::ClearMissingTemplate() {
    MissingTemplate().Empty();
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

INT_PTR DialogService::RunModal(const DialogRequest& request, OEventLog* log) {
    if (Dialogs())
        return Dialogs()(request);
    HMODULE module = nullptr;
    if (!request.Procedure || !FindTemplate(request.Template, request.Procedure, &module)) {
        ReportMissing(request.Template, request.Owner, log);
        return -1;
    }
    const INT_PTR result = DialogBoxParamW(module, request.Template.c_str(), request.Owner,
                                           request.Procedure, request.Param);
    if (result == -1 && log)
        log->LogErrorEvent(OString::Format(L"dialog \"%ls\" did not open (%lu)",
                                           request.Template.c_str(), GetLastError()));
    return result;
}

INT_PTR DialogService::RunSheet(const SheetRequest& request, OEventLog* log) {
    if (Sheets())
        return Sheets()(request);
    for (const SheetPage& page : request.Pages) {
        if (!page.Procedure || !FindTemplate(page.Template, page.Procedure, nullptr)) {
            ReportMissing(page.Template, request.Owner, log);
            return -1;
        }
    }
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
