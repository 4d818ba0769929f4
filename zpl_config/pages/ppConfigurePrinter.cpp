// ppConfigurePrinter: the two media-feed lists, their defaults button and the job
// "Configuration" at OK.
#include "ppConfigurePrinter.h"

#include "OptionsPageIds.h"
#include "PageTable.h"
#include "PrinterSettingsControls.h"
#include "PageServices.h"

namespace {
// The option both lists return to: leave the media where it is.
const int32_t kMediaFeedDefault = 1;

void RestoreDefault(PrintTicketDialogPage& binding, UComboBox_Data<int>& item,
                    PrintPropertyControl_DropList* control) {
    if (!control)
        return;
    control->SetSelectedOption(kMediaFeedDefault);
    binding.SetDropBoxSelection(item, control);
}

void Reload(PrintPropertyControl* control) {
    if (control)
        control->Initialize();
}
}  // namespace

ppConfigurePrinter::~ppConfigurePrinter() = default;

void ppConfigurePrinter::Init() {
    ExtPrintTicketDialogPage::Init();
    m_powerUpLabel.Bind(this, IDC_CONFIGURE_POWER_UP_LABEL);
    m_powerUp.Bind(this, IDC_CONFIGURE_POWER_UP);
    m_headCloseLabel.Bind(this, IDC_CONFIGURE_HEAD_CLOSE_LABEL);
    m_headClose.Bind(this, IDC_CONFIGURE_HEAD_CLOSE);
    m_defaults.Bind(this, IDC_CONFIGURE_DEFAULTS);
}

void ppConfigurePrinter::Refresh(bool full) {
    if (!full || !m_ticketDialogPage)
        return;
    m_ticketDialogPage->InitializeDialogControl(m_powerUp, m_controls->PowerUp, false);
    m_ticketDialogPage->InitializeDialogControl(m_headClose, m_controls->HeadClose, false);
}

bool ppConfigurePrinter::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    if (!m_ticketDialogPage)
        return false;
    if (id == IDC_CONFIGURE_POWER_UP && code == CBN_SELCHANGE) {
        m_ticketDialogPage->SetFromDialog(m_powerUp, m_controls->PowerUp);
        return true;
    }
    if (id == IDC_CONFIGURE_HEAD_CLOSE && code == CBN_SELCHANGE) {
        m_ticketDialogPage->SetFromDialog(m_headClose, m_controls->HeadClose);
        return true;
    }
    if (id == IDC_CONFIGURE_DEFAULTS && code == BN_CLICKED) {
        RestoreDefault(*m_ticketDialogPage, m_powerUp, m_controls->PowerUp);
        RestoreDefault(*m_ticketDialogPage, m_headClose, m_controls->HeadClose);
        return true;
    }
    return false;
}

void ppConfigurePrinter::Apply() {
    if (m_controls && !IsRestricted()) {
        if (m_controls->PowerUp)
            m_controls->PowerUp->Commit();
        if (m_controls->HeadClose)
            m_controls->HeadClose->Commit();
        // The job sends the options the two controls now hold.
        if (PageServicesOf(GetOwner()))
            GetOwner()->SendMediaFeedConfiguration();
    }
    prtpage::Apply();
}

void ppConfigurePrinter::Cancel() {
    prtpage::Cancel();
    if (!m_controls)
        return;
    // A choice left in a control would be stored and sent by the next commit of it.
    Reload(m_controls->PowerUp);
    Reload(m_controls->HeadClose);
}

std::string ppConfigurePrinter::HelpTopic() const {
    return pages::HelpTopicOf("ppConfigurePrinter");
}
