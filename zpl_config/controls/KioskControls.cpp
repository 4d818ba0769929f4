// Presenter controls of kiosk printers. The record keeps the presenter lengths in whole
// millimetres, as the presenter command takes them; the boxes work in microns, so a length
// is shown as millimetres x 1000 and committed back rounded to the nearest millimetre.
#include "KioskControls.h"

#include "FrameworkStrings.h"
#include "MathUtility.h"
#include "PartnerQuestions.h"
#include "extconfig.h"
#include "extmodel.h"

#include <iterator>

using Pellmar::PrintTicketLib::PrintTicketMeasurement;

namespace {

const int32_t kMicronsPerMillimetre = 1000;

// Box limits in microns.
const int32_t kCutMarginMin = 2000;
const int32_t kCutMarginMax = 9000;
const int32_t kUncutAmountMin = 10000;
const int32_t kUncutAmountMax = 60000;
const int32_t kLoopLengthMin = 3000;
const int32_t kLoopLengthMax = 1023000;
const int32_t kPresenterLengthMax = 50000;  // wall compensation and present length
const int32_t kRetractTimeoutMax = 10;

// What happens to the current page and to the one before a new page.
const int32_t kPageEject = 0;
const int32_t kPageHold = 1;
const int32_t kPageRetract = 2;

// A presenter length box: limits in microns, the record's millimetres shown as microns.
void InitializeLength(PrintPropertyControl_MeasurementBox& box, int32_t millimetres,
                      int32_t minimum, int32_t maximum) {
    // Unit and limits go in before the value, and all of them are in microns. The record may hold
    // a length outside the limits; it then shows fitted and is committed fitted: a present length
    // of 80 mm becomes 80000, shows as 50000 and is stored as 50.
    box.Clear();
    box.SetInternalMeasurementType(PrintTicketMeasurement::kMicrons);
    box.SetMinimum(minimum, PrintTicketMeasurement::kMicrons);
    box.SetMaximum(maximum, PrintTicketMeasurement::kMicrons);
    box.SetCurrentValue(millimetres * kMicronsPerMillimetre);
}

int32_t CommittedMillimetres(const PrintPropertyControl_MeasurementBox& box) {
    // Dividing by 1000 here undoes the scaling in InitializeLength. The part below a millimetre is
    // lost: 25400 microns commit as 25, and the box shows 25000 the next time it is filled from
    // the record.
    return MathUtility::MulDivS(box.GetCurrentValueAsInt(), 1, kMicronsPerMillimetre);
}

}  // namespace

// How each control of this file describes itself to the framework: its row, read by the
// bases' GetControlConfiguration.
namespace {

// A row is found by the control's dynamic type, since the bases pass typeid(*this), so a new
// control class needs a row of its own here. The fields after the group are left out and keep the
// defaults of ControlDescription.
const ControlRow kRows[] = {
    {typeid(PropertyControl_CutMargin_Kiosk),
     {"KioskCutMargin", nullptr, IDS_LABEL_KIOSK_CUT_MARGIN, IDS_GROUP_PRESENTER}},
    {typeid(PropertyControl_UncutAmount_Kiosk),
     {"KioskUncutAmount", nullptr, IDS_LABEL_KIOSK_UNCUT_AMOUNT, IDS_GROUP_PRESENTER}},
    {typeid(PropertyControl_LoopLength_Kiosk),
     {"KioskLoopLength", nullptr, IDS_LABEL_KIOSK_LOOP_LENGTH, IDS_GROUP_PRESENTER}},
    {typeid(PropertyControl_WallCompensation_Kiosk),
     {"KioskWallCompensation", nullptr, IDS_LABEL_KIOSK_WALL_COMPENSATION, IDS_GROUP_PRESENTER}},
    {typeid(PropertyControl_PresentLength_Kiosk),
     {"KioskPresentLength", nullptr, IDS_LABEL_KIOSK_PRESENT_LENGTH, IDS_GROUP_PRESENTER}},
    {typeid(PropertyControl_CurrentPage_Kiosk),
     {"KioskCurrentPage", nullptr, IDS_LABEL_KIOSK_CURRENT_PAGE, IDS_GROUP_PRESENTER}},
    {typeid(PropertyControl_NewPage_Kiosk),
     {"KioskNewPage", nullptr, IDS_LABEL_KIOSK_NEW_PAGE, IDS_GROUP_PRESENTER}},
    {typeid(PropertyControl_RetractTimeout_Kiosk),
     {"KioskRetractTimeout", nullptr, IDS_LABEL_KIOSK_RETRACT_TIMEOUT, IDS_GROUP_PRESENTER}},
};

}  // namespace

