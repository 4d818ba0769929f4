// ppAdvancedOptions_EpsonESC: the advanced options dialog of ESC/Label models.
#include "ppAdvancedOptions_EpsonESC.h"

#include "EscLabelControls.h"
#include "EscLabelPageIds.h"
#include "PageItems.h"
#include "PageTable.h"
#include "EscLabelModel.h"

ppAdvancedOptions_EpsonESC::~ppAdvancedOptions_EpsonESC() = default;

std::string ppAdvancedOptions_EpsonESC::HelpTopic() const {
    return pages::HelpTopicOf("ppAdvancedOptions_EpsonESC");
}

// Every item is bound first, whatever the model, since the branches below hide items and read
// positions through these bindings. CW models keep the direction, suction and drying items, other
// models keep head maintenance, and the bar width is common to both.
void ppAdvancedOptions_EpsonESC::Init() {
    ExtPrintTicketDialogPage::Init();
    m_usePrinterBarWidth.Bind(this, IDC_ESC_USE_PRINTER_BAR_WIDTH);
    m_barWidth.Bind(this, IDC_ESC_BAR_WIDTH, IDC_ESC_BAR_WIDTH_VALUE);
    m_barWidthLabel.Bind(this, IDC_ESC_BAR_WIDTH_LABEL);
    m_bidirectional.Bind(this, IDC_ESC_BIDIRECTIONAL);
    m_autoSuction.Bind(this, IDC_ESC_AUTO_SUCTION);
    m_suction.Bind(this, IDC_ESC_SUCTION, IDC_ESC_SUCTION_VALUE);
    m_inkDrying.Bind(this, IDC_ESC_INK_DRYING);
    m_headMaintenance.Bind(this, IDC_ESC_HEAD_MAINTENANCE);
    m_headMaintenanceLabel.Bind(this, IDC_ESC_HEAD_MAINTENANCE_LABEL);
    m_headMaintenanceNote.Bind(this, IDC_ESC_HEAD_MAINTENANCE_NOTE);
    m_printDirectionLabel.Bind(this, IDC_ESC_PRINT_DIRECTION_LABEL);
    m_suctionModeLabel.Bind(this, IDC_ESC_SUCTION_MODE_LABEL);
    m_suctionLabel.Bind(this, IDC_ESC_SUCTION_LABEL);
    m_weakLabel.Bind(this, IDC_ESC_SUCTION_WEAK_LABEL);
    m_strongLabel.Bind(this, IDC_ESC_SUCTION_STRONG_LABEL);
    m_inkDryingLabel.Bind(this, IDC_ESC_INK_DRYING_LABEL);
    m_inkDryingUnit.Bind(this, IDC_ESC_INK_DRYING_UNIT);
    if (IsCWModel(*this)) {
        ShowItems({&m_headMaintenance, &m_headMaintenanceNote, &m_headMaintenanceLabel}, false);
    } else {
        ShowItems({&m_bidirectional, &m_autoSuction, &m_suction.Slider(), &m_suction.Value(),
                   &m_inkDrying, &m_printDirectionLabel, &m_suctionModeLabel, &m_suctionLabel,
                   &m_weakLabel, &m_strongLabel, &m_inkDryingLabel, &m_inkDryingUnit},
                  false);
        // Head maintenance moves up into the first row of the CW items.
        const int dy =
            m_printDirectionLabel.GetBounds().top - m_headMaintenanceLabel.GetBounds().top;
        // The distance dy has to be taken before this move: afterwards both labels have the same
        // top and it would be 0. With the rows at 20 and 140, dy is -120 and the other two items
        // follow the label up by that much.
        m_headMaintenanceLabel.MoveToRow(m_printDirectionLabel);
        m_headMaintenance.MoveBy(0, dy);
        m_headMaintenanceNote.MoveBy(0, dy);
    }
    // The flags serve later partial refreshes; the first filling depends on a call with full set.
    m_barWidthChanged = false;
    m_suctionChanged = false;
}

