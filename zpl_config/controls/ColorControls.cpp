// Colour adjustment and colour-management controls: configurations and behaviour.
#include "ColorControls.h"

#include "FrameworkStrings.h"
#include "EscLabelChoices.h"
#include "EscLabelStrings.h"
#include "PartnerQuestions.h"
#include "extconfig.h"
#include "extmodel.h"

#include <cwchar>
#include <iterator>

// How each control of this file describes itself to the framework: its row, read by the
// bases' GetControlConfiguration.
namespace {

const ControlRow kRows[] = {
    {typeid(PropertyControl_EpsonUseDefaultCMY),
     {"EpsonUseDefaultCMY", kNamespaceEpson, IDS_LABEL_EPSON_USE_DEFAULT_CMY,
      IDS_GROUP_PRINT_SETTINGS}},
    {typeid(PropertyControl_EpsonBlackCMYratio),
     {"EpsonBlackCMYRatio", kNamespaceEpson, IDS_LABEL_EPSON_BLACK_CMY_RATIO,
      IDS_GROUP_PRINT_SETTINGS}},
    {typeid(PropertyControl_EpsonColorCorrectionMode),
     {"EpsonColorCorrectionMode", kNamespaceEpson, IDS_LABEL_EPSON_COLOR_CORRECTION,
      IDS_GROUP_PRINT_SETTINGS}},
    {typeid(PropertyControl_Brightness),
     {"Brightness", kNamespaceEpson, IDS_LABEL_BRIGHTNESS, IDS_GROUP_COLOR_ADJUSTMENT}},
    {typeid(PropertyControl_Contrast),
     {"Contrast", kNamespaceEpson, IDS_LABEL_CONTRAST, IDS_GROUP_COLOR_ADJUSTMENT}},
    {typeid(PropertyControl_Saturation),
     {"Saturation", kNamespaceEpson, IDS_LABEL_SATURATION, IDS_GROUP_COLOR_ADJUSTMENT}},
    {typeid(PropertyControl_Cyan),
     {"Cyan", kNamespaceEpson, IDS_LABEL_CYAN, IDS_GROUP_COLOR_ADJUSTMENT}},
    {typeid(PropertyControl_Magenta),
     {"Magenta", kNamespaceEpson, IDS_LABEL_MAGENTA, IDS_GROUP_COLOR_ADJUSTMENT}},
    {typeid(PropertyControl_Yellow),
     {"Yellow", kNamespaceEpson, IDS_LABEL_YELLOW, IDS_GROUP_COLOR_ADJUSTMENT}},
    {typeid(PropertyControl_EnumerateAllProfiles),
     {"EnumerateAllProfiles", kNamespaceEpson, IDS_LABEL_ENUMERATE_ALL_PROFILES,
      IDS_GROUP_COLOR_MANAGEMENT}},
    {typeid(PropertyControl_InputProfile),
     {"InputProfile", kNamespaceEpson, IDS_LABEL_INPUT_PROFILE, IDS_GROUP_COLOR_MANAGEMENT}},
    {typeid(PropertyControl_Intent),
     {"Intent", kNamespaceEpson, IDS_LABEL_INTENT, IDS_GROUP_COLOR_MANAGEMENT}},
    {typeid(PropertyControl_PrinterProfile),
     {"PrinterProfile", kNamespaceEpson, IDS_LABEL_PRINTER_PROFILE, IDS_GROUP_COLOR_MANAGEMENT}},
    {typeid(PropertyControl_SpotColorTable),
     {"SpotColorTable", kNamespaceEpson, IDS_LABEL_SPOT_COLOR_TABLE, IDS_GROUP_SPOT_COLORS, 0,
      PrintPropertyControlConfig::kDelayedConfiguration}},
};

}  // namespace

extern const ControlTable kColorControlRows = {kRows, std::size(kRows)};

// --- behaviour ---------------------------------------------------------------------------------

