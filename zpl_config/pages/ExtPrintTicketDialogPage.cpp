// ExtPrintTicketDialogPage: record validation and the owner's references.
#include "ExtPrintTicketDialogPage.h"

#include "PageServices.h"
#include "extconfig.h"

ExtPrintTicketDialogPage::~ExtPrintTicketDialogPage() = default;

bool ExtPrintTicketDialogPage::RunStreamJob(const OString& jobName,
                                            const std::function<void(extstream&)>& build) {
    PageServices* services = PageServicesOf(GetOwner());
    return services && services->RunStreamJob(jobName, build);
}

void ExtPrintTicketDialogPage::Init() {
    ValidateDriverConfig(GetConfig(), GetModel());
    if (PageServices* services = PageServicesOf(GetOwner())) {
        m_controls = &services->GetControls();
        m_ticketDialogPage = &services->GetTicketDialogPage();
        m_driverObjects = &services->GetDriverObjects();
    }
}
