// ExtPrintTicketDialogPage: record validation and the extui's references.
#include "ExtPrintTicketDialogPage.h"

#include "extconfig.h"
#include "extui.h"

ExtPrintTicketDialogPage::~ExtPrintTicketDialogPage() = default;

extui* ExtPrintTicketDialogPage::GetExtUi() const {
    return dynamic_cast<extui*>(GetOwner());
}

void ExtPrintTicketDialogPage::Init() {
    ValidateDriverConfig(GetConfig(), GetModel());
    if (extui* ui = GetExtUi()) {
        m_controls = &ui->GetControls();
        m_ticketDialogPage = &ui->GetTicketDialogPage();
        m_driverObjects = &ui->GetDriverObjects();
    }
}
