// ppOptions: binding and refresh of the options page, and its immediate commits.
#include "ppOptions.h"

#include "DarknessSpeedControls.h"
#include "OptionsPageIds.h"
#include "PageTable.h"
#include "extmodel.h"

namespace {
// Values of the two darkness-method buttons.
const int kDarknessRelative = 0;
// LevelControl compares the method control's selected option with these values, so they must match
// that control's options as well as the buttons bound in Init.
const int kDarknessAbsolute = 1;
}  // namespace

ppOptions::~ppOptions() = default;

// Only binds items and settles the double-heat box; the values arrive with the first full Refresh.
void ppOptions::Init() {
    ExtPrintTicketDialogPage::Init();
    m_usePrinterDarkness.Bind(this, IDC_OPTIONS_USE_PRINTER_DARKNESS);
    // Both buttons go into one radio item, each with its own value, so a commit of the item passes
    // on a single number, 0 or 1.
    m_darknessMethod.Bind(this, IDC_OPTIONS_DARKNESS_RELATIVE, kDarknessRelative);
    m_darknessMethod.Bind(this, IDC_OPTIONS_DARKNESS_ABSOLUTE, kDarknessAbsolute);
    m_darknessLabel.Bind(this, IDC_OPTIONS_DARKNESS_LABEL);
    m_level.Bind(this, IDC_OPTIONS_DARKNESS_LEVEL);
    m_levelValue.Bind(this, IDC_OPTIONS_DARKNESS_VALUE);
    if (m_doubleHeatItem) {
        // A model that is not an extmodel makes the cast null and counts as having no double heat.
        // On pages built without the box this block is skipped and m_doubleHeat stays false, which
        // keeps Refresh away from the unbound item.
        const extmodel* model = dynamic_cast<const extmodel*>(GetModel());
        m_doubleHeat = model && model->SupportsDoubleHeat();
        m_doubleHeatBox.Bind(this, IDC_OPTIONS_DOUBLE_HEAT);
        if (!m_doubleHeat)
            m_doubleHeatBox.Show(false);
    }
    m_useSpeedSettings.Bind(this, IDC_OPTIONS_USE_PRINTER_SPEEDS);
    m_encoding.Bind(this, IDC_OPTIONS_GRAPHICS_ENCODING);
    m_speedPrint.Bind(this, IDC_OPTIONS_SPEED_PRINT);
    m_speedSlew.Bind(this, IDC_OPTIONS_SPEED_SLEW);
    m_speedBackfeed.Bind(this, IDC_OPTIONS_SPEED_BACKFEED);
}

// Refresh and Command both ask here, so the slider is filled from and committed to the same
// control. Without a method control the relative level is used; with option 0 also the relative
// one, and with option 1 the absolute one. The result may be null.
PrintPropertyControl_Range* ppOptions::LevelControl() const {
    const PropertyControl_DarknessMethod* method = m_controls->DarknessMethod;
    if (method && method->GetSelectedOption() != kDarknessRelative)
        return m_controls->DarknessLevelAbsolute;
    return m_controls->DarknessLevelRelative;
}

// Takes the number from the slider and not from the property control, so the slider must have its
// position before this is called.
void ppOptions::ShowLevel() {
    EM_SetInt(IDC_OPTIONS_DARKNESS_VALUE, m_level.GetPos());
}

void ppOptions::ShowSpeedLabel(int labelId, const PrintPropertyControl* list) const {
    // A missing list leaves its label visible but disabled; the label is hidden only when a list
    // exists and is not visible.
    WM_Enable(labelId, list && list->IsEnabled());
    // A list the model hides takes its label with it: no label beside nothing.
    WM_Show(labelId, !list || list->IsVisible());
}