namespace {

// Rendering intents (Intent), as the colour system numbers them.
const int32_t kIntentPerceptual = 0;
const int32_t kIntentRelative = 1;
const int32_t kIntentSaturation = 2;
const int32_t kIntentAbsolute = 3;

// The list of installed profiles the profile controls make at their first initialisation:
// every class of profile.
const uint32_t kAnyProfileClass = 0;

// The option property that carries a profile item's id.
const wchar_t kProfileIdProperty[] = L"ProfileId";

bool CorrectionSelects(const ExtPrintPropertyControl& control, int32_t mode) {
    const auto* correction = control.Partner<PropertyControl_EpsonColorCorrectionMode>();
    return correction && correction->GetOptions().HasSelection() &&
           correction->GetSelectedOption() == mode;
}

bool EnumeratesAllProfiles(const ExtPrintPropertyControl& control) {
    const auto* all = control.Partner<PropertyControl_EnumerateAllProfiles>();
    return all && all->IsChecked();
}

// A colour adjustment: its own limits and step, the record's value.
void InitializeAdjustment(PrintPropertyControl_Range& range, int32_t minimum, int32_t maximum,
                          int32_t step, int16_t value) {
    range.SetMinimum(minimum);
    range.SetMaximum(maximum);
    range.SetStep(step);
    range.SetCurrentValue(value);
}

// The profile list a control makes at its first initialisation; one that could not be
// listed then is listed again.
void MakeOrRelist(std::unique_ptr<ColorProfilesMap>& profiles) {
    if (!profiles)
        profiles = std::make_unique<ColorProfilesMap>(kAnyProfileClass, true);
    else if (!profiles->IsListed())
        profiles->Refresh();
}

void FillProfiles(PrintPropertyControl_DropList& list, const ProfileChoices& choices) {
    list.Clear();
    for (const ProfileChoice& choice : choices.items) {
        const int index = list.AddOption(choice.value, choice.text);
        list.GetOptions().SetItemProperty(index, kProfileIdProperty, choice.id);
    }
    list.SetSelectedOption(choices.selected);
}

// The profile id of the chosen item; empty without a choice.
OString ChosenProfileId(const PrintPropertyControl_DropList& list) {
    const PrintPropertyOptionList& options = list.GetOptions();
    if (!options.HasSelection())
        return OString();
    const auto& properties = options.GetItem(options.GetSelectedIndex()).Properties;
    const auto id = properties.find(kProfileIdProperty);
    return id == properties.end() ? OString() : id->second;
}

// Copies a name into a zero-terminated record field, cut to the field; an empty name
// leaves the field as it is.
template <size_t N>
void StoreName(wchar_t (&field)[N], const OString& name) {
    if (name.IsEmpty())
        return;
    wcsncpy(field, name.c_str(), N - 1);
    field[N - 1] = L'\0';
}

}  // namespace

void PropertyControl_EpsonUseDefaultCMY::Initialize_Derived() {
    SetChecked(Record().EpsonFlags & extconfig::kEpsonDefaultCmy);
}

void PropertyControl_EpsonUseDefaultCMY::Commit_Derived(int32_t) {
    SetFlagBits(Record().EpsonFlags, extconfig::kEpsonDefaultCmy, IsChecked());
    RefreshPartner<PropertyControl_EpsonBlackCMYratio>();
}

void PropertyControl_EpsonBlackCMYratio::Initialize_Derived() {
    const extmodel& model = Model();
    SetMinimum(model.GetBlackToCMYMin());
    int32_t maximum = model.GetBlackToCMYMax();
    // Outside the CW-C families only matte and glossy coatings take black from CMY.
    const wchar_t coating = static_cast<wchar_t>(Record().CoatingCode >> 8);
    if (!model.IsCWCModel() && coating != L'M' && coating != L'G')
        maximum = 0;
    SetMaximum(maximum);
    SetStep(1);
    SetCurrentValue(Record().BlackToCMYRatio);
    UpdateControl();
}

void PropertyControl_EpsonBlackCMYratio::Commit_Derived(int32_t) {
    Record().BlackToCMYRatio = static_cast<int16_t>(GetCurrentValue());
}

void PropertyControl_EpsonBlackCMYratio::UpdateControl() {
    if (Model().IsCWCModel())
        SetEnabled(!PartnerChecked<PropertyControl_EpsonUseDefaultCMY>());
}

void PropertyControl_EpsonColorCorrectionMode::Initialize_Derived() {
    Clear();
    const TextChoices choices = ColorCorrectionChoices(Model(), Record());
    for (const TextChoice& choice : choices.items)
        AddOption(choice.value, Text(choice.stringId));
    SetSelectedOption(choices.selected);
}

