// ESC/Label print and media controls: configurations and behaviour.
#include "EscLabelControls.h"

#include "FrameworkStrings.h"
#include "EscLabelChoices.h"
#include "EscLabelStrings.h"
#include "MediaLists.h"
#include "PartnerQuestions.h"
#include "extconfig.h"
#include "extmodel.h"

#include "ULocale.h"

#include <algorithm>
#include <iterator>

// How each control of this file describes itself to the framework: its row, read by the
// bases' GetControlConfiguration.
namespace {

// Ties each ESC/Label control to its part of the shared extconfig record. Initialize_Derived loads
// the control from the record, with ranges and lists taken from the model or from constants, and
// Commit_Derived writes the choice back. Controls that depend on each other meet as partners: a
// box enables or disables another control, and a new coating rebuilds the print quality list.
// Where a partner rereads the record, the record has to be written before that partner is reset.
const ControlRow kRows[] = {
    {typeid(PropertyControl_EpsonUsePrinterBarWidth),
     {"EpsonUseCurrentBarWidth", kNamespaceEpson, IDS_LABEL_EPSON_USE_PRINTER_BAR_WIDTH,
      IDS_GROUP_PRINT_HEAD}},
    {typeid(PropertyControl_EpsonBarWidth),
     {"EpsonBarWidth", kNamespaceEpson, IDS_LABEL_EPSON_BAR_WIDTH, IDS_GROUP_PRINT_HEAD}},
    {typeid(PropertyControl_EpsonHeadMaintenanceMode),
     {"EpsonMaintenanceMode", kNamespaceEpson, IDS_LABEL_EPSON_MAINTENANCE, IDS_GROUP_PRINT_HEAD}},
    {typeid(PropertyControl_EpsonBiDirectional),
     {"EpsonBiDirecationalPrint", kNamespaceEpson, IDS_LABEL_EPSON_BIDIRECTIONAL,
      IDS_GROUP_PRINT_HEAD}},
    {typeid(PropertyControl_EpsonAutoSuction),
     {"EpsonAutoSuction", kNamespaceEpson, IDS_LABEL_EPSON_AUTO_SUCTION, IDS_GROUP_PRINT_HEAD}},
    {typeid(PropertyControl_EpsonSuctionStrength),
     {"EpsonSuctionStrength", kNamespaceEpson, IDS_LABEL_EPSON_SUCTION_STRENGTH,
      IDS_GROUP_PRINT_HEAD}},
    {typeid(PropertyControl_EpsonInkDryingTime),
     {"InkDryingTime", kNamespaceEpson, IDS_LABEL_EPSON_INK_DRYING_TIME, IDS_GROUP_PRINT_HEAD}},
    {typeid(PropertyControl_EpsonMediaCoatingType),
     {"EpsonMediaCoatingType", kNamespaceEpson, IDS_LABEL_EPSON_MEDIA_COATING,
      IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_EpsonSetBeepAfterJob),
     {"EpsonSetBeepAfterJob", kNamespaceEpson, IDS_LABEL_EPSON_BEEP_AFTER_JOB,
      IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_EpsonPrintQuality),
     {"PrintQuality", kNamespaceEpson, IDS_LABEL_EPSON_PRINT_QUALITY, IDS_GROUP_PRINT_QUALITY}},
    {typeid(PropertyControl_EpsonPaperFeedAdjustment),
     {"EpsonPaperFeedAdjustment", kNamespaceEpson, IDS_LABEL_EPSON_PAPER_FEED_ADJUSTMENT,
      IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_EpsonSetBorderlessPrinting),
     {"EpsonSetBorderlessPrinting", kNamespaceEpson, IDS_LABEL_EPSON_BORDERLESS,
      IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_EpsonSetFeatherEdges),
     {"EpsonSetFeatherEdges", kNamespaceEpson, IDS_LABEL_EPSON_FEATHER_EDGES,
      IDS_GROUP_MEDIA_HANDLING}},
};

}  // namespace

// A const object at namespace scope has internal linkage by default; extern lets the table list
// behind DescribeControl take its address.
extern const ControlTable kEscLabelControlRows = {kRows, std::size(kRows)};

// --- behaviour ---------------------------------------------------------------------------------

namespace {

// The coating chosen in the coating list (0 without a list or a choice).
int32_t CoatingChoice(const ExtPrintPropertyControl& control) {
    const auto* coating = control.Partner<PropertyControl_EpsonMediaCoatingType>();
    return coating && coating->GetOptions().HasSelection() ? coating->GetSelectedOption() : 0;
}

}  // namespace

// The flag means the opposite of the box: with kFlagOwnBarWidth clear, the box is checked.
void PropertyControl_EpsonUsePrinterBarWidth::Initialize_Derived() {
    SetChecked(!(Record().Flags & extconfig::kFlagOwnBarWidth));
}

