// ppPrinterOptions: binding, refresh and commits of the printer's registry settings, the
// default-prefix button and the prefix check at OK.
#include "ppPrinterOptions.h"

#include "OptionsPageIds.h"
#include "PageTable.h"
#include "PrinterSettingsControls.h"
#include "extstream.h"
#include "PageServices.h"

namespace {
const wchar_t kPrefixFontFace[] = L"Lucida Console";
const int kPointsPerInch = 72;

// Together with Reload this lets Apply and Cancel walk the whole of SettingControls without
// testing for entries that are null because the control is not registered.
void Commit(PrintPropertyControl* control) {
    if (control)
        control->Commit();
}

void Reload(PrintPropertyControl* control) {
    if (control)
        control->Initialize();
}
}  // namespace

// The prefix lists use the font without owning it, so it is deleted here and not earlier.
ppPrinterOptions::~ppPrinterOptions() {
    if (m_prefixFont)
        DeleteObject(m_prefixFont);
}

// Binds the items and gives the three prefix lists their fixed-pitch font. Values are not loaded
// here but in Refresh(true).
void ppPrinterOptions::Init() {
    ExtPrintTicketDialogPage::Init();
    PrintPropertyControlGroup::InitializeDelayedFeatures(GetGroup(), nullptr);
    m_firmware.Bind(this, IDC_PRINTEROPTIONS_FIRMWARE);
    m_firmwareLabel.Bind(this, IDC_PRINTEROPTIONS_FIRMWARE_LABEL);
    m_formatPrefix.Bind(this, IDC_PRINTEROPTIONS_FORMAT_PREFIX);
    m_controlPrefix.Bind(this, IDC_PRINTEROPTIONS_CONTROL_PREFIX);
    m_hexPrefix.Bind(this, IDC_PRINTEROPTIONS_HEX_PREFIX);
    // The height needs the window's pixels per inch; the device context goes back at once.
    if (HDC dc = GetDC(GetWindow())) {
        // Zeroed first, so the fields not set below take their defaults and the copied face name
        // always ends in a null: wcsncpy writes at most LF_FACESIZE - 1 characters.
        LOGFONTW font = {};
        // Points become pixels: 9 points at 96 pixels per inch give 9 * 96 / 72 = 12, at 144 they
        // give 18. The minus sign asks GDI for the character height instead of the cell height.
        font.lfHeight = -MulDiv(kPrefixFontPoints, GetDeviceCaps(dc, LOGPIXELSY), kPointsPerInch);
        ReleaseDC(GetWindow(), dc);
        font.lfWeight = FW_NORMAL;
        font.lfCharSet = DEFAULT_CHARSET;
        font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        wcsncpy(font.lfFaceName, kPrefixFontFace, LF_FACESIZE - 1);
        m_prefixFont = CreateFontIndirectW(&font);
    }
    // Without a device context or a font the lists keep the font they have; the page works all the
    // same.
    if (m_prefixFont) {
        m_formatPrefix.SetFont(m_prefixFont);
        m_controlPrefix.SetFont(m_prefixFont);
        m_hexPrefix.SetFont(m_prefixFont);
    }
    m_defaultPrefixes.Bind(this, IDC_PRINTEROPTIONS_DEFAULT_PREFIXES);
    m_reprint.Bind(this, IDC_PRINTEROPTIONS_REPRINT);
    m_sevenBit.Bind(this, IDC_PRINTEROPTIONS_7BIT);
    m_clockGroup.Bind(this, IDC_PRINTEROPTIONS_CLOCK_GROUP);
    m_intervalLabel.Bind(this, IDC_PRINTEROPTIONS_INTERVAL_LABEL);
    m_interval.Bind(this, IDC_PRINTEROPTIONS_INTERVAL);
    m_intervalUnit.Bind(this, IDC_PRINTEROPTIONS_INTERVAL_UNIT);
    m_clockModeLabel.Bind(this, IDC_PRINTEROPTIONS_CLOCK_MODE_LABEL);
    m_clockMode.Bind(this, IDC_PRINTEROPTIONS_CLOCK_MODE);
    m_missingLabel.Bind(this, IDC_PRINTEROPTIONS_MISSING_LABEL);
    // The box is hidden unless its control exists and is enabled. Refresh applies the same test
    // before filling it, so the two have to change together.
    const PrintPropertyControl* missingLabel =
        m_controls ? m_controls->DetectMissingLabel : nullptr;
    if (!missingLabel || !missingLabel->IsEnabled())
        m_missingLabel.Show(false);
}

