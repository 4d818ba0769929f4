// ppOptions_EpsonESC: the options page of ESC/Label models.
#include "ppOptions_EpsonESC.h"

#include "ColorControls.h"
#include "DarknessSpeedControls.h"
#include "EscLabelPageIds.h"
#include "PageItems.h"
#include "PageProcedure.h"
#include "PageTable.h"
#include "UserData.h"
#include "EscLabelModel.h"
#include "ppAdvancedOptions_EpsonESC.h"
#include "ppEpsonColorManagement.h"
#include "ppEpsonSpotColor.h"
#include "ppEpsonVividColors.h"

namespace {

// Colour-correction modes with a dialog of their own.
const int32_t kColorModeVivid = 0;
const int32_t kColorModeManaged = 1;
// The spot-colour list holds one entry before the first table.
const int kSpotTableFirstEntry = 1;

}  // namespace

ppOptions_EpsonESC::~ppOptions_EpsonESC() = default;

std::string ppOptions_EpsonESC::HelpTopic() const {
    return pages::HelpTopicOf("ppOptions_EpsonESC");
}

// Binds the items of both model families and then hides those the current family does not use.
// Refresh and Command divide the work by the same IsCWModel test, so an item moved between
// families has to change in all three.
void ppOptions_EpsonESC::Init() {
    ExtPrintTicketDialogPage::Init();
    m_usePrinterDarkness.Bind(this, IDC_ESC_USE_PRINTER_DARKNESS);
    m_darknessLabel.Bind(this, IDC_ESC_DARKNESS_LABEL);
    m_darkness.Bind(this, IDC_ESC_DARKNESS, IDC_ESC_DARKNESS_VALUE);
    m_colorSettings.Bind(this, IDC_ESC_COLOR_SETTINGS);
    m_colorMode.Bind(this, IDC_ESC_COLOR_MODE);
    m_blackRatio.Bind(this, IDC_ESC_BLACK_CMY_RATIO, IDC_ESC_BLACK_CMY_RATIO_VALUE);
    m_useDefaultCMY.Bind(this, IDC_ESC_USE_DEFAULT_CMY);
    m_speedLabel.Bind(this, IDC_ESC_SPEED_LABEL);
    m_useSpeed.Bind(this, IDC_ESC_USE_SPEED);
    m_speedUnit.Bind(this, IDC_ESC_SPEED_UNIT);
    m_speed.Bind(this, IDC_ESC_SPEED);
    m_advanced.Bind(this, IDC_ESC_ADVANCED);
    m_spotTable.Bind(this, IDC_ESC_SPOT_TABLE);
    m_spotColors.Bind(this, IDC_ESC_SPOT_COLORS);
    m_spotTableLabel.Bind(this, IDC_ESC_SPOT_TABLE_LABEL);
    if (!IsCWModel(*this)) {
        ShowItems(
            {&m_colorSettings, &m_useDefaultCMY, &m_spotTable, &m_spotColors, &m_spotTableLabel},
            false);
    } else {
        // The ratio labels are bound for CW models only; Refresh enables or disables them in its
        // CW branch alone.
        m_ratioLabel.Bind(this, IDC_ESC_BLACK_CMY_RATIO_LABEL);
        m_moreBlackLabel.Bind(this, IDC_ESC_MORE_BLACK_LABEL);
        m_moreCMYLabel.Bind(this, IDC_ESC_MORE_CMY_LABEL);
        // CW models print at the printer's speed: the advanced button takes the speed row.
        ShowItems({&m_speedLabel, &m_useSpeed, &m_speedUnit, &m_speed}, false);
        m_advanced.MoveToRow(m_speedLabel);
    }
    m_darknessChanged = false;
    m_colorModeChanged = false;
    m_speedChanged = false;
    // Refresh looks at this flag alone for the ratio items and not at full, so it must start as
    // true for the first pass to set their enabled state.
    m_defaultCMYChanged = true;
    // -1 means that no table chosen in the spot-colour dialog is waiting to be selected.
    m_spotTableIndex = -1;
}

