// ppRFIDOptions: the RFID settings of the printer on the two tabs of the RFID options sheet.
#include "ppRFIDOptions.h"

#include "PageTable.h"
#include "ScopedFlag.h"
#include "ZplSettings.h"
#include "extconfig.h"
#include "extmodel.h"
#include "PageServices.h"

#include "CRC.h"
#include "MathUtility.h"
#include "PowerPageIds.h"
#include "UniThermUtility.h"

#include <commctrl.h>

namespace {
// Tag-type bits of the model's RFID capabilities.
const uint32_t kTagTagItHf = 0x4;
// Each constant is one bit and is matched against the mask that UniThermUtility derives from the
// model's capabilities, so a model can offer several types.
const uint32_t kTagIso15693 = 0x8;
const uint32_t kTagICode1 = 0x10;
const uint32_t kTagPicotag = 0x20;
const uint32_t kTagIso18000_6B = 0x400;
const uint32_t kTagEpcClass0 = 0x800;
const uint32_t kTagEpcClass1 = 0x1000;
const uint32_t kTagUcodeEpc119 = 0x10000;
const uint32_t kTagEpcGen2 = 0x20000;
const uint32_t kTagMifareUltraLight = 0x200000;
const uint32_t kTagIso18000_6A = 0x400000;
// Bits that make the list the UHF one (unless the model calls its EPC types HF).
const uint32_t kUhfTags = kTagIso18000_6A | kTagEpcClass1 | kTagEpcClass0 | kTagIso18000_6B;

// ISO 15693 capability bits: EAS, and EAS with the password-protected commands.
const uint32_t kIso15693Eas = 0x100;
const uint32_t kIso15693EasPassword = 0x200;

// The choices of the two value lists: text and item data.
struct Choice {
    uint32_t TextId;
    int32_t Value;
};
// The Value column is what the list returns as item data and what is stored, so entries may be
// reordered but not renumbered.
const Choice kFailureActions[] = {
    {IDS_RFID_FAILURE_NONE, 0},
    {IDS_RFID_FAILURE_PAUSE, 1},
    {IDS_RFID_FAILURE_ERROR, 2},
};
// RFIDSettings' EAS values; the last two use the password-protected commands.
const Choice kEasChoices[] = {
    {IDS_RFID_EAS_NONE, 0},
    {IDS_RFID_EAS_SET, 1},
    {IDS_RFID_EAS_RESET, 2},
    {IDS_RFID_EAS_SET_PASSWORD, 257},
    {IDS_RFID_EAS_RESET_PASSWORD, 258},
};
// Counts the entries offered to models without the password commands, so the two password entries
// must stay at the end of the table. Their values, 257 and 258, are the plain set and reset values
// 1 and 2 with 256 added.
const size_t kEasChoicesWithoutPassword = 3;

// The HF tag types after the default one, as offsets from it.
const int32_t kHfTagItOffset = 1;
// These offsets become part of the stored tag type, so they stay fixed; the step from 4 to 7 is
// part of the numbering.
const int32_t kHfICode1Offset = 2;
const int32_t kHfPicotagOffset = 3;
const int32_t kHfIso15693Offset = 4;
const int32_t kHfMifareOffset = 7;

// The stored number of an HF tag depends on the model: the base moves by a fixed offset where the
// HF letter command is missing. ISO 15693 is base + 4 in both cases, so list and comparisons must
// take their base from here.
int32_t HfBase(const extmodel& model) {
    return ppRFIDOptions::TagTypeHfDefault +
           (model.SupportsHFLetterCommand() ? 0 : ppRFIDOptions::TagTypeHfOffsetWithoutLetter);
}

// A value as the user gave it: true when that changed it, so a notification that changes
// nothing lights no Apply.
template <typename T, typename U>
bool Take(T& value, U given) {
    // Converted before comparing, so the test is made on the value that would be stored. Typing
    // "05" over "5" gives the same number and returns false.
    const T now = static_cast<T>(given);
    if (value == now)
        return false;
    value = now;
    return true;
}

// Supplies the default void speed. A result of 0 means the model lists no usable speed, and
// RefreshLimitsGroup then disables the speed list.
int32_t FirstNonZero(const std::vector<int32_t>& speeds) {
    for (int32_t speed : speeds)
        if (speed != 0)
            return speed;
    return 0;
}
}  // namespace