// The count is taken from the array, so a row can be added above without touching this line.
extern const ControlTable kKioskControlRows = {kRows, std::size(kRows)};

// --- lengths ----------------------------------------------------------------------------------

void PropertyControl_CutMargin_Kiosk::Initialize_Derived() {
    // This class has no UpdateControl of its own, so the call below reaches the framework's; the
    // cut margin does not depend on the feed mode.
    InitializeLength(*this, Record().CutMargin, kCutMarginMin, kCutMarginMax);
    UpdateControl();
}

void PropertyControl_CutMargin_Kiosk::Commit_Derived(int32_t) {
    Record().CutMargin = CommittedMillimetres(*this);
}

void PropertyControl_UncutAmount_Kiosk::Initialize_Derived() {
    InitializeLength(*this, Record().UncutAmount, kUncutAmountMin, kUncutAmountMax);
    UpdateControl();
}

void PropertyControl_UncutAmount_Kiosk::Commit_Derived(int32_t) {
    Record().UncutAmount = CommittedMillimetres(*this);
}

void PropertyControl_UncutAmount_Kiosk::UpdateControl() {
    // The question goes to the feed mode list, not to the record, so the box follows a choice that
    // is not committed yet. Without that list, or with nothing selected in it, the answer is no
    // and the box is disabled.
    SetEnabled(FeedModeChoiceIs(*this, extconfig::kFeedPartialCut));
}

void PropertyControl_LoopLength_Kiosk::Initialize_Derived() {
    InitializeLength(*this, Record().LoopLength, kLoopLengthMin, kLoopLengthMax);
    UpdateControl();
}

void PropertyControl_LoopLength_Kiosk::Commit_Derived(int32_t) {
    Record().LoopLength = CommittedMillimetres(*this);
}

void PropertyControl_LoopLength_Kiosk::UpdateControl() {
    // Only the full cut uses the loop length; a partial cut disables this box and enables the
    // uncut amount instead.
    SetEnabled(FeedModeChoiceIs(*this, extconfig::kFeedCut));
}

void PropertyControl_WallCompensation_Kiosk::Initialize_Derived() {
    InitializeLength(*this, Record().WallCompensation, 0, kPresenterLengthMax);
    UpdateControl();
}

void PropertyControl_WallCompensation_Kiosk::Commit_Derived(int32_t) {
    Record().WallCompensation = CommittedMillimetres(*this);
}

void PropertyControl_PresentLength_Kiosk::Initialize_Derived() {
    InitializeLength(*this, Record().PresentLength, 0, kPresenterLengthMax);
    UpdateControl();
}

void PropertyControl_PresentLength_Kiosk::Commit_Derived(int32_t) {
    Record().PresentLength = CommittedMillimetres(*this);
}

// --- pages ------------------------------------------------------------------------------------