// Loads the items from their controls. A full refresh does all of them; otherwise only the clock
// group is done, and only after m_clockChanged was set.
void ppPrinterOptions::Refresh(bool full) {
    if (!m_ticketDialogPage)
        return;
    PrintTicketDialogPage& binding = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    // Two locks cover the filling: m_refreshing makes Command ignore the EN_UPDATE of the interval
    // box, and DisableCommits holds back commits for this group. Both are lifted at the end, so a
    // return added in between would leave the page deaf to input.
    m_refreshing = true;
    binding.DisableCommits(GetGroup());
    if (full) {
        // Emptied and refilled from their controls.
        binding.InitializeDialogControl(m_formatPrefix, c.FormatPrefix);
        binding.InitializeDialogControl(m_controlPrefix, c.ControlPrefix);
        binding.InitializeDialogControl(m_hexPrefix, c.HexDataPrefix);
        binding.InitializeDialogControl(m_reprint, c.ReprintAfterError);
        m_firmware.Clear();
        if (c.FirmwareVersion && c.FirmwareVersion->IsEnabled()) {
            binding.InitializeDialogControl(m_firmware, c.FirmwareVersion);
        } else {
            // Without an enabled control the list stays empty, and its label is greyed along with
            // it.
            m_firmware.Enable(false);
            m_firmwareLabel.Enable(false);
        }
        binding.InitializeDialogControl(m_sevenBit, c.Require7BitCompatibleData);
        if (c.DetectMissingLabel && c.DetectMissingLabel->IsEnabled())
            binding.InitializeDialogControl(m_missingLabel, c.DetectMissingLabel);
    }
    if (full || m_clockChanged) {
        binding.InitializeDialogControl(m_clockMode, c.RTCTimeMode);
        if (c.TimeInterval)
            EM_SetInt(IDC_PRINTEROPTIONS_INTERVAL, c.TimeInterval->GetCurrentValue());
        // Mode and interval are tested separately, since either control may be missing or disabled
        // by itself. The interval follows the state its control has after the last choice of mode.
        const bool clock = c.RTCTimeMode && c.RTCTimeMode->IsEnabled();
        m_clockGroup.Enable(clock);
        m_clockModeLabel.Enable(clock);
        m_clockMode.Enable(clock);
        const bool interval = c.TimeInterval && c.TimeInterval->IsEnabled();
        m_interval.Enable(interval);
        m_intervalLabel.Enable(interval);
        m_intervalUnit.Enable(interval);
        m_clockChanged = false;
        // Has to come after the Enable calls above, which would otherwise switch single items on
        // again on a restricted page.
        if (full && IsRestricted()) {
            WM_EnableAll(false);
            // The dialog still closes: its own buttons are not settings.
            WM_Enable(IDOK, true);
            WM_Enable(IDCANCEL, true);
        }
    }
    binding.EnableCommits(GetGroup());
    m_refreshing = false;
}

// Hands the changed item to its control through SetFromDialog. True reports a changed choice;
// nothing is stored until Apply commits the controls.
bool ppPrinterOptions::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    if (!m_ticketDialogPage)
        return false;
    PrintTicketDialogPage& binding = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    if (id == IDC_PRINTEROPTIONS_MISSING_LABEL) {
        binding.SetFromDialog(m_missingLabel, c.DetectMissingLabel);
        return true;
    }
    if (id == IDC_PRINTEROPTIONS_INTERVAL) {
        // On leaving the box the next Refresh writes the control's own value back, so the user
        // sees what was kept of the entry. The notification itself counts as no change and returns
        // false just below.
        if (code == EN_KILLFOCUS)
            m_clockChanged = true;
        if (code != EN_UPDATE || m_refreshing)
            return false;
        binding.SetFromDialog(m_interval, c.TimeInterval);
        return true;
    }
    // Notification codes are numbered per control class, CBN_SELCHANGE being 1 and BN_CLICKED 0,
    // so a code means something only together with the item's id. Both are tested here and in the
    // button block below.
    if (code == CBN_SELCHANGE) {
        switch (id) {
        case IDC_PRINTEROPTIONS_FORMAT_PREFIX:
            binding.SetFromDialog(m_formatPrefix, c.FormatPrefix);
            return true;
        case IDC_PRINTEROPTIONS_CONTROL_PREFIX:
            binding.SetFromDialog(m_controlPrefix, c.ControlPrefix);
            return true;
        case IDC_PRINTEROPTIONS_HEX_PREFIX:
            binding.SetFromDialog(m_hexPrefix, c.HexDataPrefix);
            return true;
        case IDC_PRINTEROPTIONS_FIRMWARE:
            binding.SetFromDialog(m_firmware, c.FirmwareVersion);
            return true;
        case IDC_PRINTEROPTIONS_CLOCK_MODE:
            binding.SetFromDialog(m_clockMode, c.RTCTimeMode);
            // The interval may become available or unavailable with the mode, so the clock group
            // is refreshed.
            m_clockChanged = true;
            return true;
        }
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_PRINTEROPTIONS_REPRINT:
            binding.SetFromDialog(m_reprint, c.ReprintAfterError);
            return true;
        case IDC_PRINTEROPTIONS_7BIT:
            binding.SetFromDialog(m_sevenBit, c.Require7BitCompatibleData);
            return true;
        case IDC_PRINTEROPTIONS_DEFAULT_PREFIXES:
            RestoreDefaultPrefixes();
            return true;
        }
    }
    return false;
}