// Builds the choices for one model: the default entry, then either the UHF or the HF family, then
// Monza R6 where supported. An entry has either a fixed Text or, when that is null, a string
// resource in TextId; Data is the value to store.
std::vector<ppRFIDOptions::TagTypeEntry> ppRFIDOptions::TagTypeList(const extmodel& model) {
    const uint32_t tags = UniThermUtility::GetRFIDTagTypes(model.GetRFIDCapabilities());
    std::vector<TagTypeEntry> list = {{IDS_RFID_TAG_TYPE_DEFAULT, nullptr, TagTypeUnset}};
    // Adds the entry when at least one of the given bits is set. A mask of two bits therefore
    // gives a single entry, as for "EPC" in the HF list, while two calls with the same bit give
    // two entries, as for EPC Class 0 and Class 0 Plus.
    auto offer = [&](uint32_t bits, const wchar_t* text, int32_t data) {
        if (tags & bits)
            list.push_back(TagTypeEntry{0, text, data});
    };
    // The families exclude each other: a model with UHF bits still gets the HF list when it calls
    // its EPC types HF.
    if ((tags & kUhfTags) && !model.SupportsEPCHF()) {
        list.push_back(TagTypeEntry{IDS_RFID_TAG_TYPE_NONE, nullptr, TagTypeNone});
        offer(kTagEpcClass0, L"EPC Class 0", TagTypeEpcClass0);
        offer(kTagEpcClass0, L"EPC Class 0 Plus", TagTypeEpcClass0Plus);
        offer(kTagEpcClass1, L"EPC Class 1 64-bit", TagTypeEpcClass1_64);
        offer(kTagEpcClass1, L"EPC Class 1 96-bit", TagTypeEpcClass1_96);
        offer(kTagUcodeEpc119, L"UCODE EPC 1.19", TagTypeUcodeEpc119);
        offer(kTagEpcGen2, L"EPC Gen2 96-bit", TagTypeEpcGen2);
        offer(kTagIso18000_6A, L"ISO 18000-6A", TagTypeIso18000_6A);
        offer(kTagIso18000_6B, L"ISO 18000-6B", TagTypeIso18000_6B);
    } else {
        // The same base has to be used for each HF entry here and in RefreshEasGroup, or a chosen
        // type would not be recognised there.
        const int32_t base = HfBase(model);
        list.push_back(TagTypeEntry{IDS_RFID_TAG_TYPE_HF_DEFAULT, nullptr, base});
        offer(kTagTagItHf, L"Tag-It HF", base + kHfTagItOffset);
        offer(kTagICode1, L"I-CODE1", base + kHfICode1Offset);
        offer(kTagPicotag, L"Picotag", base + kHfPicotagOffset);
        offer(kTagIso15693, L"ISO 15693", base + kHfIso15693Offset);
        offer(kTagMifareUltraLight, L"MIFARE UltraLight", base + kHfMifareOffset);
        offer(kTagEpcClass0 | kTagEpcClass1, L"EPC", TagTypeEpc);
    }
    if (model.SupportsMonzaR6PermaLock())
        list.push_back(TagTypeEntry{0, L"Monza R6", TagTypeMonzaR6});
    return list;
}

ppRFIDOptions::~ppRFIDOptions() = default;

// Precondition: the page's model is an extmodel, as the cast does not check it.
const extmodel& ppRFIDOptions::Model() const {
    return *static_cast<const extmodel*>(GetModel());
}