void PropertyControl_EpsonUsePrinterBarWidth::Commit_Derived(int32_t) {
    SetFlagBits(Record().Flags, extconfig::kFlagOwnBarWidth, !IsChecked());
    RefreshPartner<PropertyControl_EpsonBarWidth>();
}

void PropertyControl_EpsonBarWidth::Initialize_Derived() {
    // A model without limits offers the single width 0.
    SetMinimum(Model().GetColorBarWidthMin());
    SetMaximum(Model().GetColorBarWidthMax());
    SetStep(1);
    // The limits are set before the value, because the range holds the value within them: with
    // limits 0 and 0 a stored 5 shows as 0. The record keeps its 5 until a commit.
    SetCurrentValue(Record().BarWidth);
    UpdateControl();
}

void PropertyControl_EpsonBarWidth::Commit_Derived(int32_t) {
    Record().BarWidth = GetCurrentValue();
}

void PropertyControl_EpsonBarWidth::UpdateControl() {
    SetEnabled(!PartnerChecked<PropertyControl_EpsonUsePrinterBarWidth>());
}

void PropertyControl_EpsonHeadMaintenanceMode::Initialize_Derived() {
    Clear();
    AddOption(extconfig::kMaintenancePrinter, Text(IDS_PRINTER_SETTING));
    AddOption(extconfig::kMaintenanceAutomatic, Text(IDS_MAINTENANCE_AUTOMATIC));
    AddOption(extconfig::kMaintenanceManual, Text(IDS_MAINTENANCE_MANUAL));
    SetSelectedOption(Record().MaintenanceMode);
}

void PropertyControl_EpsonHeadMaintenanceMode::Commit_Derived(int32_t) {
    Record().MaintenanceMode = static_cast<int16_t>(GetSelectedOption());
}

void PropertyControl_EpsonBiDirectional::Initialize_Derived() {
    SetChecked(Record().Flags & extconfig::kFlagBidirectional);
}

void PropertyControl_EpsonBiDirectional::Commit_Derived(int32_t) {
    SetFlagBits(Record().Flags, extconfig::kFlagBidirectional, IsChecked());
}

void PropertyControl_EpsonAutoSuction::Initialize_Derived() {
    SetChecked(Record().Flags & extconfig::kFlagAutoSuction);
}

void PropertyControl_EpsonAutoSuction::Commit_Derived(int32_t) {
    SetFlagBits(Record().Flags, extconfig::kFlagAutoSuction, IsChecked());
    RefreshPartner<PropertyControl_EpsonSuctionStrength>();
}

void PropertyControl_EpsonSuctionStrength::Initialize_Derived() {
    SetMinimum(extconfig::kSuctionStrengthMin);
    SetMaximum(extconfig::kSuctionStrengthMax);
    SetDefault(extconfig::kSuctionStrengthMax);
    SetStep(1);
    SetCurrentValue(Record().SuctionStrength);
    UpdateControl();
}

void PropertyControl_EpsonSuctionStrength::Commit_Derived(int32_t) {
    Record().SuctionStrength = GetCurrentValue();
}

// Only the enabled state changes under automatic suction; the strength stays as it was and is
// still there when the box is cleared.
void PropertyControl_EpsonSuctionStrength::UpdateControl() {
    SetEnabled(!PartnerChecked<PropertyControl_EpsonAutoSuction>());
}

void PropertyControl_EpsonInkDryingTime::Initialize_Derived() {
    SetMinimum(0);
    SetMaximum(extconfig::kInkDryingTimeMax);
    SetStep(1);
    SetCurrentValue(Record().InkDryingTime);
}

void PropertyControl_EpsonInkDryingTime::Commit_Derived(int32_t) {
    Record().InkDryingTime = GetCurrentValue();
}

void PropertyControl_EpsonMediaCoatingType::Initialize_Derived() {
    Clear();
    // Without a locale nothing is filled in and the list stays empty after Clear.
    if (const ULocale* locale = GetLocale())
        FillMediaCoatingList(GetCoatingSettingName(Model()), Model(), GetOptions(), *locale);
    // CW-C models keep the code in MediaCoatingCode, the others in the 16-bit CoatingCode. Two
    // characters fit in 16 bits (M1 is 0x4D31), three do not (WB1 is 0x574231).
    SetSelectedOption(Model().IsCWCModel() ? Record().MediaCoatingCode : Record().CoatingCode);
}

void PropertyControl_EpsonMediaCoatingType::Commit_Derived(int32_t) {
    if (Model().IsCWCModel()) {
        Record().MediaCoatingCode = GetSelectedOption();
        // The correction mode is reset ahead of UpdateControl, since the quality list rebuilt
        // there depends on the selected mode on these models.
        if (Model().IsCWC4xxxModel())
            ResetColorCorrectionMode(*this);
    } else {
        Record().CoatingCode = static_cast<uint16_t>(GetSelectedOption());
    }
    UpdateControl();
}

