// ppEpsonColorManagement: binding, the profile lists' refill and the commit order.
#include "ppEpsonColorManagement.h"

#include "ColorControls.h"
#include "PageTable.h"

#include "ColorPageIds.h"

#include <windows.h>

ppEpsonColorManagement::~ppEpsonColorManagement() = default;

void ppEpsonColorManagement::Init() {
    ExtPrintTicketDialogPage::Init();
    m_enumerateAll.Bind(this, IDC_ICM_ENUMERATE_ALL);
    m_inputProfile.Bind(this, IDC_ICM_INPUT_PROFILE);
    m_intent.Bind(this, IDC_ICM_INTENT);
    m_printerProfile.Bind(this, IDC_ICM_PRINTER_PROFILE);
    m_inputProfileLabel.Bind(this, IDC_ICM_INPUT_PROFILE_LABEL);
    m_intentLabel.Bind(this, IDC_ICM_INTENT_LABEL);
    m_printerProfileLabel.Bind(this, IDC_ICM_PRINTER_PROFILE_LABEL);
    // Starts false because the page's first fill is expected to be a full Refresh, which loads
    // both profile lists whatever the flag says.
    m_profileListsChanged = false;
    // Profiles may have been installed or removed since the controls were made.
    if (m_controls && m_controls->InputProfile)
        m_controls->InputProfile->ResetControl();
    if (m_controls && m_controls->PrinterProfile)
        m_controls->PrinterProfile->ResetControl();
}

// A full refresh loads all four controls. A partial one reloads just the two profile lists, and
// then only if Command has flagged them since the last load.
void ppEpsonColorManagement::Refresh(bool full) {
    if (!m_controls || !m_ticketDialogPage)
        return;
    // Commits for this page's group are off while the items are filled. The null checks come
    // before this call, so every path that disables commits also reaches EnableCommits at the end.
    m_ticketDialogPage->DisableCommits(GetGroup());
    if (full) {
        m_ticketDialogPage->InitializeDialogControl(m_intent, m_controls->Intent, false);
        m_ticketDialogPage->InitializeDialogControl(m_enumerateAll,
                                                    m_controls->EnumerateAllProfiles);
    }
    if (full || m_profileListsChanged) {
        m_ticketDialogPage->InitializeDialogControl(m_inputProfile, m_controls->InputProfile,
                                                    false);
        m_ticketDialogPage->InitializeDialogControl(m_printerProfile, m_controls->PrinterProfile,
                                                    false);
        m_profileListsChanged = false;
    }
    m_ticketDialogPage->EnableCommits(GetGroup());
}

bool ppEpsonColorManagement::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    if (!m_controls || !m_ticketDialogPage)
        return false;
    if (id == IDC_ICM_ENUMERATE_ALL && code == BN_CLICKED) {
        m_ticketDialogPage->SetFromDialog(m_enumerateAll, m_controls->EnumerateAllProfiles);
        // The lists are not refilled here. The flag leaves that to the next Refresh, so even
        // Refresh(false) picks up the new enumeration choice, once.
        m_profileListsChanged = true;
        return true;
    }
    // The ids below are all drop lists, so any other notification, including a non-click one from
    // the check box, is left unhandled.
    if (code != CBN_SELCHANGE)
        return false;
    switch (id) {
    case IDC_ICM_INPUT_PROFILE:
        m_ticketDialogPage->SetFromDialog(m_inputProfile, m_controls->InputProfile);
        return true;
    case IDC_ICM_INTENT:
        m_ticketDialogPage->SetFromDialog(m_intent, m_controls->Intent);
        return true;
    case IDC_ICM_PRINTER_PROFILE:
        m_ticketDialogPage->SetFromDialog(m_printerProfile, m_controls->PrinterProfile);
        return true;
    default:
        return false;
    }
}

// The enumeration choice goes first because the contents of both profile lists depend on it. The
// base Apply runs last, and runs even when there are no controls to commit.
void ppEpsonColorManagement::Apply() {
    if (m_controls && m_ticketDialogPage) {
        m_ticketDialogPage->CommitFromDialog(m_enumerateAll, m_controls->EnumerateAllProfiles);
        m_ticketDialogPage->CommitFromDialog(m_inputProfile, m_controls->InputProfile);
        m_ticketDialogPage->CommitFromDialog(m_printerProfile, m_controls->PrinterProfile);
        m_ticketDialogPage->CommitFromDialog(m_intent, m_controls->Intent);
    }
    prtpage::Apply();
}

void ppEpsonColorManagement::Cancel() {
    prtpage::Cancel();
    if (!m_controls)
        return;
    // The casts give the braced list one common element type, which the loop needs to deduce it.
    // The enumeration control is reloaded before the two lists that depend on it, and a missing
    // control is skipped.
    for (PrintPropertyControl* control :
         {static_cast<PrintPropertyControl*>(m_controls->EnumerateAllProfiles),
          static_cast<PrintPropertyControl*>(m_controls->InputProfile),
          static_cast<PrintPropertyControl*>(m_controls->PrinterProfile),
          static_cast<PrintPropertyControl*>(m_controls->Intent)})
        if (control)
            control->Initialize();
}

std::string ppEpsonColorManagement::HelpTopic() const {
    return pages::HelpTopicOf("ppEpsonColorManagement");
}