// Binds the items of both tabs and reads every value, including those of the tab this page is not.
// Shows later decides which of them this page may write. The items are filled by Refresh, not
// here.
void ppRFIDOptions::Init() {
    prtpage::Init();
    const extmodel& model = Model();
    // Kept for the life of the page: it decides how the EAS list is filled, when it is enabled and
    // whether its value is stored.
    m_iso15693Capabilities = model.GetISO15693Capabilities();

    m_tagType.Bind(this, IDC_RFID_TAG_TYPE);
    m_defaultOffset.Bind(this, IDC_RFID_DEFAULT_OFFSET);
    m_offset.Bind(this, IDC_RFID_OFFSET);
    m_offsetLabel.Bind(this, IDC_RFID_OFFSET_LABEL);
    m_quickWrite.Bind(this, IDC_RFID_QUICK_WRITE);
    m_retries.Bind(this, IDC_RFID_RETRIES);
    m_retriesLabel.Bind(this, IDC_RFID_RETRIES_LABEL);
    m_invalidLabels.Bind(this, IDC_RFID_INVALID_LABELS);
    m_invalidLabelsLabel.Bind(this, IDC_RFID_INVALID_LABELS_LABEL);
    m_defaultVoidLength.Bind(this, IDC_RFID_DEFAULT_VOID_LENGTH);
    m_voidLength.Bind(this, IDC_RFID_VOID_LENGTH);
    m_voidLengthLabel.Bind(this, IDC_RFID_VOID_LENGTH_LABEL);
    m_voidSpeed.Bind(this, IDC_RFID_VOID_SPEED);
    m_voidSpeedLabel.Bind(this, IDC_RFID_VOID_SPEED_LABEL);
    m_failureAction.Bind(this, IDC_RFID_FAILURE_ACTION);
    m_failureActionLabel.Bind(this, IDC_RFID_FAILURE_ACTION_LABEL);
    m_validate.Bind(this, IDC_RFID_VALIDATE);
    m_eas.Bind(this, IDC_RFID_EAS);
    m_easLabel.Bind(this, IDC_RFID_EAS_LABEL);
    m_easGroup.Bind(this, IDC_RFID_EAS_GROUP);

    const ZplSettings settings(GetRegistry());
    std::vector<int32_t> speeds;
    model.GetPrintSpeeds(speeds);
    // The alias fills m_stored, the state last read or written; the copy at the end makes
    // m_values, which the items edit. They differ only once the user has changed something.
    Values& v = m_stored;
    v.TagType = settings.RfidTagType();
    v.TransponderOffset = settings.RfidTransponderOffset();
    v.DefaultTransponderOffset = settings.RfidDefaultTransponderOffset();
    // The model provides the default passed for this setting, as it does for the invalid labels
    // and the void speed below.
    v.Retries = settings.RfidRetriesPerLabel(model.GetLabelRetriesDefault());
    v.InvalidLabels = settings.RfidMaximumInvalidLabels(model.GetInvalidLabelsDefault());
    v.VoidLength = settings.RfidVoidPrintLength();
    v.DefaultVoidLength = settings.RfidDefaultVoidPrintLength();
    v.VoidSpeed = settings.RfidVoidPrintSpeed(FirstNonZero(speeds));
    v.FailureAction = settings.RfidFailureAction();
    v.ValidateBeforeWrite = settings.RfidValidateBeforeWrite();
    v.QuickWrite = settings.RfidUseQuickWrite();
    // EAS comes from the owner's RFID settings and not from ZplSettings, and WriteOwnValues
    // returns it to the same place.
    v.Eas = GetOwner()->GetRFIDSettings().ISO15693_GetEAS();
    m_values = m_stored;
}

// Coming back to the tab redoes only the groups whose triggers are set, and validates the
// configuration record again.
bool ppRFIDOptions::SetActive() {
    Refresh(false);
    return true;
}