// Sets each of the three controls to the stream's default and then selects the same value in its
// list. Like a choice made by hand, this is stored only at OK, and Cancel takes it back.
void ppPrinterOptions::RestoreDefaultPrefixes() {
    PrintTicketDialogPage& binding = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    const struct {
        UComboBox_Data<unsigned char>& item;
        PrintPropertyControl_DropList* control;
        char prefix;
    } defaults[] = {{m_formatPrefix, c.FormatPrefix, extstream::kDefaultFormatPrefix},
                    {m_controlPrefix, c.ControlPrefix, extstream::kDefaultControlPrefix},
                    {m_hexPrefix, c.HexDataPrefix, extstream::kDefaultFieldHexPrefix}};
    for (const auto& d : defaults) {
        if (!d.control)
            continue;
        // Plain char may be signed, whereas the lists and controls hold unsigned char. The cast
        // keeps a character above 0x7F from arriving as a negative number.
        d.control->SetSelectedOption(static_cast<unsigned char>(d.prefix));
        binding.SetDropBoxSelection(d.item, d.control);
    }
}

// Shared by Apply and Cancel, so a setting added to the dialog belongs here to be both stored and
// taken back. The firmware version stands before the prefixes, and Apply depends on this when it
// loads the prefixes again.
std::array<PrintPropertyControl*, 9> ppPrinterOptions::SettingControls() const {
    const PropertyControlBlock& c = *m_controls;
    return {c.ReprintAfterError,  c.Require7BitCompatibleData,
            c.DetectMissingLabel, c.FirmwareVersion,
            c.ControlPrefix,      c.FormatPrefix,
            c.HexDataPrefix,      c.RTCTimeMode,
            c.TimeInterval};
}

// Asks each registered control about its own selected prefix and stops at the first refusal. Needs
// m_controls, which VerifyOkay tests before calling.
bool ppPrinterOptions::PrefixesAllowed() const {
    const ExtCommandPrefixControl* prefixes[] = {
        m_controls->FormatPrefix, m_controls->ControlPrefix, m_controls->HexDataPrefix};
    for (const ExtCommandPrefixControl* prefix : prefixes) {
        if (prefix && !prefix->IsPrefixAllowed(prefix->GetSelectedOption()))
            return false;
    }
    return true;
}

// Returning false refuses OK. A restricted page passes without a check because Apply commits
// nothing there, so the user is never held up by prefixes that cannot be changed.
bool ppPrinterOptions::VerifyOkay() {
    // Two equal prefixes, or one the stream writes itself, would corrupt every later job.
    if (!m_controls || IsRestricted() || PrefixesAllowed())
        return true;
    Message(IDS_PREFIXES_REFUSED, IDS_PREFIXES_REFUSED_CAPTION, MB_OK | MB_ICONWARNING);
    return false;
}

// Commits the controls in the order of SettingControls, then loads the stream's prefixes again
// from the registry. The base class's Apply runs in every case, restricted or not.
void ppPrinterOptions::Apply() {
    if (m_controls && !IsRestricted()) {
        for (PrintPropertyControl* control : SettingControls())
            Commit(control);
        // The firmware commit loaded the stream's prefixes before the prefixes were stored.
        if (PageServices* ui = PageServicesOf(GetOwner())) {
            PageServices::StreamGuard guard(*ui);
            ui->GetCommandStream().LoadCommandPrefixes(GetDriverObjects()->GetRegistry());
        }
    }
    prtpage::Apply();
}

// The controls outlive the choice made in the dialog, so undoing it means initialising each of
// them again.
void ppPrinterOptions::Cancel() {
    prtpage::Cancel();
    if (!m_controls)
        return;
    // Choices left in the controls would be stored by their next commit.
    for (PrintPropertyControl* control : SettingControls())
        Reload(control);
}

std::string ppPrinterOptions::HelpTopic() const {
    return pages::HelpTopicOf("ppPrinterOptions");
}
