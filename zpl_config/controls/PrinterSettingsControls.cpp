// Registry-backed printer settings controls.
#include "PrinterSettingsControls.h"

#include "FrameworkStrings.h"
#include "ULocale.h"
#include "ZplSettings.h"
#include "extmodel.h"
#include "extstream.h"
#include "PageServices.h"

#include <iterator>
#include <algorithm>

namespace {

// Every row of the table below carries this flag, as these controls read and write their values
// through ZplSettings on the registry and not in the record.
const uint8_t kRegistryFlag = PrintPropertyControlConfig::kFlagRegistry;
// A prefix is one byte. TakeChangedPrefix() narrows the selection to uint8_t, so an item of 256
// would be stored as 0.
const int32_t kHighestPrefix = 255;
// Bytes the command stream writes on its own (line ends, format and field framing): a
// prefix equal to one of them could no longer be told from them.
const uint8_t kStreamBytes[] = {'\r', '\n', 0x02, 0x03, 0x0F};

// These numbers are both the item values and what is stored in the registry, so renumbering them
// would change the meaning of settings already saved.
const uint32_t kTimeModePrinter = 0;
const uint32_t kTimeModeAtStart = 1;
const uint32_t kTimeModeInterval = 2;
const int32_t kTimeIntervalMax = 999;
const int32_t kFirstFirmwareVersion = 8;

// Media-feed actions at power-up and head close.
const uint32_t kMediaFeedFeed = 0;
const uint32_t kMediaFeedNone = 1;
const uint32_t kMediaFeedLength = 2;
const uint32_t kMediaFeedCalibrate = 3;

// Clears first, so initialising a control again does not double its items. Both media-feed
// controls use this one list, but each stores its choice in a setting of its own.
void AddMediaFeedItems(PrintPropertyControl_DropList& control) {
    control.Clear();
    control.AddOption(kMediaFeedFeed, ControlText(control, IDS_MEDIA_FEED_FEED));
    control.AddOption(kMediaFeedNone, ControlText(control, IDS_MEDIA_FEED_NONE));
    control.AddOption(kMediaFeedLength, ControlText(control, IDS_MEDIA_FEED_LENGTH));
    control.AddOption(kMediaFeedCalibrate, ControlText(control, IDS_MEDIA_FEED_CALIBRATE));
}

}  // namespace

// Builds the hex code, a colon and then the character itself, so 65 ends in ": A". A control
// character has nothing to show and gets its name, put into the locale's pattern; without a locale
// only the hex code and colon remain.
OString FormatPrefixOption(uint32_t code, const ULocale* locale) {
    OString text = FormatHex(code) + L": ";
    if (ControlCharacters::IsControlCharacter(code)) {
        const OString format = locale ? locale->GetString(IDS_CONTROL_CHARACTER) : OString();
        // The translated text is used as the format string with the name as its one argument, so
        // each translation must keep exactly one matching placeholder.
        text += OString::Format(format.c_str(), ControlCharacters::ToName(code).c_str());
    } else {
        text += static_cast<wchar_t>(code);
    }
    return text;
}