void ppRFIDOptions::Refresh(bool full) {
    if (m_refreshing)
        return;  // an item filled below told us it changed
    // Command tests the same flag before it takes typed text, so numbers written into the edit
    // boxes below are not read back as input.
    pages::ScopedFlag refreshing(m_refreshing);
    if (extconfig* record = static_cast<extconfig*>(GetConfig()))
        record->Validate(Model());
    if (full && (m_iso15693Capabilities & kIso15693Eas))
        FillEasList();
    // In this and the two tests below, Take stands before full so that it is called during a full
    // refresh as well.
    if (m_tagChanged.Take() || full)
        RefreshTagGroup();
    if (m_limitsChanged.Take() || full)
        RefreshLimitsGroup();
    if (m_easChanged.Take() || full)
        RefreshEasGroup();
}

// Depends on capabilities alone, so it runs only on a full refresh. It must run before
// RefreshEasGroup, which selects an entry from this list.
void ppRFIDOptions::FillEasList() {
    m_eas.Clear();
    const size_t count = (m_iso15693Capabilities & kIso15693EasPassword)
                             ? sizeof kEasChoices / sizeof kEasChoices[0]
                             : kEasChoicesWithoutPassword;
    for (size_t i = 0; i < count; ++i)
        m_eas.Add(GetString(kEasChoices[i].TextId), kEasChoices[i].Value);
}

// Refills the tag list, the transponder offset and quick write from m_values. Where an item is
// blanked or unchecked because it does not apply, m_values keeps its value.
void ppRFIDOptions::RefreshTagGroup() {
    const extmodel& model = Model();
    m_tagType.Clear();
    for (const TagTypeEntry& entry : TagTypeList(model))
        m_tagType.Add(entry.Text ? OString(entry.Text) : GetString(entry.TextId), entry.Data);
    m_tagType.SelectData(m_values.TagType);

    if (model.SupportsTransponderPosition()) {
        // With the default in use the box is blank and disabled, but the offset is kept: 25400
        // microns come back when the box is unchecked.
        const bool byDefault = m_values.DefaultTransponderOffset;
        m_defaultOffset.SetChecked(byDefault);
        if (byDefault)
            m_offset.SetText(OString());
        else
            m_offset.SetMicrons(m_values.TransponderOffset);
        m_offset.Enable(!byDefault);
        m_offsetLabel.Enable(!byDefault);
        m_defaultOffset.Enable(true);
    } else {
        m_defaultOffset.SetChecked(false);
        m_offset.SetText(OString());
        m_defaultOffset.Enable(false);
        m_offset.Enable(false);
        m_offsetLabel.Enable(false);
    }

    // Quick write is open to two tag types only: EPC Gen2 and the HF default in the numbering of
    // models without the letter command. On other types the box shows unchecked, and the user's
    // choice returns with a matching type.
    const int32_t hfDefaultWithoutLetter = TagTypeHfDefault + TagTypeHfOffsetWithoutLetter;
    const bool quickWrite =
        model.SupportsQuickWrite() &&
        (m_values.TagType == TagTypeEpcGen2 || m_values.TagType == hfDefaultWithoutLetter);
    m_quickWrite.SetChecked(quickWrite && m_values.QuickWrite);
    m_quickWrite.Enable(quickWrite);
}