// Loads the items from their controls, group by group, for a full refresh or a set flag. It tests
// neither the ticket page nor the control block, so both must exist before it is called.
void ppOptions_EpsonESC::Refresh(bool full) {
    PrintTicketDialogPage& ticket = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    const bool cw = IsCWModel(*this);
    // Keeps the loading below from being committed as if the user had made the changes. The
    // spot-table step turns commits on early for its own commit.
    ticket.DisableCommits(GetGroup());
    if (full)
        ticket.InitializeDialogControl(m_usePrinterDarkness, c.UsePrinterDarkness);
    if (full || m_darknessChanged) {
        ticket.InitializeDialogControl(m_darkness.Slider(), c.DarknessLevelRelative);
        m_darkness.ShowPosition();
        // The page's own darkness applies unless the check box exists and is checked; only then
        // are the label and the number disabled.
        const bool own = !(c.UsePrinterDarkness && c.UsePrinterDarkness->IsChecked());
        m_darknessLabel.Enable(own);
        m_darkness.Value().Enable(own);
        m_darknessChanged = false;
    }
    if (full) {
        ticket.InitializeDialogControl(m_blackRatio.Slider(), c.EpsonBlackCMYratio);
        m_blackRatio.ShowPosition();
    }
    if (full || m_colorModeChanged) {
        ticket.InitializeDialogControl(m_colorMode, c.EpsonColorCorrectionMode, false);
        if (cw) {
            // With nothing selected the vivid mode is assumed. Mode 0 shows the button with the
            // vivid text, mode 1 with the colour-management text, and any other mode hides it.
            // OpenColorDialog uses the same fallback, so the button's text and the dialog it opens
            // agree.
            const int32_t mode = m_colorMode.GetSelectedData(kColorModeVivid);
            m_colorSettings.Show(mode == kColorModeVivid || mode == kColorModeManaged);
            m_colorSettings.SetText(GetString(mode == kColorModeManaged
                                                  ? IDS_ESC_COLOR_MANAGEMENT_BUTTON
                                                  : IDS_ESC_VIVID_COLORS_BUTTON));
        }
        m_colorModeChanged = false;
    }
    // The speed items are hidden on CW models and the default-CMY box on the others, so each
    // family loads only its own.
    if (!cw) {
        if (full)
            ticket.InitializeDialogControl(m_useSpeed, c.UseSpeedSettings);
        if (full || m_speedChanged) {
            ticket.InitializeDialogControl(m_speed, c.SpeedPrint);
            m_speedUnit.Enable(c.SpeedPrint && c.SpeedPrint->IsEnabled());
            m_speedChanged = false;
        }
    } else {
        if (full)
            ticket.InitializeDialogControl(m_useDefaultCMY, c.EpsonUseDefaultCMY);
        if (m_defaultCMYChanged) {
            // While the default ratio is in use, the slider, its number and its three labels are
            // all disabled; a missing check box leaves them enabled.
            const bool own = !(c.EpsonUseDefaultCMY && c.EpsonUseDefaultCMY->IsChecked());
            EnableItems({&m_ratioLabel, &m_moreBlackLabel, &m_moreCMYLabel, &m_blackRatio.Slider(),
                         &m_blackRatio.Value()},
                        own);
            m_defaultCMYChanged = false;
        }
    }
    if (cw && (full || m_spotTableChanged)) {
        // The stored tables may have changed in the spot-colour dialog.
        if (c.SpotColorTable)
            c.SpotColorTable->RunDelayedConfiguration();
        ticket.InitializeDialogControl(m_spotTable, c.SpotColorTable, false);
        // Only a table chosen in the spot-colour dialog is selected here. With a negative index
        // the list keeps the selection it just took from its control.
        if (m_spotTableChanged && m_spotTableIndex >= 0) {
            // The index counts tables and the list has one entry before them: table 0 is at
            // position 1, table 3 at position 4.
            m_spotTable.SetSelection(m_spotTableIndex + kSpotTableFirstEntry);
            // Commits have been off since the top of the method, and this selection is a real
            // change that has to be stored, so they go on before the commit.
            ticket.EnableCommits(GetGroup());
            ticket.CommitFromDialog(m_spotTable, c.SpotColorTable);
            // The choice is used up once committed; otherwise a later refresh would put it back
            // over a table the user has picked in the list since.
            m_spotTableIndex = -1;
        }
        m_spotTableChanged = false;
    }
    ticket.EnableCommits(GetGroup());
}

// Reloads the colour mode and the button that depends on it each time the page becomes active,
// along with any group still marked as changed.
bool ppOptions_EpsonESC::SetActive() {
    m_colorModeChanged = true;
    Refresh(false);
    return true;
}