// Rebuilding goes by the selection in this list and not by the record, so the qualities follow a
// new coating even before it is committed.
void PropertyControl_EpsonMediaCoatingType::UpdateControl() {
    if (Model().IsCWCModel())
        ResetPartner<PropertyControl_EpsonPrintQuality>();
}

void PropertyControl_EpsonSetBeepAfterJob::Initialize_Derived() {
    SetChecked(Record().Flags & extconfig::kFlagBeepAfterJob);
}

void PropertyControl_EpsonSetBeepAfterJob::Commit_Derived(int32_t) {
    SetFlagBits(Record().Flags, extconfig::kFlagBeepAfterJob, IsChecked());
}

void PropertyControl_EpsonPrintQuality::Initialize_Derived() {
    // In colour mode on a CW-C4xxx the list keeps only the qualities that match the coating: for
    // coating M1 the full 0,3,4,2,1 shrinks to 0,3,2.
    const bool colorModeOnly = Model().IsCWC4xxxModel() &&
                               ColorCorrectionModeSelects(*this, extconfig::kCorrectionColorMode);
    Clear();
    for (const TextChoice& choice : PrintQualityChoices(CoatingChoice(*this), colorModeOnly))
        AddOption(choice.value, Text(choice.stringId));
    const int32_t stored = Record().PrintQuality;
    // A stored quality that the new list lacks shows as 0 and stays in the record until a commit.
    // With 3 stored, a list of 0,2,1 selects 0.
    SetSelectedOption(GetOptions().ValidateSelectionValue(stored) ? stored : 0);
}

void PropertyControl_EpsonPrintQuality::Commit_Derived(int32_t) {
    // Stored before the correction mode is reset, because the modes on offer depend on the coating
    // and the quality.
    Record().PrintQuality = GetSelectedOption();
    if (Model().IsCWC4xxxModel())
        ResetColorCorrectionMode(*this);
}

void PropertyControl_EpsonPaperFeedAdjustment::Initialize_Derived() {
    SetStep(1);
    SetMinimum(-extconfig::kPaperFeedAdjustmentLimit);
    SetMaximum(extconfig::kPaperFeedAdjustmentLimit);
    SetCurrentValue(Record().PaperFeedAdjustment);
}

void PropertyControl_EpsonPaperFeedAdjustment::Commit_Derived(int32_t) {
    Record().PaperFeedAdjustment = GetCurrentValue();
}

void PropertyControl_EpsonSetBorderlessPrinting::Initialize_Derived() {
    // One edge is enough to test, because Commit_Derived writes the same margin to them all.
    SetChecked(Record().BorderMargins[0] == 0);
    // Covers either order of initialization: if the feather box was set up first, it judged its
    // enabled state by a borderless box not yet loaded.
    RefreshPartner<PropertyControl_EpsonSetFeatherEdges>();
}

void PropertyControl_EpsonSetBorderlessPrinting::Commit_Derived(int32_t) {
    extconfig& record = Record();
    int32_t margin = 0;
    if (!IsChecked()) {
        // Feathered edges need borderless printing.
        if (PartnerChecked<PropertyControl_EpsonSetFeatherEdges>()) {
            // The flag goes first, since the reset makes the feather box load itself from the
            // record; the other way round it would come back checked.
            SetFlagBits(record.Flags, extconfig::kFlagFeatherEdges, false);
            ResetPartner<PropertyControl_EpsonSetFeatherEdges>();
        }
        margin = BorderMarginMicrons(Model());
    }
    std::fill(std::begin(record.BorderMargins), std::end(record.BorderMargins), margin);
    record.ValidateESCLabelMedia(Model());
    // Validation may change the record, so the box shows what the margins now say and not what was
    // chosen.
    SetChecked(record.BorderMargins[0] == 0);
    RefreshPartner<PropertyControl_EpsonSetFeatherEdges>();
}

void PropertyControl_EpsonSetFeatherEdges::Initialize_Derived() {
    SetChecked(Record().Flags & extconfig::kFlagFeatherEdges);
    UpdateControl();
}

void PropertyControl_EpsonSetFeatherEdges::Commit_Derived(int32_t) {
    SetFlagBits(Record().Flags, extconfig::kFlagFeatherEdges, IsChecked());
    // Runs after the flag is written and may clear it again: media types 7 and 8 lose it, 0 and 1
    // keep it.
    Record().ValidateESCLabelMedia(Model());
    UpdateControl();
}

void PropertyControl_EpsonSetFeatherEdges::UpdateControl() {
    SetEnabled(PartnerChecked<PropertyControl_EpsonSetBorderlessPrinting>());
}

// A free function, so a caller can have the quality list rebuilt without knowing the control's
// class.
void ResetPrintQuality(const ExtPrintPropertyControl& control) {
    ResetRegistered(control.Partner<PropertyControl_EpsonPrintQuality>());
}