// Refills the retry, invalid-label, void and failure settings. Each block asks the model whether
// it has the feature and sets the item, its label and its spin control alike.
void ppRFIDOptions::RefreshLimitsGroup() {
    const extmodel& model = Model();
    const HWND page = GetWindow();

    const bool invalidLabels = model.SupportsInvalidLabels();
    if (invalidLabels)
        m_invalidLabels.SetInt(m_values.InvalidLabels);
    else
        m_invalidLabels.SetText(OString());
    // UDM_SETRANGE32 takes the low limit in wParam and the high one in lParam. Command fits typed
    // numbers to the same 0 to maximum, so arrows and keyboard agree.
    SendDlgItemMessageW(page, IDC_RFID_INVALID_LABELS_SPIN, UDM_SETRANGE32, 0,
                        model.GetInvalidLabelsMaximum());
    m_invalidLabels.Enable(invalidLabels);
    m_invalidLabelsLabel.Enable(invalidLabels);
    WM_Enable(IDC_RFID_INVALID_LABELS_SPIN, invalidLabels);

    const bool retries = model.SupportsLabelRetries();
    // Unlike the invalid-label count, the retry count is shown even where the model does not
    // support it; the box is then merely disabled.
    m_retries.SetInt(m_values.Retries);
    if (retries)
        SendDlgItemMessageW(page, IDC_RFID_RETRIES_SPIN, UDM_SETRANGE32, 0,
                            model.GetLabelRetriesMaximum());
    m_retries.Enable(retries);
    m_retriesLabel.Enable(retries);
    WM_Enable(IDC_RFID_RETRIES_SPIN, retries);

    if (model.SupportsVoidPrintLength()) {
        // Works like the transponder offset: the default blanks and disables the box, and
        // m_values.VoidLength keeps the length.
        const bool byDefault = m_values.DefaultVoidLength;
        m_defaultVoidLength.SetChecked(byDefault);
        if (byDefault)
            m_voidLength.SetText(OString());
        else
            m_voidLength.SetMicrons(m_values.VoidLength);
        m_voidLength.Enable(!byDefault);
        m_voidLengthLabel.Enable(!byDefault);
        m_defaultVoidLength.Enable(true);
    } else {
        m_voidLength.SetText(OString());
        m_defaultVoidLength.SetChecked(false);
        m_defaultVoidLength.Enable(false);
        m_voidLength.Enable(false);
        m_voidLengthLabel.Enable(false);
    }

    m_voidSpeed.Clear();
    // 0 stands for "no void speed": the list is left empty and disabled. Zero entries in the
    // model's speeds are skipped for the same reason, as choosing one would switch the list off.
    const bool voidSpeed = m_values.VoidSpeed != 0;
    if (voidSpeed) {
        std::vector<int32_t> speeds;
        model.GetPrintSpeeds(speeds);
        for (int32_t speed : speeds)
            if (speed != 0)
                m_voidSpeed.AddSpeed(speed);
        m_voidSpeed.SelectData(m_values.VoidSpeed);
    }
    m_voidSpeed.Enable(voidSpeed);
    m_voidSpeedLabel.Enable(voidSpeed);

    m_failureAction.Clear();
    const bool failureAction = model.SupportsFailureAction();
    // Without the feature the list stays empty, not just disabled, so it does not show an action
    // the printer lacks.
    if (failureAction) {
        for (const Choice& choice : kFailureActions)
            m_failureAction.Add(GetString(choice.TextId), choice.Value);
        m_failureAction.SelectData(m_values.FailureAction);
    }
    m_failureAction.Enable(failureAction);
    m_failureActionLabel.Enable(failureAction);

    m_validate.SetChecked(m_values.ValidateBeforeWrite);
    m_validate.Enable(model.SupportsValidateBeforeWrite());
}

void ppRFIDOptions::RefreshEasGroup() {
    // EAS belongs to the default HF tag type and to ISO 15693 (and to the unset tag type).
    const int32_t base = HfBase(Model());
    const int32_t tag = m_values.TagType;
    // Needs both the capability and a fitting tag type. With an HF base B, B and B + 4 (ISO 15693)
    // qualify, as does the unset type; B + 1, Tag-It HF, does not. Losing the fit clears the
    // selection but not m_values.Eas, which shows again when a fitting type is chosen.
    const bool eas = (m_iso15693Capabilities & kIso15693Eas) &&
                     (tag == TagTypeUnset || tag == base || tag == base + kHfIso15693Offset);
    m_eas.Enable(eas);
    m_easLabel.Enable(eas);
    if (eas)
        m_eas.SelectData(m_values.Eas);
    else
        m_eas.SetSelection(-1);
}