// How each control of this file describes itself to the framework: its row, read by the
// bases' GetControlConfiguration.
namespace {

// The typeid key ties a row to its class, so a new control in this file needs its own row here.
// The two media-feed controls have their own group; the others share the printer settings group.
const ControlRow kRows[] = {
    {typeid(PropertyControl_Require7BitCompatibleData),
     {"Require7BitCompatibleData", nullptr, IDS_LABEL_REQUIRE_7BIT, IDS_GROUP_PRINTER_SETTINGS,
      kRegistryFlag}},
    {typeid(PropertyControl_ReprintAfterError),
     {"ReprintAfterError", nullptr, IDS_LABEL_REPRINT_AFTER_ERROR, IDS_GROUP_PRINTER_SETTINGS,
      kRegistryFlag}},
    {typeid(PropertyControl_DetectMissingLabel),
     {"DetectMissingLabel", nullptr, IDS_LABEL_DETECT_MISSING_LABEL, IDS_GROUP_PRINTER_SETTINGS,
      kRegistryFlag}},
    {typeid(PropertyControl_ControlPrefix),
     {"ControlPrefix", nullptr, IDS_LABEL_CONTROL_PREFIX, IDS_GROUP_PRINTER_SETTINGS,
      kRegistryFlag}},
    {typeid(PropertyControl_FormatPrefix),
     {"FormatPrefix", nullptr, IDS_LABEL_FORMAT_PREFIX, IDS_GROUP_PRINTER_SETTINGS, kRegistryFlag}},
    {typeid(PropertyControl_HexDataPrefix),
     {"HexDataPrefix", nullptr, IDS_LABEL_HEX_PREFIX, IDS_GROUP_PRINTER_SETTINGS, kRegistryFlag}},
    {typeid(PropertyControl_RTCTimeMode),
     {"RTCTimeMode", nullptr, IDS_LABEL_TIME_MODE, IDS_GROUP_PRINTER_SETTINGS, kRegistryFlag}},
    {typeid(PropertyControl_TimeInterval),
     {"TimeInterval", nullptr, IDS_LABEL_TIME_INTERVAL, IDS_GROUP_PRINTER_SETTINGS, kRegistryFlag}},
    {typeid(PropertyControl_FirmwareVersion),
     {"FirmwareVersion", nullptr, IDS_LABEL_FIRMWARE_VERSION, IDS_GROUP_PRINTER_SETTINGS,
      kRegistryFlag}},
    {typeid(PropertyControl_PowerUp),
     {"PowerUp", nullptr, IDS_LABEL_POWER_UP, IDS_GROUP_MEDIA_FEED, kRegistryFlag}},
    {typeid(PropertyControl_HeadClose),
     {"HeadClose", nullptr, IDS_LABEL_HEAD_CLOSE, IDS_GROUP_MEDIA_FEED, kRegistryFlag}},
};

}  // namespace

// A const object at namespace scope is private to its file by default; extern is what lets other
// files link to this table.
extern const ControlTable kPrinterSettingsControlRows = {kRows, std::size(kRows)};

// --- 7-bit data, reprint, missing label -------------------------------------------------------

void PropertyControl_Require7BitCompatibleData::Initialize_Derived() {
    SetChecked(ZplSettings(Registry()).Require7BitData());
}

void PropertyControl_Require7BitCompatibleData::Commit_Derived(int32_t) {
    ZplSettings(Registry()).SetRequire7BitData(IsChecked());
}

void PropertyControl_ReprintAfterError::Initialize_Derived() {
    SetChecked(ZplSettings(Registry()).ReprintAfterError());
}

void PropertyControl_ReprintAfterError::Commit_Derived(int32_t) {
    ZplSettings(Registry()).SetReprintAfterError(IsChecked());
}

void PropertyControl_DetectMissingLabel::Initialize_Derived() {
    // Without the ML command the box is cleared, disabled and hidden. The commit tests
    // IsEnabled(), so the stored setting is left alone and not overwritten with false.
    if (Model().SupportsMLCommand()) {
        SetChecked(ZplSettings(Registry()).DetectMissingLabel());
    } else {
        SetChecked(false);
        SetEnabled(false);
        SetVisible(false);
    }
}

void PropertyControl_DetectMissingLabel::Commit_Derived(int32_t) {
    if (IsEnabled())
        ZplSettings(Registry()).SetDetectMissingLabel(IsChecked());
}

// --- command prefixes -------------------------------------------------------------------------

bool IsPrefixByteAllowed(int32_t value) {
    // The comparison is made on the full int, so 258 is not mistaken for 0x02 as it would be after
    // narrowing to a byte.
    return std::find(std::begin(kStreamBytes), std::end(kStreamBytes), value) ==
           std::end(kStreamBytes);
}

// All three must be allowed bytes and differ pairwise: 94, 126, 95 pass, while 94, 126, 94 fail
// because format equals hex.
bool ArePrefixesAllowed(int32_t format, int32_t control, int32_t hex) {
    return IsPrefixByteAllowed(format) && IsPrefixByteAllowed(control) &&
           IsPrefixByteAllowed(hex) && format != control && format != hex && control != hex;
}

