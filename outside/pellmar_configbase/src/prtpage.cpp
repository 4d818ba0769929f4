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
    bool missing = false;
    const INT_PTR result = DialogService::RunModal(
        DialogService::DialogRequest{templateName, procedure, param, m_window},
        m_owner ? m_owner->GetPrtUILog() : nullptr, &missing);
    if (missing)
        m_missingTemplate = templateName;
    return result;
}

int prtpage::ShowMessageBox(const OString& text, const OString& caption, UINT flags) {
    return DialogService::ShowBox(DialogService::BoxRequest{text, caption, flags, m_window},
                                  m_owner ? m_owner->GetPrtUILog() : nullptr);
}
