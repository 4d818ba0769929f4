// ppKioskSettings: the kiosk cutter dialog. Partial cut (the record's post-print action, which
// the stock page commits at once) decides which of uncut amount and loop length is in use.
#include "ppKioskSettings.h"

#include "KioskControls.h"
#include "MediaControls.h"
#include "PageTable.h"
#include "StockPageIds.h"
#include "extconfig.h"

namespace {
// The current-page choice under which the presenter retracts a page after its timeout.
const int kCurrentPageRetract = 2;
}  // namespace

ppKioskSettings::~ppKioskSettings() = default;

std::string ppKioskSettings::HelpTopic() const {
    return pages::HelpTopicOf("ppKioskSettings");
}

// Reads the feed mode from the configuration on every call and keeps no copy, so Refresh and Apply
// follow whatever the stock page has committed by then. The cast is unchecked: GetConfig() must
// return a non-null extconfig here.
bool ppKioskSettings::PartialCut() const {
    return static_cast<const extconfig*>(GetConfig())->FeedMode == extconfig::kFeedPartialCut;
}

// Binds each item to its window control and fills the value items from their property controls. If
// the ticket page or the control block is absent after the base Init, the items stay unbound;
// Refresh, Command and Apply test the same pair before they touch an item.
void ppKioskSettings::Init() {
    ExtPrintTicketDialogPage::Init();
    if (!m_ticketDialogPage || !m_controls)
        return;
    PrintTicketDialogPage& dialog = *m_ticketDialogPage;
    const PropertyControlBlock& c = *m_controls;
    // The control is updated before its item is filled from it below, so the item starts from the
    // updated state.
    if (c.UncutAmount_Kiosk)
        c.UncutAmount_Kiosk->UpdateControl();
    m_cutMargin.Bind(this, IDC_KIOSK_CUT_MARGIN);
    dialog.InitializeDialogControl(m_cutMargin, c.CutMargin_Kiosk);
    m_uncutAmount.Bind(this, IDC_KIOSK_UNCUT_AMOUNT);
    dialog.InitializeDialogControl(m_uncutAmount, c.UncutAmount_Kiosk);
    m_uncutAmountLabel.Bind(this, IDC_KIOSK_UNCUT_AMOUNT_LABEL);
    m_currentPage.Bind(this, IDC_KIOSK_CURRENT_PAGE);
    dialog.InitializeDialogControl(m_currentPage, c.CurrentPage_Kiosk, false);
    m_newPage.Bind(this, IDC_KIOSK_NEW_PAGE);
    dialog.InitializeDialogControl(m_newPage, c.NewPage_Kiosk, false);
    m_retractTimeout.Bind(this, IDC_KIOSK_RETRACT_TIMEOUT);
    dialog.InitializeDialogControl(m_retractTimeout, c.RetractTimeout_Kiosk);
    m_retractTimeoutLabel.Bind(this, IDC_KIOSK_RETRACT_TIMEOUT_LABEL);
    m_retractTimeoutUnit.Bind(this, IDC_KIOSK_RETRACT_TIMEOUT_UNIT);
    m_loopLengthLabel.Bind(this, IDC_KIOSK_LOOP_LENGTH_LABEL);
    m_loopLength.Bind(this, IDC_KIOSK_LOOP_LENGTH);
    dialog.InitializeDialogControl(m_loopLength, c.LoopLength_Kiosk);
    m_wallCompensation.Bind(this, IDC_KIOSK_WALL_COMPENSATION);
    dialog.InitializeDialogControl(m_wallCompensation, c.WallCompensation_Kiosk);
    m_presentLength.Bind(this, IDC_KIOSK_PRESENT_LENGTH);
    dialog.InitializeDialogControl(m_presentLength, c.PresentLength_Kiosk);
}

// Redraws the three groups that Command marks as changed, or all of them when full is set, and
// clears each flag once its group is done. The cut mode is read once at the top, so the groups
// agree on it within one pass.
void ppKioskSettings::Refresh(bool full) {
    if (!m_ticketDialogPage || !m_controls)
        return;
    PrintTicketDialogPage& dialog = *m_ticketDialogPage;
    const PropertyControlBlock& c = *m_controls;
    // Filling an item can raise the same notifications as a user's edit, so commits for the group
    // are off until the matching EnableCommits at the end. A return added between the two would
    // leave them off.
    dialog.DisableCommits(GetGroup());
    const bool partialCut = PartialCut();
    if (full || m_cutChanged) {
        if (partialCut)
            dialog.InitializeDialogControl(m_uncutAmount, c.UncutAmount_Kiosk);
        // The two lengths exclude each other: partial cut enables this label and disables the loop
        // length's label below, and only the length in use is refilled from its control.
        m_uncutAmountLabel.Enable(partialCut);
        dialog.InitializeDialogControl(m_cutMargin, c.CutMargin_Kiosk);
        m_cutChanged = false;
    }
    if (full || m_loopChanged) {
        m_loopLengthLabel.Enable(!partialCut);
        if (!partialCut)
            dialog.InitializeDialogControl(m_loopLength, c.LoopLength_Kiosk);
        dialog.InitializeDialogControl(m_wallCompensation, c.WallCompensation_Kiosk);
        dialog.InitializeDialogControl(m_presentLength, c.PresentLength_Kiosk);
        m_loopChanged = false;
    }
    if (full || m_pageChanged) {
        if (c.NewPage_Kiosk)
            c.NewPage_Kiosk->Initialize();
        dialog.InitializeDialogControl(m_newPage, c.NewPage_Kiosk, false);
        // The control is updated first and the item filled from it afterwards; the other way round
        // the item would show the state before the update.
        if (c.RetractTimeout_Kiosk)
            c.RetractTimeout_Kiosk->UpdateControl();
        dialog.InitializeDialogControl(m_retractTimeout, c.RetractTimeout_Kiosk);
        // True only without partial cut and with choice 2 selected. With partial cut the result is
        // false even for choice 2, and an empty selection yields -1, which is false as well.
        const bool retracts =
            !partialCut && m_currentPage.GetSelectedData(-1) == kCurrentPageRetract;
        m_retractTimeoutLabel.Enable(retracts);
        m_retractTimeoutUnit.Enable(retracts);
        // This has to come after the item was filled from its control above, or the stored timeout
        // would reappear in a field that is not in use.
        if (!retracts)
            m_retractTimeout.SetText(OString());
        m_pageChanged = false;
    }
    dialog.EnableCommits(GetGroup());
}