void PropertyControl_EpsonColorCorrectionMode::Commit_Derived(int32_t) {
    if (!Model().IsCWCModel()) {
        Record().ColorCorrection = static_cast<int16_t>(GetSelectedOption());
        return;
    }
    Record().ColorCorrectionMode = static_cast<uint16_t>(GetSelectedOption());
    RefreshPartner<PropertyControl_Contrast>();
    RefreshPartner<PropertyControl_Brightness>();
    RefreshPartner<PropertyControl_Saturation>();
    RefreshPartner<PropertyControl_Cyan>();
    RefreshPartner<PropertyControl_Magenta>();
    RefreshPartner<PropertyControl_Yellow>();
    RefreshPartner<PropertyControl_EnumerateAllProfiles>();
    RefreshPartner<PropertyControl_Intent>();
    RefreshPartner<PropertyControl_InputProfile>();
    RefreshPartner<PropertyControl_PrinterProfile>();
    if (Model().IsCWC4xxxModel())
        ResetPrintQuality(*this);
}

template <int16_t extconfig::*Member>
void ColorAdjustmentControl<Member>::Initialize_Derived() {
    InitializeAdjustment(*this, m_minimum, m_maximum, m_step, Record().*Member);
    UpdateControl();
}
template <int16_t extconfig::*Member>
void ColorAdjustmentControl<Member>::Commit_Derived(int32_t) {
    Record().*Member = static_cast<int16_t>(GetCurrentValue());
}
template <int16_t extconfig::*Member>
void ColorAdjustmentControl<Member>::UpdateControl() {
    SetEnabled(CorrectionSelects(*this, extconfig::kCorrectionAdjustments));
}
template class ColorAdjustmentControl<&extconfig::Brightness>;
template class ColorAdjustmentControl<&extconfig::Contrast>;
template class ColorAdjustmentControl<&extconfig::Saturation>;

void PropertyControl_Cyan::Initialize_Derived() {
    InitializeAdjustment(*this, m_minimum, m_maximum, m_step, Record().Cyan);
    UpdateControl();
}
void PropertyControl_Cyan::Commit_Derived(int32_t) {
    Record().Cyan = static_cast<int16_t>(GetCurrentValue());
}
void PropertyControl_Cyan::UpdateControl() {
    SetEnabled(CorrectionSelects(*this, extconfig::kCorrectionAdjustments));
}

void PropertyControl_Magenta::Initialize_Derived() {
    InitializeAdjustment(*this, m_minimum, m_maximum, m_step, Record().Magenta);
    UpdateControl();
}
void PropertyControl_Magenta::Commit_Derived(int32_t) {
    Record().Magenta = static_cast<int16_t>(GetCurrentValue());
}
void PropertyControl_Magenta::UpdateControl() {
    SetEnabled(CorrectionSelects(*this, extconfig::kCorrectionAdjustments));
}

void PropertyControl_Yellow::Initialize_Derived() {
    InitializeAdjustment(*this, m_minimum, m_maximum, m_step, Record().Yellow);
    UpdateControl();
}
void PropertyControl_Yellow::Commit_Derived(int32_t) {
    Record().Yellow = static_cast<int16_t>(GetCurrentValue());
}
void PropertyControl_Yellow::UpdateControl() {
    SetEnabled(CorrectionSelects(*this, extconfig::kCorrectionAdjustments));
}

void PropertyControl_EnumerateAllProfiles::Initialize_Derived() {
    SetChecked(Record().Flags & extconfig::kFlagAllProfiles);
}

void PropertyControl_EnumerateAllProfiles::Commit_Derived(int32_t commitType) {
    SetFlagBits(Record().Flags, extconfig::kFlagAllProfiles, IsChecked());
    if (commitType == kCommitFinal) {
        ResetPartner<PropertyControl_InputProfile>();
        ResetPartner<PropertyControl_PrinterProfile>();
    }
}

void PropertyControl_EnumerateAllProfiles::UpdateControl() {
    ResetPartner<PropertyControl_InputProfile>();
    ResetPartner<PropertyControl_PrinterProfile>();
}

void PropertyControl_InputProfile::Initialize_Derived() {
    MakeOrRelist(m_profiles);
    FillProfiles(*this, InputProfileChoices(*m_profiles, EnumeratesAllProfiles(*this),
                                            Record().InputProfile));
    UpdateControl();
}