// Moves a changed item into m_values and sets the trigger of each group that has to be redrawn.
// True means a setting changed. Refresh does the redrawing, so no item is rewritten from here.
bool ppRFIDOptions::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    const extmodel& model = Model();
    // EN_UPDATE also comes from text that Refresh writes. Without the flag, blanking a box for
    // "default" would store 0 over the kept number.
    const bool typed = code == EN_UPDATE && !m_refreshing;
    switch (id) {
    case IDC_RFID_TAG_TYPE:
        if (code != CBN_SELCHANGE)
            return false;
        m_values.TagType = m_tagType.GetSelectedData(0);
        // The tag type decides about quick write in its own group and about EAS in another, so
        // both triggers are set.
        m_tagChanged.Set();
        m_easChanged.Set();
        return true;
    case IDC_RFID_DEFAULT_OFFSET:
        if (code != BN_CLICKED)
            return false;
        m_values.DefaultTransponderOffset = m_defaultOffset.IsChecked();
        m_tagChanged.Set();
        return true;
    case IDC_RFID_OFFSET:
        if (typed)
            return Take(
                m_values.TransponderOffset,
                MathUtility::FitRangeS(m_offset.GetMicrons(0), 0, model.GetPaperLengthMax()));
        // While the user types, the box keeps the raw text. Leaving it redraws the fitted value:
        // with a maximum of 100000 microns, an entry of 120000 is kept, and then shown, as 100000.
        if (code == EN_KILLFOCUS)
            m_tagChanged.Set();
        return false;
    case IDC_RFID_RETRIES:
    case IDC_RFID_INVALID_LABELS:
    case IDC_RFID_VOID_LENGTH:
        if (typed) {
            // The three boxes differ only in target and limit: the two counts have maxima of their
            // own, and the void length is bounded by the paper length, in microns.
            if (id == IDC_RFID_RETRIES)
                return Take(
                    m_values.Retries,
                    MathUtility::FitRangeS(m_retries.GetInt(0), 0, model.GetLabelRetriesMaximum()));
            if (id == IDC_RFID_INVALID_LABELS)
                return Take(m_values.InvalidLabels,
                            MathUtility::FitRangeS(m_invalidLabels.GetInt(0), 0,
                                                   model.GetInvalidLabelsMaximum()));
            return Take(m_values.VoidLength, MathUtility::FitRangeS(m_voidLength.GetMicrons(0), 0,
                                                                    model.GetPaperLengthMax()));
        }
        if (code == EN_KILLFOCUS)
            m_limitsChanged.Set();
        return false;
    case IDC_RFID_DEFAULT_VOID_LENGTH:
    case IDC_RFID_VALIDATE:
    case IDC_RFID_QUICK_WRITE:
        if (code != BN_CLICKED)
            return false;
        if (id == IDC_RFID_DEFAULT_VOID_LENGTH)
            m_values.DefaultVoidLength = m_defaultVoidLength.IsChecked();
        else if (id == IDC_RFID_VALIDATE)
            m_values.ValidateBeforeWrite = m_validate.IsChecked();
        else
            m_values.QuickWrite = m_quickWrite.IsChecked();
        m_limitsChanged.Set();
        return true;
    case IDC_RFID_VOID_SPEED:
        // Take stands behind the code test on purpose: with other notifications it must not run,
        // since it changes the value. The two lists below follow the same pattern.
        return code == CBN_SELCHANGE && Take(m_values.VoidSpeed, m_voidSpeed.GetSelectedData(0));
    case IDC_RFID_FAILURE_ACTION:
        return code == CBN_SELCHANGE &&
               Take(m_values.FailureAction, m_failureAction.GetSelectedData(0));
    case IDC_RFID_EAS:
        // A disabled list has no selection, so the fallback 0 would otherwise overwrite the kept
        // EAS value with "none".
        return code == CBN_SELCHANGE && m_eas.IsEnabled() &&
               Take(m_values.Eas, m_eas.GetSelectedData(0));
    default:
        return false;
    }
}

