// Darkness, speed, encoding and double-heat controls.
#include "DarknessSpeedControls.h"

#include "FrameworkStrings.h"
#include "PrintTicketDialogPage.h"
#include "extconfig.h"
#include "extmodel.h"

#include <iterator>
#include <vector>

namespace {

// Double heat as the setup block reads it: the two-bit field holds 1 (on) or 0.
const uint16_t kDoubleHeatOn = 0x0040;
// Level ranges this wide, and every CPL-ZPL range, move in steps of 5.
const int32_t kWideDarknessRange = 12;
const int32_t kWideDarknessStep = 5;
// Coating code "M2", first character in the high byte: no darker than the printer's own.
const uint16_t kCoatingM2 = ('M' << 8) | '2';

// The width is maximum minus minimum and the limit is inclusive, so a width of 12 already moves in
// fives. A range of 0 to 30 gives 5; 0 to 10 gives 1, but 5 in CPL-ZPL. A relative range of -30 to
// 0 is 30 wide and gives 5 as well.
int32_t DarknessStep(const extmodel& model, int32_t minimum, int32_t maximum) {
    return maximum - minimum >= kWideDarknessRange || model.IsCPLZLanguage() ? kWideDarknessStep
                                                                             : 1;
}

// The model's non-zero print speeds as items, each with its speed text.
void AddSpeedItems(PrintPropertyControl_DropList& control, const extmodel& model,
                   bool withNativeValue) {
    std::vector<int32_t> speeds;
    model.GetPrintSpeeds(speeds);
    for (int32_t speed : speeds) {
        // A model may list 0 among its speeds; it is not offered as a choice. A list of 0, 50800
        // and 101600 yields two items.
        if (speed == 0)
            continue;
        // The position comes from AddOption and not from the loop, because a skipped 0 shifts the
        // items against the speeds. The native code below would otherwise land on the wrong item.
        const int index = control.AddOption(
            speed, PrintTicketDialogPage::CreateSpeedString(speed, control.GetLocale()));
        // The print speed asks for the model's code on its items; the slew and backfeed lists pass
        // false and their items stay without properties.
        if (withNativeValue)
            control.GetOptions().SetItemProperty(index,
                                                 PropertyControl_SpeedPrint::kNativeValueProperty,
                                                 GetPrintSpeedCode(speed, model));
    }
}

}  // namespace

// How each control of this file describes itself to the framework: its row, read by the
// bases' GetControlConfiguration.
namespace {

// Rows are keyed by the class's typeid, so a new control class in this file needs a row of its
// own. The fields are positional: a row that wants an option or a keyword must fill the ones
// before it with zeros, and fields left off at the end keep their defaults. The keys, namespaces
// and groups are repeated in the registration test.
const ControlRow kRows[] = {
    {typeid(PropertyControl_UsePrinterDarkness),
     {"UsePrinterDarkness", nullptr, IDS_LABEL_USE_PRINTER_DARKNESS, IDS_GROUP_PRINT_SETTINGS}},
    {typeid(PropertyControl_DarknessMethod),
     {"DarknessMethod", nullptr, IDS_LABEL_DARKNESS_METHOD, IDS_GROUP_PRINT_SETTINGS}},
    {typeid(PropertyControl_DarknessLevelAbsolute),
     {"DarknessLevelAbsolute", nullptr, IDS_LABEL_DARKNESS_ABSOLUTE, IDS_GROUP_PRINT_SETTINGS, 0, 0,
      kOptionDarknessLevel, L"Ptxcn_PrintDarkness"}},
    {typeid(PropertyControl_DarknessLevelRelative),
     {"DarknessLevelRelative", nullptr, IDS_LABEL_DARKNESS_RELATIVE, IDS_GROUP_PRINT_SETTINGS, 0, 0,
      kOptionDarknessLevel}},
    {typeid(PropertyControl_UseSpeedSettings),
     {"UsePrinterSpeedSettings", nullptr, IDS_LABEL_USE_PRINTER_SPEEDS, IDS_GROUP_PRINT_SETTINGS}},
    {typeid(PropertyControl_SpeedPrint),
     {"SpeedPrint", nullptr, IDS_LABEL_SPEED_PRINT, IDS_GROUP_PRINT_SETTINGS, 0, 0, 0,
      L"Ptxcn_PrintSpeed", "ZPLTestSpeedPrint,ZPLTestSpeed"}},
    {typeid(PropertyControl_SpeedSlew),
     {"SpeedSlew", nullptr, IDS_LABEL_SPEED_SLEW, IDS_GROUP_PRINT_SETTINGS}},
    {typeid(PropertyControl_SpeedBackfeed),
     {"SpeedBackfeed", nullptr, IDS_LABEL_SPEED_BACKFEED, IDS_GROUP_PRINT_SETTINGS}},
    {typeid(PropertyControl_GraphicsEncoding),
     {"GraphicsEncoding", nullptr, IDS_LABEL_GRAPHICS_ENCODING, IDS_GROUP_PRINT_SETTINGS}},
    {typeid(PropertyControl_CitizenUseDoubleHeat),
     {"UseDoubleHeat", kNamespaceCitizen, IDS_LABEL_DOUBLE_HEAT, IDS_GROUP_PRINT_SETTINGS}},
};

}  // namespace