void PropertyControl_InputProfile::Commit_Derived(int32_t) {
    if (m_profiles)
        StoreName(Record().InputProfile, ChosenProfileName(*m_profiles, ChosenProfileId(*this)));
}

void PropertyControl_InputProfile::UpdateControl() {
    SetEnabled(CorrectionSelects(*this, extconfig::kCorrectionProfiles));
}

void PropertyControl_Intent::Initialize_Derived() {
    Clear();
    AddOption(kIntentPerceptual, Text(IDS_INTENT_PERCEPTUAL));
    AddOption(kIntentSaturation, Text(IDS_INTENT_SATURATION));
    AddOption(kIntentRelative, Text(IDS_INTENT_RELATIVE));
    AddOption(kIntentAbsolute, Text(IDS_INTENT_ABSOLUTE));
    SetSelectedOption(Record().Intent);
    UpdateControl();
}

void PropertyControl_Intent::Commit_Derived(int32_t) {
    Record().Intent = static_cast<int16_t>(GetSelectedOption());
}

void PropertyControl_Intent::UpdateControl() {
    SetEnabled(CorrectionSelects(*this, extconfig::kCorrectionProfiles));
}

PropertyControl_PrinterProfile::PropertyControl_PrinterProfile()
    : m_automaticId(ColorProfilesMap::GenerateColorProfileId()) {}

void PropertyControl_PrinterProfile::Initialize_Derived() {
    MakeOrRelist(m_profiles);
    const bool enumerate = EnumeratesAllProfiles(*this);
    m_profilesUnlisted = enumerate && !m_profiles->IsListed();
    FillProfiles(*this, PrinterProfileChoices(*m_profiles, enumerate, Record().PrinterProfile,
                                              Text(IDS_PROFILE_AUTOMATIC), m_automaticId));
    UpdateControl();
}

void PropertyControl_PrinterProfile::Commit_Derived(int32_t) {
    // Without the profiles the list holds only the automatic item, which is no choice of the
    // user's: the stored profile stays.
    if (m_profiles && !m_profilesUnlisted)
        StoreName(Record().PrinterProfile,
                  ChosenProfileName(*m_profiles, ChosenProfileId(*this), m_automaticId));
}

void PropertyControl_PrinterProfile::UpdateControl() {
    SetEnabled(CorrectionSelects(*this, extconfig::kCorrectionProfiles));
}

void PropertyControl_SpotColorTable::Initialize_Derived() {
    FillTables();
}

void PropertyControl_SpotColorTable::Initialize_DelayedConfig() {
    FillTables();
}

void PropertyControl_SpotColorTable::FillTables() {
    Clear();
    AddOption(0, Text(IDS_SPOT_COLOR_TABLE_NONE));
    OStringArray names;
    const int index = Model().FindSpotColorTable(Record().SpotColorTable, &names, nullptr, nullptr);
    for (int i = 0; i < names.GetCount(); ++i)
        AddOption(i + 1, names[i]);
    if (index == extmodel::kSpotColorTablesUnread && Record().SpotColorTable[0] != L'\0') {
        // Tables that could not be read may still hold the record's: its name stays chosen,
        // and a commit keeps it.
        AddOption(names.GetCount() + 1, Record().SpotColorTable);
        SetSelectedOption(names.GetCount() + 1);
        return;
    }
    SetSelectedOption(index >= 0 ? index + 1 : 0);
}

void PropertyControl_SpotColorTable::Commit_Derived(int32_t) {
    wchar_t(&name)[64] = Record().SpotColorTable;
    const PrintPropertyOptionList& options = GetOptions();
    if (GetSelectedOption() > 0) {
        wcsncpy(name, options.GetItem(options.GetSelectedIndex()).Text.c_str(), 63);
        name[63] = L'\0';
    } else {
        name[0] = L'\0';
    }
}

void ResetColorCorrectionMode(const ExtPrintPropertyControl& control) {
    ResetRegistered(control.Partner<PropertyControl_EpsonColorCorrectionMode>());
}

bool ColorCorrectionModeSelects(const ExtPrintPropertyControl& control, int32_t mode) {
    const auto* partner = control.Partner<PropertyControl_EpsonColorCorrectionMode>();
    return partner && partner->GetOptions().HasSelection() && partner->GetSelectedOption() == mode;
}