// Fills the items from their controls: everything when full is set, otherwise just the darkness or
// speed group that Command marked. Only the ticket page is tested for null, so the control block
// must be present whenever that page is.
void ppOptions::Refresh(bool full) {
    if (!m_ticketDialogPage)
        return;
    PrintTicketDialogPage& binding = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    // Loading an item must not be taken for a user's change and written back, so the group's
    // commits stay off until EnableCommits at the end. Each path past this point has to reach that
    // call.
    binding.DisableCommits(GetGroup());
    if (full) {
        binding.InitializeDialogControl(m_usePrinterDarkness, c.UsePrinterDarkness);
        binding.InitializeDialogControl(m_encoding, c.GraphicsEncoding, false);
        binding.InitializeDialogControl(m_useSpeedSettings, c.UseSpeedSettings);
    }
    if (full || m_darknessChanged) {
        // Looked up anew each time, because a click on the method buttons may have switched the
        // slider to the other level.
        PrintPropertyControl_Range* level = LevelControl();
        binding.InitializeDialogControl(m_level, level);
        // With the printer's darkness in use the level control is hidden; the slider still
        // shows the stored level, disabled.
        m_level.Show(level != nullptr);
        // Follows the slider's initialization, since it reads the position just set there.
        ShowLevel();
        binding.InitializeDialogControl(m_darknessMethod, c.DarknessMethod);
        // A missing check box counts as the page's own darkness: null or unchecked gives true,
        // checked gives false.
        const bool ownDarkness = !(c.UsePrinterDarkness && c.UsePrinterDarkness->IsChecked());
        m_darknessLabel.Enable(ownDarkness);
        m_levelValue.Enable(ownDarkness);
        if (m_doubleHeat)
            binding.InitializeDialogControl(m_doubleHeatBox, c.CitizenUseDoubleHeat);
        m_darknessChanged = false;
    }
    if (full || m_speedChanged) {
        binding.InitializeDialogControl(m_speedPrint, c.SpeedPrint);
        binding.InitializeDialogControl(m_speedSlew, c.SpeedSlew);
        binding.InitializeDialogControl(m_speedBackfeed, c.SpeedBackfeed);
        ShowSpeedLabel(IDC_OPTIONS_SPEED_PRINT_LABEL, c.SpeedPrint);
        ShowSpeedLabel(IDC_OPTIONS_SPEED_SLEW_LABEL, c.SpeedSlew);
        ShowSpeedLabel(IDC_OPTIONS_SPEED_BACKFEED_LABEL, c.SpeedBackfeed);
        m_speedChanged = false;
    }
    binding.EnableCommits(GetGroup());
}

// Commits the one item the notification names. Where other items depend on the new value a flag is
// set, and the next Refresh reloads that group.
bool ppOptions::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    if (!m_ticketDialogPage)
        return false;
    PrintTicketDialogPage& binding = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    if (id == IDC_OPTIONS_DARKNESS_LEVEL) {
        // Every scroll code: the item already holds the position the message carries.
        binding.CommitFromDialog(m_level, LevelControl());
        // The number follows the slider directly, so dragging needs no flag and no reload of the
        // darkness group.
        ShowLevel();
        return true;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_OPTIONS_USE_PRINTER_DARKNESS:
            binding.CommitFromDialog(m_usePrinterDarkness, c.UsePrinterDarkness);
            m_darknessChanged = true;
            return true;
        case IDC_OPTIONS_DARKNESS_RELATIVE:
        case IDC_OPTIONS_DARKNESS_ABSOLUTE:
            binding.CommitFromDialog(m_darknessMethod, c.DarknessMethod);
            // The slider still shows the previous method's level; the flag makes Refresh load it
            // from the other control. After a change from 0 to 1, for example, it takes the
            // absolute level.
            m_darknessChanged = true;
            return true;
        case IDC_OPTIONS_DOUBLE_HEAT:
            binding.CommitFromDialog(m_doubleHeatBox, c.CitizenUseDoubleHeat);
            return true;
        case IDC_OPTIONS_USE_PRINTER_SPEEDS:
            binding.CommitFromDialog(m_useSpeedSettings, c.UseSpeedSettings);
            // The speed lists and their labels depend on this box for being enabled or shown, so
            // they are reloaded.
            m_speedChanged = true;
            return true;
        }
    }
    if (code == CBN_SELCHANGE) {
        switch (id) {
        case IDC_OPTIONS_GRAPHICS_ENCODING:
            binding.CommitFromDialog(m_encoding, c.GraphicsEncoding);
            return true;
        case IDC_OPTIONS_SPEED_PRINT:
            binding.CommitFromDialog(m_speedPrint, c.SpeedPrint);
            return true;
        case IDC_OPTIONS_SPEED_SLEW:
            binding.CommitFromDialog(m_speedSlew, c.SpeedSlew);
            return true;
        case IDC_OPTIONS_SPEED_BACKFEED:
            binding.CommitFromDialog(m_speedBackfeed, c.SpeedBackfeed);
            return true;
        }
    }
    // Ids that neither switch lists, and other notification codes, end here as not handled.
    return false;
}

std::string ppOptions::HelpTopic() const {
    return pages::HelpTopicOf("ppOptions");
}
