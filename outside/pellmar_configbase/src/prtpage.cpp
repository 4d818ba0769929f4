// prtpage: a page's owner, record, registry, model and texts; dialogs through DialogService.
#include "prtpage.h"

#include "DialogService.h"
#include "prtui.h"

prtpage::prtpage(prtui* owner) : m_owner(owner) {}
prtpage::~prtpage() = default;

void* prtpage::GetConfig() const {
    return m_owner ? m_owner->GetConfig() : nullptr;
}
PrinterRegistry prtpage::GetRegistry() const {
    return m_owner ? m_owner->GetPrinterRegistry() : PrinterRegistry();
}
PrinterModel* prtpage::GetModel() const {
    return m_owner ? m_owner->GetModel() : nullptr;
}
OString prtpage::GetString(uint32_t id) const {
    return m_owner ? m_owner->GetString(id) : ULocale().GetString(id);
}

INT_PTR prtpage::DialogModal(const OString& templateName, DLGPROC procedure, LPARAM param) {
    return DialogService::RunModal(
        DialogService::DialogRequest{templateName, procedure, param, m_window},
        m_owner ? m_owner->GetPrtUILog() : nullptr);
}

int prtpage::ShowMessageBox(const OString& text, const OString& caption, UINT flags) {
    return DialogService::ShowBox(DialogService::BoxRequest{text, caption, flags, m_window},
                                  m_owner ? m_owner->GetPrtUILog() : nullptr);
}

INT_PTR CALLBACK prtpage::PlaceholderProcedure(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM /*lParam*/) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}