// A const object at namespace scope is private to its source file by default; extern gives it
// external linkage so that the table can be reached from elsewhere.
extern const ControlTable kDarknessSpeedControlRows = {kRows, std::size(kRows)};

// --- use printer darkness ---------------------------------------------------------------------

void PropertyControl_UsePrinterDarkness::Initialize_Derived() {
    // The flag has the opposite sense to the box: set means the job brings its own darkness, clear
    // means the printer's is used and the box is ticked.
    SetChecked(!(Record().Flags & extconfig::kFlagOwnDarkness));
}

// Stores the inverted box and then refreshes the dependent controls, which read the box itself
// through PartnerChecked.
void PropertyControl_UsePrinterDarkness::Commit_Derived(int32_t) {
    SetFlagBits(Record().Flags, extconfig::kFlagOwnDarkness, !IsChecked());
    UpdateControl();
}

// Start of the darkness chain. Normally the method is refreshed and passes the change on to the
// levels. With ESC/Label the method control does nothing, so the relative level has to be
// refreshed directly.
void PropertyControl_UsePrinterDarkness::UpdateControl() {
    if (Model().IsESCLabelLanguage())
        RefreshPartner<PropertyControl_DarknessLevelRelative>();
    else
        RefreshPartner<PropertyControl_DarknessMethod>();
    // Double heat depends on the box and not on the method, so the chain through the method would
    // not reach it.
    if (Model().SupportsDoubleHeat())
        RefreshPartner<PropertyControl_CitizenUseDoubleHeat>();
}

// --- darkness method --------------------------------------------------------------------------

void PropertyControl_DarknessMethod::Initialize_Derived() {
    // With ESC/Label there is no choice of method: the list stays empty, and the commit and update
    // below return early in the same way.
    if (Model().IsESCLabelLanguage())
        return;
    SetVisible(Model().SupportsAbsoluteDarkness());
    // Emptying the list first keeps a second initialisation from adding the two methods again.
    Clear();
    AddOption(kAbsolute, Text(IDS_DARKNESS_ABSOLUTE));
    AddOption(kRelative, Text(IDS_DARKNESS_RELATIVE));
    SetSelectedOption(Record().Flags & extconfig::kFlagDarknessAbsolute ? kAbsolute : kRelative);
    UpdateControl();
}

void PropertyControl_DarknessMethod::Commit_Derived(int32_t) {
    // The list was never filled here, so storing its selection would overwrite the absolute flag
    // with a choice nobody made.
    if (Model().IsESCLabelLanguage())
        return;
    SetFlagBits(Record().Flags, extconfig::kFlagDarknessAbsolute, GetSelectedOption() == kAbsolute);
}

// The method's own state must be set before the levels are refreshed, because the absolute level
// asks whether the method is enabled. Refreshing first would show the level by the old state.
void PropertyControl_DarknessMethod::UpdateControl() {
    if (Model().IsESCLabelLanguage())
        return;
    const bool absolute = Model().SupportsAbsoluteDarkness();
    const bool printerDarkness = PartnerChecked<PropertyControl_UsePrinterDarkness>();
    SetEnabled(absolute && !printerDarkness);
    SetVisible(!printerDarkness);
    // The absolute level is left alone when the model has no absolute darkness; the relative level
    // is refreshed either way.
    if (absolute)
        RefreshPartner<PropertyControl_DarknessLevelAbsolute>();
    RefreshPartner<PropertyControl_DarknessLevelRelative>();
}

// --- darkness levels --------------------------------------------------------------------------

void PropertyControl_DarknessLevelAbsolute::Initialize_Derived() {
    // The limits are set ahead of the value so that a stored level can be fitted to them: 99 in a
    // range of 0 to 30 becomes 30. The model's default is not fitted; a maximum of 10 still goes
    // with a default of 12.
    const int32_t minimum = Model().GetAbsoluteDarknessMin();
    const int32_t maximum = Model().GetAbsoluteDarknessMax();
    SetMinimum(minimum);
    SetMaximum(maximum);
    SetStep(DarknessStep(Model(), minimum, maximum));
    SetDefault(Model().GetAbsoluteDarknessDefault());
    SetCurrentValue(Record().DarknessLevelAbsolute);
    UpdateControl();
}