// Covers all of the edited values, those of the other tab included. A field added to Values has to
// be added here too, or a change to it would not move the result. The order of the fields is part
// of the result.
uint32_t ppRFIDOptions::GetCurrentCRC32() const {
    const Values& v = m_values;
    CRC32_Calculator crc(0);
    crc << v.TagType << v.TransponderOffset << v.DefaultTransponderOffset << v.Retries
        << v.InvalidLabels << v.VoidLength << v.DefaultVoidLength << v.VoidSpeed << v.FailureAction
        << v.ValidateBeforeWrite << v.QuickWrite << v.Eas;
    return crc.GetCRC();
}

// The base class goes first, then this page stores its own values.
void ppRFIDOptions::Apply() {
    prtpage::Apply();
    WriteOwnValues();
}

void ppRFIDOptions::WriteOwnValues() {
    // A tab writes the values its own items show, changed or not, so what the user saw is
    // what the print module reads; it never writes the other tab's, whose copy here may be
    // older than what that tab stores.
    const Values& v = m_values;
    // Each setting is written only if its item exists on this tab, so a new item needs its own
    // Shows test here besides its binding in Init.
    ZplSettings settings(GetRegistry());
    if (Shows(IDC_RFID_TAG_TYPE))
        settings.SetRfidTagType(v.TagType);
    if (Shows(IDC_RFID_OFFSET))
        settings.SetRfidTransponderOffset(v.TransponderOffset);
    if (Shows(IDC_RFID_DEFAULT_OFFSET))
        settings.SetRfidDefaultTransponderOffset(v.DefaultTransponderOffset);
    if (Shows(IDC_RFID_RETRIES))
        settings.SetRfidRetriesPerLabel(v.Retries);
    if (Shows(IDC_RFID_INVALID_LABELS))
        settings.SetRfidMaximumInvalidLabels(v.InvalidLabels);
    if (Shows(IDC_RFID_VOID_LENGTH))
        settings.SetRfidVoidPrintLength(v.VoidLength);
    if (Shows(IDC_RFID_DEFAULT_VOID_LENGTH))
        settings.SetRfidDefaultVoidPrintLength(v.DefaultVoidLength);
    if (Shows(IDC_RFID_VOID_SPEED))
        settings.SetRfidVoidPrintSpeed(v.VoidSpeed);
    if (Shows(IDC_RFID_FAILURE_ACTION))
        settings.SetRfidFailureAction(v.FailureAction);
    if (Shows(IDC_RFID_VALIDATE))
        settings.SetRfidValidateBeforeWrite(v.ValidateBeforeWrite);
    if (Shows(IDC_RFID_QUICK_WRITE))
        settings.SetRfidUseQuickWrite(v.QuickWrite);
    // The EAS value lives in the framework's RFID settings with the other tags' settings:
    // stored where the list offers it, or when it changed.
    if (Shows(IDC_RFID_EAS) && ((m_iso15693Capabilities & kIso15693Eas) || v.Eas != m_stored.Eas)) {
        // Changing the owner's object alone would not last: Save writes it to the registry.
        RFIDSettings& rfid = GetOwner()->GetRFIDSettings();
        rfid.ISO15693_SetEAS(v.Eas);
        PrinterRegistry registry = GetRegistry();
        rfid.Save(registry);
    }
    // Comes last because the EAS test above still needs the earlier m_stored. From here on the
    // comparison is against what was just written.
    m_stored = m_values;
}

// Tells the tabs apart by their dialog items: both use this class, and an item missing from this
// tab's dialog has no window.
bool ppRFIDOptions::Shows(int id) const {
    return GetItem(id) != nullptr;
}

std::string ppRFIDOptions::HelpTopic() const {
    return pages::HelpTopicOf("ppRFIDOptions");
}