// Compares with what the other lists have selected now, not with what is stored. Two prefixes can
// therefore be swapped in one go: with 94 and 126 exchanged in both lists, neither commit sees a
// clash.
bool ExtCommandPrefixControl::IsPrefixAllowed(int32_t value) const {
    if (!IsPrefixByteAllowed(value))
        return false;
    const ExtCommandPrefixControl* others[] = {Partner<PropertyControl_ControlPrefix>(),
                                               Partner<PropertyControl_FormatPrefix>(),
                                               Partner<PropertyControl_HexDataPrefix>()};
    for (const ExtCommandPrefixControl* other : others) {
        // Skips a partner the model did not get, the control itself, which would always match its
        // own value, and a list with nothing selected.
        if (other && other != this && other->GetOptions().HasSelection() &&
            other->GetSelectedOption() == value)
            return false;
    }
    return true;
}

void ExtCommandPrefixControl::InitializePrefix(uint8_t stored) {
    Clear();
    // Starts at 1, so 0 is never offered. Bytes the stream uses itself are in the list too; they
    // are refused when the choice is committed.
    for (int32_t code = 1; code <= kHighestPrefix; ++code)
        AddOption(code, FormatPrefixOption(static_cast<uint32_t>(code), GetLocale()));
    SetSelectedOption(stored);
    // Remembers what the list really selected and not the stored byte, so a stored value without
    // an item does not count as a change by the user.
    m_readValue = GetSelectedOption();
}

// Returns true only for a choice that is both new and allowed. On false, value is untouched and
// the remembered choice stays, so a refused prefix is tried again at the next commit and succeeds
// once the clash is gone.
bool ExtCommandPrefixControl::TakeChangedPrefix(uint8_t& value) {
    const int32_t selected = GetSelectedOption();
    if (selected == m_readValue || !IsPrefixAllowed(selected))
        return false;
    m_readValue = selected;
    value = static_cast<uint8_t>(selected);
    return true;
}

void PropertyControl_ControlPrefix::Initialize_Derived() {
    InitializePrefix(ZplSettings(Registry()).ControlPrefix());
}

void PropertyControl_ControlPrefix::Commit_Derived(int32_t) {
    // Only a placeholder: the 0 is never written, because the setter runs only after
    // TakeChangedPrefix() has filled it in.
    uint8_t prefix = 0;
    if (TakeChangedPrefix(prefix))
        ZplSettings(Registry()).SetControlPrefix(prefix);
}

void PropertyControl_FormatPrefix::Initialize_Derived() {
    InitializePrefix(ZplSettings(Registry()).FormatPrefix());
}

void PropertyControl_FormatPrefix::Commit_Derived(int32_t) {
    uint8_t prefix = 0;
    if (TakeChangedPrefix(prefix))
        ZplSettings(Registry()).SetFormatPrefix(prefix);
}

void PropertyControl_HexDataPrefix::Initialize_Derived() {
    InitializePrefix(ZplSettings(Registry()).FieldHexPrefix());
}

void PropertyControl_HexDataPrefix::Commit_Derived(int32_t) {
    uint8_t prefix = 0;
    if (TakeChangedPrefix(prefix))
        ZplSettings(Registry()).SetFieldHexPrefix(prefix);
}

// --- clock ------------------------------------------------------------------------------------

void PropertyControl_RTCTimeMode::Initialize_Derived() {
    Clear();
    // A model without a clock keeps an empty, disabled list. The commit is then skipped, so no
    // meaningless selection replaces the stored mode.
    if (!Model().HasRealTimeClock()) {
        SetEnabled(false);
        return;
    }
    AddOption(kTimeModePrinter, Text(IDS_TIME_MODE_PRINTER));
    AddOption(kTimeModeAtStart, Text(IDS_TIME_MODE_AT_START));
    if (Model().SupportsClockUpdateInterval())
        AddOption(kTimeModeInterval, Text(IDS_TIME_MODE_INTERVAL));
    SetSelectedOption(static_cast<int32_t>(ZplSettings(Registry()).TimeMode()));
}

void PropertyControl_RTCTimeMode::Commit_Derived(int32_t) {
    if (IsEnabled())
        ZplSettings(Registry()).SetTimeMode(static_cast<uint32_t>(GetSelectedOption()));
}

// Whether the interval can be edited depends on the mode chosen here, so a new choice has to
// refresh that control.
void PropertyControl_RTCTimeMode::UpdateControl() {
    RefreshPartner<PropertyControl_TimeInterval>();
}