void PropertyControl_DarknessLevelAbsolute::Commit_Derived(int32_t) {
    // Writes back the fitted value, so a stored level outside the range is replaced even if the
    // user changes nothing.
    Record().DarknessLevelAbsolute = GetCurrentValue();
}

// Needs a method that is enabled as well as set to absolute. A model without absolute darkness
// disables the method, and the printer's own darkness does too, so either hides this level. A
// missing method control selects nothing and has the same effect.
void PropertyControl_DarknessLevelAbsolute::UpdateControl() {
    const bool visible =
        PartnerSelects<PropertyControl_DarknessMethod>(PropertyControl_DarknessMethod::kAbsolute) &&
        PartnerEnabled<PropertyControl_DarknessMethod>();
    SetVisible(visible);
    SetEnabled(visible && !PartnerChecked<PropertyControl_UsePrinterDarkness>());
}

void PropertyControl_DarknessLevelRelative::Initialize_Derived() {
    const int32_t minimum = Model().GetRelativeDarknessMin();
    int32_t maximum = Model().GetRelativeDarknessMax();
    // The cap applies to ESC/Label models outside the CW-C4xxx series with coating M2. It replaces
    // the maximum before the step is worked out: -30 to 30 becomes -30 to 0, still in fives, and a
    // stored 10 is fitted to 0.
    if (Model().IsESCLabelLanguage() && !Model().IsCWC4xxxModel() &&
        Record().CoatingCode == kCoatingM2)
        maximum = 0;
    SetMinimum(minimum);
    SetMaximum(maximum);
    SetStep(DarknessStep(Model(), minimum, maximum));
    SetDefault(Model().GetRelativeDarknessDefault());
    SetCurrentValue(Record().DarknessLevelRelative);
    UpdateControl();
}

void PropertyControl_DarknessLevelRelative::Commit_Derived(int32_t) {
    Record().DarknessLevelRelative = GetCurrentValue();
}

// With ESC/Label the level stays visible whatever the method says and is merely disabled while the
// printer's darkness is used. Other models hide it in that case, and also when the method is
// absolute.
void PropertyControl_DarknessLevelRelative::UpdateControl() {
    const bool printerDarkness = PartnerChecked<PropertyControl_UsePrinterDarkness>();
    const bool visible =
        Model().IsESCLabelLanguage() || (PartnerSelects<PropertyControl_DarknessMethod>(
                                             PropertyControl_DarknessMethod::kRelative) &&
                                         !printerDarkness);
    SetVisible(visible);
    SetEnabled(visible && !printerDarkness);
}

// --- speeds -----------------------------------------------------------------------------------

void PropertyControl_UseSpeedSettings::Initialize_Derived() {
    // Inverted like the darkness flag: a set bit means the job's own speeds and an unticked box.
    SetChecked(!(Record().Flags & extconfig::kFlagOwnSpeeds));
}

void PropertyControl_UseSpeedSettings::Commit_Derived(int32_t) {
    SetFlagBits(Record().Flags, extconfig::kFlagOwnSpeeds, !IsChecked());
    UpdateControl();
}

// The three lists read this box directly and not through one another, so each gets its own
// refresh. A model can have the box without the slew and backfeed lists; those refreshes then
// reach no control.
void PropertyControl_UseSpeedSettings::UpdateControl() {
    RefreshPartner<PropertyControl_SpeedPrint>();
    RefreshPartner<PropertyControl_SpeedSlew>();
    RefreshPartner<PropertyControl_SpeedBackfeed>();
}

const wchar_t* const PropertyControl_SpeedPrint::kNativeValueProperty = L"NativeVal";

void PropertyControl_SpeedPrint::Initialize_Derived() {
    Clear();
    // A model without several print speeds gets an empty, hidden list.
    const bool multiple = Model().SupportsMultiplePrintSpeeds();
    if (multiple)
        AddSpeedItems(*this, Model(), true);
    // Translation is set up for the print speed, whose items carry the NativeVal codes; the slew
    // and backfeed lists do without both.
    ConfigureValueTranslationProperties();
    SetSelectedOption(Record().SpeedPrint);
    SetVisible(multiple);
    UpdateControl();
}

void PropertyControl_SpeedPrint::Commit_Derived(int32_t) {
    Record().SpeedPrint = GetSelectedOption();
}

void PropertyControl_SpeedPrint::UpdateControl() {
    SetEnabled(!PartnerChecked<PropertyControl_UseSpeedSettings>());
}

