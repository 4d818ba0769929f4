// ExtPrintTicketDialogPage: record validation and the extui's references.
#include "ExtPrintTicketDialogPage.h"

#include "extconfig.h"
#include "extstream.h"
#include "extui.h"

ExtPrintTicketDialogPage::~ExtPrintTicketDialogPage() = default;

extui* ExtPrintTicketDialogPage::GetExtUi() const {
    return dynamic_cast<extui*>(GetOwner());
}

bool ExtPrintTicketDialogPage::RunStreamJob(const OString& jobName,
                                            const std::function<void(extstream&)>& build) {
    extui* ui = GetExtUi();
    if (!ui)
        return false;
    extui::StreamGuard guard(*ui);
    extstream& stream = ui->GetCommandStream();
    stream.SetModel(ui->GetModel());
    stream.LoadSettings();
    stream.StartJob(jobName, 0);
    build(stream);
    return stream.EndJob();
}

void ExtPrintTicketDialogPage::Init() {
    ValidateDriverConfig(GetConfig(), GetModel());
    if (extui* ui = GetExtUi()) {
        m_controls = &ui->GetControls();
        m_ticketDialogPage = &ui->GetTicketDialogPage();
        m_driverObjects = &ui->GetDriverObjects();
    }
}