void PropertyControl_TimeInterval::Initialize_Derived() {
    SetMinimum(1);
    SetMaximum(kTimeIntervalMax);
    SetStep(1);
    SetCurrentValue(static_cast<int32_t>(ZplSettings(Registry()).UpdateTimeInterval()));
    // Sets the enabled state for the first time; without it the interval would follow the mode
    // only after the mode is next changed.
    UpdateControl();
}

void PropertyControl_TimeInterval::Commit_Derived(int32_t) {
    // With another time mode the interval is disabled and not written, so the stored one is still
    // there when the interval mode is chosen again.
    if (IsEnabled())
        ZplSettings(Registry()).SetUpdateTimeInterval(static_cast<uint32_t>(GetCurrentValue()));
}

void PropertyControl_TimeInterval::UpdateControl() {
    SetEnabled(PartnerSelects<PropertyControl_RTCTimeMode>(kTimeModeInterval));
}

// --- firmware version -------------------------------------------------------------------------

void PropertyControl_FirmwareVersion::Initialize_Derived() {
    Clear();
    if (!Model().IsNativeZPL()) {
        SetEnabled(false);
        return;
    }
    // Offers kVersionCount versions from 8 upwards, shown as "x.8.x" and so on. An item at or
    // above kHighestVersion gets the "and later" wording, as it also stands for newer firmware.
    for (int32_t version = kFirstFirmwareVersion; version < kFirstFirmwareVersion + kVersionCount;
         ++version) {
        OString text = OString::Format(L"x.%d.x", version);
        if (version >= kHighestVersion)
            text = OString::Format(Text(IDS_FIRMWARE_AND_LATER).c_str(), text.c_str());
        AddOption(version, text);
    }
    // The model's default may be newer than the list goes, so it is capped to stay selectable.
    const int32_t defaultVersion = std::min(Model().GetDefaultFirmwareVersion(), kHighestVersion);
    int32_t value = ZplSettings(Registry()).FirmwareVersion(defaultVersion);
    // A stored version the list lacks is replaced: one above the highest becomes the highest, any
    // other, such as 3, becomes the default.
    if (!GetOptions().ValidateSelectionValue(value))
        value = value > kHighestVersion ? kHighestVersion : defaultVersion;
    SetSelectedOption(value);
    // Taken after the replacement, so merely opening and committing the page does not write the
    // replaced version to the registry.
    m_readValue = GetSelectedOption();
}

void PropertyControl_FirmwareVersion::Commit_Derived(int32_t) {
    if (!IsEnabled())
        return;
    // The UI object's stream writes the next jobs: it takes the prefixes committed so far,
    // under its lock (the ink-model check may be querying through it).
    if (PageServices* ui = GetServices()) {
        // The guard lives only to the end of this block, so the lock is not held during the
        // registry write below.
        PageServices::StreamGuard guard(*ui);
        // Comes before the version comparison, so the prefixes are reloaded even if the version is
        // unchanged. A prefix committed after this control is not yet in the registry and would be
        // missed.
        ui->GetCommandStream().LoadCommandPrefixes(Registry());
    }
    const int32_t selected = GetSelectedOption();
    if (selected != m_readValue) {
        ZplSettings(Registry()).SetFirmwareVersion(selected);
        m_readValue = selected;
    }
}

// --- media feed -------------------------------------------------------------------------------

void PropertyControl_PowerUp::Initialize_Derived() {
    AddMediaFeedItems(*this);
    SetSelectedOption(static_cast<int32_t>(ZplSettings(Registry()).MediaFeedPowerUp()));
}

void PropertyControl_PowerUp::Commit_Derived(int32_t) {
    // Written on every commit without testing for a change or for IsEnabled(), unlike the firmware
    // version; no code in this control disables it.
    ZplSettings(Registry()).SetMediaFeedPowerUp(static_cast<uint32_t>(GetSelectedOption()));
}

void PropertyControl_HeadClose::Initialize_Derived() {
    AddMediaFeedItems(*this);
    SetSelectedOption(static_cast<int32_t>(ZplSettings(Registry()).MediaFeedHeadClose()));
}

void PropertyControl_HeadClose::Commit_Derived(int32_t) {
    ZplSettings(Registry()).SetMediaFeedHeadClose(static_cast<uint32_t>(GetSelectedOption()));
}