void PropertyControl_CurrentPage_Kiosk::Initialize_Derived() {
    const extconfig& record = Record();
    Clear();
    AddOption(kPageEject, Text(IDS_KIOSK_CURRENT_EJECT));
    AddOption(kPageHold, Text(IDS_KIOSK_CURRENT_HOLD));
    AddOption(kPageRetract, Text(IDS_KIOSK_CURRENT_RETRACT));
    // Under a partial cut the list shows eject whatever the record holds. The record itself
    // changes only when the list is committed: a stored 2 shows as 0 and is then written back as
    // 0. The feed mode is the record's here, while UpdateControl asks the list.
    SetSelectedOption(record.FeedMode == extconfig::kFeedPartialCut ? kPageEject
                                                                    : record.CurrentPage);
    UpdateControl();
}

void PropertyControl_CurrentPage_Kiosk::Commit_Derived(int32_t) {
    Record().CurrentPage = static_cast<int16_t>(GetSelectedOption());
}

void PropertyControl_CurrentPage_Kiosk::UpdateControl() {
    // Because the answer is negated, a missing feed mode list leaves this control enabled, the
    // reverse of the uncut amount and the loop length.
    SetEnabled(!FeedModeChoiceIs(*this, extconfig::kFeedPartialCut));
}

void PropertyControl_NewPage_Kiosk::Initialize_Derived() {
    const extconfig& record = Record();
    Clear();
    AddOption(kPageEject, Text(IDS_KIOSK_NEW_EJECT));
    AddOption(kPageHold, Text(IDS_KIOSK_NEW_HOLD));
    AddOption(kPageRetract, Text(IDS_KIOSK_NEW_RETRACT));
    // A choice for the new page counts only when the current page is ejected and the cut is not
    // partial. With a current page of 2 and a new page of 1 in the record, the list shows 0, and
    // committing it stores 0.
    const bool forced =
        record.FeedMode == extconfig::kFeedPartialCut || record.CurrentPage != kPageEject;
    SetSelectedOption(forced ? kPageEject : record.NewPage);
    UpdateControl();
}

void PropertyControl_NewPage_Kiosk::Commit_Derived(int32_t) {
    Record().NewPage = static_cast<int16_t>(GetSelectedOption());
}

void PropertyControl_NewPage_Kiosk::UpdateControl() {
    // Both partners are asked for what they show now. If the current-page list is missing,
    // PartnerSelects answers false and this list stays disabled.
    SetEnabled(!FeedModeChoiceIs(*this, extconfig::kFeedPartialCut) &&
               PartnerSelects<PropertyControl_CurrentPage_Kiosk>(kPageEject));
}

void PropertyControl_RetractTimeout_Kiosk::Initialize_Derived() {
    SetStep(1);
    SetMinimum(0);
    SetMaximum(kRetractTimeoutMax);
    SetCurrentValue(Record().RetractTimeout);
    UpdateControl();
}

void PropertyControl_RetractTimeout_Kiosk::Commit_Derived(int32_t) {
    // The test reads the record, not the current-page list, so the current page has to be
    // committed before the timeout. With a current page of 1, a timeout changed from 3 to 7 is
    // dropped and the record keeps 3.
    if (Record().CurrentPage == kPageRetract)
        Record().RetractTimeout = GetCurrentValue();
}

void PropertyControl_RetractTimeout_Kiosk::UpdateControl() {
    SetEnabled(!FeedModeChoiceIs(*this, extconfig::kFeedPartialCut) &&
               PartnerSelects<PropertyControl_CurrentPage_Kiosk>(kPageRetract));
}

// Called by the feed mode's UpdateControl on kiosk models, for a choice as well as for a commit.
// The two lengths only need their enabled state worked out again, but the page lists are reset,
// because their selection depends on the record's feed mode. The current page goes before the new
// page, whose enabled state asks what the current-page list selects.
void FollowFeedModeInKiosk(const ExtPrintPropertyControl& control) {
    RefreshRegistered(control.Partner<PropertyControl_UncutAmount_Kiosk>());
    ResetRegistered(control.Partner<PropertyControl_CurrentPage_Kiosk>());
    ResetRegistered(control.Partner<PropertyControl_NewPage_Kiosk>());
    RefreshRegistered(control.Partner<PropertyControl_LoopLength_Kiosk>());
}
