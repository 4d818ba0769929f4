// prtPropSheet: pages recorded here, shown through the dialog service.
#include "prtPropSheet.h"

#include "prtui.h"

bool prtPropSheet::Init(prtui* ui, uint32_t options) {
    m_ui = ui;
    m_options = options;
    m_pages.clear();
    return ui != nullptr;
}

bool prtPropSheet::AddPage(const OString& templateName, DLGPROC procedure) {
    if (templateName.IsEmpty() || !procedure)
        return false;
    m_pages.push_back(DialogService::SheetPage{templateName, procedure});
    return true;
}

INT_PTR prtPropSheet::Display(HWND owner) {
    DialogService::SheetRequest request{m_caption, m_pages, m_options, owner};
    request.Ui = m_ui;
    return DialogService::RunSheet(request, m_ui ? m_ui->GetPrtUILog() : nullptr);
}