// Commits the named item at once, or opens the dialog of a button. Like Refresh it relies on the
// ticket page and the control block being present.
bool ppOptions_EpsonESC::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    PrintTicketDialogPage& ticket = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    switch (id) {
    case IDC_ESC_USE_PRINTER_DARKNESS:
        if (code != BN_CLICKED)
            return false;
        ticket.CommitFromDialog(m_usePrinterDarkness, c.UsePrinterDarkness);
        m_darknessChanged = true;
        return true;
    case IDC_ESC_DARKNESS:
        // Runs for every notification code of the slider, so the number keeps up while it is
        // dragged. The method then returns the commit's own result.
        m_darkness.ShowPosition();
        return ticket.CommitFromDialog(m_darkness.Slider(), c.DarknessLevelRelative);
    case IDC_ESC_BLACK_CMY_RATIO:
        m_blackRatio.ShowPosition();
        return ticket.CommitFromDialog(m_blackRatio.Slider(), c.EpsonBlackCMYratio);
    case IDC_ESC_COLOR_MODE:
        if (code != CBN_SELCHANGE)
            return false;
        ticket.CommitFromDialog(m_colorMode, c.EpsonColorCorrectionMode);
        // The settings button exists for CW models only, so other models have nothing to redraw
        // after a change of mode.
        if (IsCWModel(*this))
            m_colorModeChanged = true;
        return true;
    case IDC_ESC_USE_SPEED:
        if (code != BN_CLICKED)
            return false;
        ticket.CommitFromDialog(m_useSpeed, c.UseSpeedSettings);
        m_speedChanged = true;
        return true;
    case IDC_ESC_SPEED:
        // The code is tested first, so other notifications of the list, such as its opening,
        // return false without committing.
        return code == CBN_SELCHANGE && ticket.CommitFromDialog(m_speed, c.SpeedPrint);
    case IDC_ESC_USE_DEFAULT_CMY:
        if (code != BN_CLICKED)
            return false;
        ticket.CommitFromDialog(m_useDefaultCMY, c.EpsonUseDefaultCMY);
        m_defaultCMYChanged = true;
        return true;
    case IDC_ESC_SPOT_TABLE:
        // A table picked directly in the list is committed right away and needs neither the
        // pending index nor the changed flag.
        return code == CBN_SELCHANGE && ticket.CommitFromDialog(m_spotTable, c.SpotColorTable);
    case IDC_ESC_COLOR_SETTINGS:
        if (code == BN_CLICKED)
            OpenColorDialog();
        return false;
    case IDC_ESC_SPOT_COLORS:
        if (code == BN_CLICKED)
            OpenSpotColorDialog();
        return false;
    case IDC_ESC_ADVANCED:
        if (code == BN_CLICKED)
            DialogModal(L"DLG_EPSON_ADVANCED_OPTIONS", &PageProcedure<ppAdvancedOptions_EpsonESC>);
        return false;
    default:
        return false;
    }
}

// Picks the dialog by the mode selected in the list. Modes other than 0 and 1 have no dialog, and
// Refresh hides the button for them.
void ppOptions_EpsonESC::OpenColorDialog() {
    switch (m_colorMode.GetSelectedData(kColorModeVivid)) {
    case kColorModeVivid:
        DialogModal(L"DLG_EPSON_VIVID_COLORS", &PageProcedure<ppEpsonVividColors>);
        break;
    case kColorModeManaged:
        DialogModal(L"DLG_EPSON_ICM", &PageProcedure<ppEpsonColorManagement>);
        break;
    default:
        break;
    }
}

// Trades values with the dialog through the owner's user data: the list position goes in as an
// address, and the chosen table index comes back as a plain value. Without an owner there is no
// place for either, so nothing opens.
void ppOptions_EpsonESC::OpenSpotColorDialog() {
    prtui* ui = GetOwner();
    if (!ui)
        return;
    // This is the raw list position, counting the entry before the first table, whereas the index
    // that comes back does not count it. The variable is declared outside the block below so that
    // it outlives the entry holding its address.
    int position = m_spotTable.GetSelection();
    {
        // The dialog reads the chosen position through this address while it is open.
        pages::ScopedUserData scoped(*ui, pages::kSPIndexFromOptions, &position);
        // The call is modal and returns after the dialog has closed, so the scoped entry covers
        // the dialog's whole life and is gone right after it.
        DialogModal(L"DLG_EPSON_SPOT_COLOR", &PageProcedure<ppEpsonSpotColor>);
    }
    uintptr_t chosen = 0;
    // The step through the signed type preserves a negative index: a -1 stored as an unsigned
    // value comes back as -1. If the dialog left no entry, the result is -1 too.
    m_spotTableIndex = ui->GetUserData(pages::kSPIndex, chosen)
                           ? static_cast<int>(static_cast<intptr_t>(chosen))
                           : -1;
    // Left in place, this result would be read again after a later dialog that stores none.
    ui->RemoveUserData(pages::kSPIndex);
    // Set even when no table was chosen, because the dialog may have changed the stored tables and
    // the list must be reloaded from them.
    m_spotTableChanged = true;
}