// Moves one edited item into its property control and marks its group for the next Refresh; the
// record is untouched until Apply. True means the notification was handled.
bool ppKioskSettings::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    if (!m_ticketDialogPage || !m_controls)
        return false;
    PrintTicketDialogPage& dialog = *m_ticketDialogPage;
    const PropertyControlBlock& c = *m_controls;
    if (code == CBN_SELCHANGE && id == IDC_KIOSK_CURRENT_PAGE) {
        dialog.SetFromDialog(m_currentPage, c.CurrentPage_Kiosk);
        m_pageChanged = true;
        return true;
    }
    // Edit fields are taken over when they lose focus, so a half-typed number never reaches its
    // control.
    if (code != EN_KILLFOCUS)
        return false;
    switch (id) {
    case IDC_KIOSK_CUT_MARGIN:
        dialog.SetFromDialog(m_cutMargin, c.CutMargin_Kiosk);
        m_cutChanged = true;
        return true;
    case IDC_KIOSK_UNCUT_AMOUNT:
        // A disabled field belongs to the cut mode not in use; its text must not overwrite the
        // control's value.
        if (!m_uncutAmount.IsEnabled())
            return false;
        dialog.SetFromDialog(m_uncutAmount, c.UncutAmount_Kiosk);
        m_cutChanged = true;
        return true;
    case IDC_KIOSK_LOOP_LENGTH:
        dialog.SetFromDialog(m_loopLength, c.LoopLength_Kiosk);
        m_loopChanged = true;
        return true;
    case IDC_KIOSK_WALL_COMPENSATION:
        dialog.SetFromDialog(m_wallCompensation, c.WallCompensation_Kiosk);
        m_loopChanged = true;
        return true;
    case IDC_KIOSK_PRESENT_LENGTH:
        dialog.SetFromDialog(m_presentLength, c.PresentLength_Kiosk);
        m_loopChanged = true;
        return true;
    case IDC_KIOSK_RETRACT_TIMEOUT:
        // Refresh blanks the timeout when pages are not retracted, and this test keeps the blank
        // text of a disabled field out of the control.
        if (!m_retractTimeout.IsEnabled())
            return false;
        dialog.SetFromDialog(m_retractTimeout, c.RetractTimeout_Kiosk);
        m_pageChanged = true;
        return true;
    default:
        return false;
    }
}

// Commits the dialog's values into the record from the items themselves, so an edit counts even if
// no Refresh followed it.
void ppKioskSettings::Apply() {
    if (m_ticketDialogPage && m_controls) {
        PrintTicketDialogPage& dialog = *m_ticketDialogPage;
        const PropertyControlBlock& c = *m_controls;
        dialog.CommitFromDialog(m_cutMargin, c.CutMargin_Kiosk);
        // Only the length that the cut mode uses is written; the other one keeps its value in the
        // record.
        if (PartialCut())
            dialog.CommitFromDialog(m_uncutAmount, c.UncutAmount_Kiosk);
        else
            dialog.CommitFromDialog(m_loopLength, c.LoopLength_Kiosk);
        dialog.CommitFromDialog(m_newPage, c.NewPage_Kiosk);
        dialog.CommitFromDialog(m_currentPage, c.CurrentPage_Kiosk);
        // Under the other choices Refresh has emptied the field, and committing it would hand over
        // the empty text instead of a timeout.
        if (m_currentPage.GetSelectedData(-1) == kCurrentPageRetract)
            dialog.CommitFromDialog(m_retractTimeout, c.RetractTimeout_Kiosk);
        dialog.CommitFromDialog(m_wallCompensation, c.WallCompensation_Kiosk);
        dialog.CommitFromDialog(m_presentLength, c.PresentLength_Kiosk);
    }
    // Stands outside the test, so the base page's Apply runs even when there are no controls to
    // commit.
    prtpage::Apply();
}

// Undoes what Command put into the property controls by initializing each one again. A model may
// lack some of them, hence the null test. A control added to this dialog must join the list, or
// its abandoned edit would outlive Cancel.
void ppKioskSettings::Cancel() {
    prtpage::Cancel();
    if (!m_controls)
        return;
    const PropertyControlBlock& c = *m_controls;
    for (PrintPropertyControl* control : std::initializer_list<PrintPropertyControl*>{
             c.CutMargin_Kiosk, c.UncutAmount_Kiosk, c.CurrentPage_Kiosk, c.NewPage_Kiosk,
             c.RetractTimeout_Kiosk, c.LoopLength_Kiosk, c.WallCompensation_Kiosk,
             c.PresentLength_Kiosk})
        if (control)
            control->Initialize();
}