// Offers the same speeds as the print list. The items depend on the model having several print
// speeds, while visibility depends on its slew support, so the list can be filled and still
// hidden.
void PropertyControl_SpeedSlew::Initialize_Derived() {
    Clear();
    if (Model().SupportsMultiplePrintSpeeds())
        AddSpeedItems(*this, Model(), false);
    SetSelectedOption(Record().SpeedSlew);
    SetVisible(Model().SupportsSlewSpeed());
    UpdateControl();
}

void PropertyControl_SpeedSlew::Commit_Derived(int32_t) {
    Record().SpeedSlew = GetSelectedOption();
}

void PropertyControl_SpeedSlew::UpdateControl() {
    // Slew support is tested again here because a missing printer-speed box counts as unticked and
    // would by itself enable the list.
    SetEnabled(!PartnerChecked<PropertyControl_UseSpeedSettings>() && Model().SupportsSlewSpeed());
}

void PropertyControl_SpeedBackfeed::Initialize_Derived() {
    Clear();
    if (Model().SupportsMultiplePrintSpeeds())
        AddSpeedItems(*this, Model(), false);
    SetSelectedOption(Record().SpeedBackfeed);
    SetVisible(Model().SupportsBackfeedSpeed());
    UpdateControl();
}

void PropertyControl_SpeedBackfeed::Commit_Derived(int32_t) {
    Record().SpeedBackfeed = GetSelectedOption();
}

// Own speeds are not enough: on a model without a backfeed speed the list stays disabled, matching
// its hidden state.
void PropertyControl_SpeedBackfeed::UpdateControl() {
    SetEnabled(!PartnerChecked<PropertyControl_UseSpeedSettings>() &&
               Model().SupportsBackfeedSpeed());
}

// --- graphics encoding ------------------------------------------------------------------------

void PropertyControl_GraphicsEncoding::Initialize_Derived() {
    // A bit mask of what the model understands. Automatic, hex and compressed hex are offered
    // whatever it holds; with both optional bits set the options come out as 0, 3, 4, 5, 1, 2, an
    // order that is for display and not numeric.
    const uint32_t encodings = Model().GetGraphicsEncodings();
    Clear();
    AddOption(extconfig::kGraphicsByModel, Text(IDS_ENCODING_AUTOMATIC));
    if (encodings & extmodel::EncodingZ64) {
        AddOption(extconfig::kGraphicsB64, Text(IDS_ENCODING_Z64));
        AddOption(extconfig::kGraphicsZ64, Text(IDS_ENCODING_B64));
    }
    if (encodings & extmodel::EncodingNone)
        AddOption(extconfig::kGraphicsInlineBinary, Text(IDS_ENCODING_INLINE_BINARY));
    AddOption(extconfig::kGraphicsHex, Text(IDS_ENCODING_HEX));
    AddOption(extconfig::kGraphicsCompressedHex, Text(IDS_ENCODING_HEX_COMPRESSED));
    // Selected last, when all options are present. A stored encoding the model does not offer,
    // such as 4 on a model with plain hex only, falls back to 0, and the next commit stores that
    // 0.
    SetSelectedOption(Record().GraphicsEncoding);
}

void PropertyControl_GraphicsEncoding::Commit_Derived(int32_t) {
    // The record keeps 16 bits; the offered options run from 0 to 5, so the narrowing loses
    // nothing.
    Record().GraphicsEncoding = static_cast<int16_t>(GetSelectedOption());
}

// --- double heat ------------------------------------------------------------------------------

void PropertyControl_CitizenUseDoubleHeat::Initialize_Derived() {
    if (Model().SupportsDoubleHeat()) {
        // Either bit of the two-bit field counts as on, so 0x40, 0x80 and 0xC0 all tick the box.
        SetChecked((Record().Flags & extconfig::kFlagDoubleHeatMask) != 0);
    } else {
        SetEnabled(false);
        SetChecked(false);
    }
    UpdateControl();
}

void PropertyControl_CitizenUseDoubleHeat::Commit_Derived(int32_t) {
    // Both bits are cleared before the low one is set. Without this a stored 0x80 would become
    // 0xC0, and unticking the box would have no effect on the record.
    SetFlagBits(Record().Flags, extconfig::kFlagDoubleHeatMask, false);
    if (IsChecked())
        Record().Flags |= kDoubleHeatOn;
}

// Double heat can be changed only with the job's own darkness. Disabling leaves the tick as it is,
// so a stored choice survives a switch to the printer's darkness and back.
void PropertyControl_CitizenUseDoubleHeat::UpdateControl() {
    SetEnabled(!PartnerChecked<PropertyControl_UsePrinterDarkness>());
}