// A full call fills everything. Otherwise only the parts that Command has flagged are refilled, so
// a slider the user has moved but not yet applied keeps its position.
void ppAdvancedOptions_EpsonESC::Refresh(bool full) {
    PrintTicketDialogPage& ticket = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    const bool cw = IsCWModel(*this);
    // Filling an item can raise the same notifications as the user does, so commits for this group
    // stay off until the end. A return added in between would leave them off.
    ticket.DisableCommits(GetGroup());
    if (full) {
        ticket.InitializeDialogControl(m_usePrinterBarWidth, c.EpsonUsePrinterBarWidth);
        if (cw) {
            ticket.InitializeDialogControl(m_bidirectional, c.EpsonBiDirectional);
            ticket.InitializeDialogControl(m_autoSuction, c.EpsonAutoSuction);
            ticket.InitializeDialogControl(m_inkDrying, c.EpsonInkDryingTime);
        } else {
            ticket.InitializeDialogControl(m_headMaintenance, c.EpsonHeadMaintenanceMode);
        }
    }
    if (full || m_barWidthChanged) {
        // The control brings itself up to date before its value is shown, as the check box may
        // just have changed what applies to it.
        if (c.EpsonBarWidth)
            c.EpsonBarWidth->UpdateControl();
        ticket.InitializeDialogControl(m_barWidth.Slider(), c.EpsonBarWidth);
        m_barWidth.ShowPosition();
        // Without a check box control the width counts as the user's own, and its label and value
        // are enabled.
        const bool own = !(c.EpsonUsePrinterBarWidth && c.EpsonUsePrinterBarWidth->IsChecked());
        EnableItems({&m_barWidthLabel, &m_barWidth.Value()}, own);
        // If the flag stayed set, each later Refresh would put the slider back to the control's
        // value and lose a move that is read at Apply.
        m_barWidthChanged = false;
    }
    // Other models have these items hidden, so even a full refresh passes them by.
    if (cw && (full || m_suctionChanged)) {
        if (c.EpsonSuctionStrength)
            c.EpsonSuctionStrength->UpdateControl();
        ticket.InitializeDialogControl(m_suction.Slider(), c.EpsonSuctionStrength);
        m_suction.ShowPosition();
        m_suction.Value().Enable(!(c.EpsonAutoSuction && c.EpsonAutoSuction->IsChecked()));
        m_suctionChanged = false;
    }
    ticket.EnableCommits(GetGroup());
}

// The two check boxes go to their controls at once because a slider depends on each; the flag
// leaves the slider's refill to the next Refresh. Moving a slider updates just the number beside
// it.
bool ppAdvancedOptions_EpsonESC::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    PrintTicketDialogPage& ticket = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    switch (id) {
    case IDC_ESC_USE_PRINTER_BAR_WIDTH:
        // Other notifications of the button are reported as not handled.
        if (code != BN_CLICKED)
            return false;
        ticket.SetFromDialog(m_usePrinterBarWidth, c.EpsonUsePrinterBarWidth);
        m_barWidthChanged = true;
        return true;
    case IDC_ESC_AUTO_SUCTION:
        if (code != BN_CLICKED)
            return false;
        ticket.SetFromDialog(m_autoSuction, c.EpsonAutoSuction);
        m_suctionChanged = true;
        return true;
    case IDC_ESC_BAR_WIDTH:
        m_barWidth.ShowPosition();  // read at Apply
        return true;
    case IDC_ESC_SUCTION:
        m_suction.ShowPosition();
        return true;
    default:
        return false;
    }
}

// Commits the items of the model's own group and the common ones. Refresh never fills the hidden
// group, so committing it would write values that do not come from the controls.
void ppAdvancedOptions_EpsonESC::Apply() {
    PrintTicketDialogPage& ticket = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    ticket.CommitFromDialog(m_usePrinterBarWidth, c.EpsonUsePrinterBarWidth);
    ticket.CommitFromDialog(m_barWidth.Slider(), c.EpsonBarWidth);
    if (IsCWModel(*this)) {
        ticket.CommitFromDialog(m_bidirectional, c.EpsonBiDirectional);
        ticket.CommitFromDialog(m_autoSuction, c.EpsonAutoSuction);
        ticket.CommitFromDialog(m_suction.Slider(), c.EpsonSuctionStrength);
        ticket.CommitFromDialog(m_inkDrying, c.EpsonInkDryingTime);
    } else {
        ticket.CommitFromDialog(m_headMaintenance, c.EpsonHeadMaintenanceMode);
    }
    // The base runs last, once the page's values are in the controls.
    ExtPrintTicketDialogPage::Apply();
}

// Command may already have changed the check box controls before Cancel, so they are initialized
// again along with the rest. The list covers both model groups without asking for the model.
void ppAdvancedOptions_EpsonESC::Cancel() {
    ExtPrintTicketDialogPage::Cancel();
    PropertyControlBlock& c = *m_controls;
    PrintPropertyControl* touched[] = {c.EpsonUsePrinterBarWidth, c.EpsonBarWidth,
                                       c.EpsonBiDirectional,      c.EpsonAutoSuction,
                                       c.EpsonSuctionStrength,    c.EpsonInkDryingTime,
                                       c.EpsonHeadMaintenanceMode};
    // A control may be null, here as in Refresh, and is then skipped.
    for (PrintPropertyControl* control : touched)
        if (control)
            control->Initialize();
}
