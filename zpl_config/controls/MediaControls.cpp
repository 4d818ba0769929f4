// Media-handling controls and the feed mode's cascade.
#include "MediaControls.h"

#include "FrameworkStrings.h"
#include "PartnerQuestions.h"
#include "extconfig.h"
#include "extmodel.h"

#include <iterator>

using Pellmar::PrintTicketLib::PrintTicketMeasurement;

namespace {

// The backfeed percentage moves in tens.
const int32_t kBackfeedPercentageStep = 10;

// The pause in force for a feed mode: the cut pause while cutting, else the other one.
int16_t PauseInForce(const extconfig& record) {
    // PropertyControl_CutPause::Commit_Derived picks the field to write by this same test on the
    // record's feed mode; the two must stay in step, or the interval would be set up from the
    // wrong pause.
    return IsCuttingFeedMode(record.FeedMode) ? record.CutPause : record.NonCutPause;
}

}  // namespace

// The full and the partial cut share the cut pause and the pause after cut, so both count as
// cutting.
bool IsCuttingFeedMode(int32_t feedMode) {
    return feedMode == extconfig::kFeedCut || feedMode == extconfig::kFeedPartialCut;
}

// False also when there is no feed mode list or nothing is selected in it. A caller that negates
// the answer therefore treats an unknown mode as one that does not restrict it.
bool FeedModeChoiceIs(const ExtPrintPropertyControl& control, int32_t feedMode) {
    int32_t choice = 0;
    return FeedModeChoice(control, choice) && choice == feedMode;
}

// Reads what the list shows, which may be ahead of the record until the feed mode is committed. On
// false, choice is left as the caller set it, so the result has to be tested before choice is
// used.
bool FeedModeChoice(const ExtPrintPropertyControl& control, int32_t& choice) {
    const PropertyControl_FeedMode* feedMode = control.Partner<PropertyControl_FeedMode>();
    if (!feedMode || !feedMode->GetOptions().HasSelection())
        return false;
    choice = feedMode->GetSelectedOption();
    return true;
}

namespace {

// The counterpart of IsCuttingFeedMode(record.FeedMode) for a choice not committed yet; the two
// differ between choosing and committing. Without a selection the answer is no.
bool ChoiceIsCutting(const ExtPrintPropertyControl& control) {
    int32_t choice = 0;
    return FeedModeChoice(control, choice) && IsCuttingFeedMode(choice);
}

}  // namespace

// How each control of this file describes itself to the framework: its row, read by the
// bases' GetControlConfiguration.
namespace {

// Found by the control's dynamic type, so each class needs its own row. The pause row carries the
// plain pause label; SetPauseDisplayName swaps in the cut pause label while a cutting mode is
// chosen.
const ControlRow kRows[] = {
    {typeid(PropertyControl_PrintMethod),
     {"PrintMethod", nullptr, IDS_LABEL_PRINT_METHOD, IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_MediaType),
     {"MediaType", nullptr, IDS_LABEL_MEDIA_TYPE, IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_FeedMode),
     {"FeedMode", nullptr, IDS_LABEL_FEED_MODE, IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_CutPause),
     {"CutPause", nullptr, IDS_LABEL_PAUSE, IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_PauseAfterCut),
     {"PauseAfterCut", nullptr, IDS_LABEL_PAUSE_AFTER_CUT, IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_Interval),
     {"Interval", nullptr, IDS_LABEL_INTERVAL, IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_BackFeed),
     {"Backfeed", nullptr, IDS_LABEL_BACKFEED, IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_BackfeedPercentage),
     {"BackfeedPercentage", nullptr, IDS_LABEL_BACKFEED_PERCENTAGE, IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_SetTopAdjustment),
     {"SetTopAdjustment", nullptr, IDS_LABEL_SET_LABEL_TOP, IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_TopAdjustmentValue),
     {"TopAdjustmentValue", nullptr, IDS_LABEL_LABEL_TOP, IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_SetRestPositionAdjustment),
     {"SetRestPositionAdjustment", nullptr, IDS_LABEL_SET_REST_POSITION, IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_RestPositionAdjustmentValue),
     {"RestPositionAdjustmentValue", nullptr, IDS_LABEL_REST_POSITION, IDS_GROUP_MEDIA_HANDLING}},
    {typeid(PropertyControl_GapHeight),
     {"GapHeight", nullptr, IDS_LABEL_GAP_HEIGHT, IDS_GROUP_MEDIA_HANDLING}},
};

}  // namespace

extern const ControlTable kMediaControlRows = {kRows, std::size(kRows)};

// --- print method -----------------------------------------------------------------------------

void PropertyControl_PrintMethod::Initialize_Derived() {
    Clear();
    // An inkjet model gets a single option, without even the printer setting.
    if (Model().IsInkjetPrinter()) {
        AddOption(extconfig::kPrintInkjet, Text(IDS_INKJET));
    } else {
        AddOption(extconfig::kPrintMethodPrinter, Text(IDS_PRINTER_SETTING));
        if (Model().SupportsDirectThermal())
            AddOption(extconfig::kPrintDirectThermal, Text(IDS_DIRECT_THERMAL));
        if (Model().SupportsThermalTransfer())
            AddOption(extconfig::kPrintThermalTransfer, Text(IDS_THERMAL_TRANSFER));
    }
    // With a single option there is nothing to choose, so it is selected whatever the record
    // holds, and a commit then stores it. Item 0 exists in every case, since both branches above
    // add at least one option.
    if (GetOptions().GetCount() < 2)
        SetSelectedOption(GetOptions().GetItem(0).Value);
    else
        SetSelectedOption(Record().PrintMethod);
    SetEnabled(Model().UsesPrintMethod());
}

void PropertyControl_PrintMethod::Commit_Derived(int32_t) {
    Record().PrintMethod = static_cast<int16_t>(GetSelectedOption());
}

// --- media type -------------------------------------------------------------------------------

void PropertyControl_MediaType::Initialize_Derived() {
    const extmodel& model = Model();
    Clear();
    AddOption(extconfig::kMediaPrinter, Text(IDS_PRINTER_SETTING));
    // The ESC/Label branch reuses two record values under other texts: kMediaGap is offered as die
    // cut and kMediaMark as continuous. What a stored media type means therefore depends on the
    // printer language, not on the constant's name alone.
    if (model.IsESCLabelLanguage()) {
        AddOption(extconfig::kMediaGap, Text(IDS_MEDIA_ESC_DIE_CUT));
        AddOption(extconfig::kMediaMark, Text(IDS_MEDIA_ESC_CONTINUOUS));
        AddOption(extconfig::kMediaEscBlackMark, Text(IDS_MEDIA_ESC_BLACK_MARK));
        if (model.IsCWC4xxxModel()) {
            AddOption(extconfig::kMediaEscDieCutMark, Text(IDS_MEDIA_ESC_DIE_CUT_MARK));
            AddOption(extconfig::kMediaEscContinuousMark, Text(IDS_MEDIA_ESC_CONTINUOUS_MARK));
            AddOption(extconfig::kMediaEscContinuousPaper, Text(IDS_MEDIA_ESC_CONTINUOUS_PAPER));
            AddOption(extconfig::kMediaEscWristband, Text(IDS_MEDIA_ESC_WRISTBAND));
        }
    } else {
        AddOption(extconfig::kMediaContinuous, Text(IDS_MEDIA_CONTINUOUS));
        // Without a mark sensor the non-continuous media has a record value of its own,
        // kMediaNonContinuousNoMark. With one, the notch and multi-column kinds are added only for
        // PPLZ models that report them.
        if (model.SupportsMarkSensor()) {
            if (model.SupportsNonContinuousWeb())
                AddOption(extconfig::kMediaGap, Text(IDS_MEDIA_NON_CONTINUOUS_WEB));
            AddOption(extconfig::kMediaMark, Text(IDS_MEDIA_MARK));
            if (model.IsArgoxPPLZ()) {
                if (model.HasEdgeNotch())
                    AddOption(extconfig::kMediaEdgeNotch, Text(IDS_MEDIA_EDGE_NOTCH));
                if (model.HasCenterNotch())
                    AddOption(extconfig::kMediaCenterNotch, Text(IDS_MEDIA_CENTER_NOTCH));
                if (model.SupportsMultiColumnMedia())
                    AddOption(extconfig::kMediaMultiColumn, Text(IDS_MEDIA_MULTI_COLUMN));
            }
        } else {
            AddOption(extconfig::kMediaNonContinuousNoMark, Text(IDS_MEDIA_NON_CONTINUOUS));
        }
    }
    SetSelectedOption(Record().MediaType);
}

void PropertyControl_MediaType::Commit_Derived(int32_t) {
    Record().MediaType = static_cast<int16_t>(GetSelectedOption());
    // On these models the gap height is open or closed by the media type, so it has to be
    // refreshed; on the others its enabled state does not ask this list.
    if (Model().SupportsArgoxMediaFeed())
        RefreshPartner<PropertyControl_GapHeight>();
}

// --- feed mode --------------------------------------------------------------------------------

void PropertyControl_FeedMode::Initialize_Derived() {
    const extmodel& model = Model();
    const bool colorWorks = model.IsCWCModel();
    // Tear-off is left out for two different reasons: a color model drops it when it has full
    // peel-off, which is offered in its place below, and any other model drops it when it is a
    // kiosk printer.
    const bool noTearOff = colorWorks ? model.SupportsFullPeelOffMode() : model.IsKioskPrinter();
    Clear();
    AddOption(extconfig::kFeedPrinter, Text(IDS_PRINTER_SETTING));
    if (!noTearOff)
        AddOption(extconfig::kFeedTear, Text(IDS_MODE_TEAR_OFF));
    if (model.SupportsPeelOffMode())
        AddOption(extconfig::kFeedPeel, Text(IDS_MODE_PEEL_OFF));
    if (colorWorks && model.SupportsFullPeelOffMode())
        AddOption(extconfig::kFeedFurther, Text(IDS_MODE_FULL_PEEL_OFF));
    if (model.SupportsRewindMode())
        AddOption(extconfig::kFeedRewind, Text(IDS_MODE_REWIND));
    // The partial cut is offered only together with the full cut: a model without a cutter gets
    // neither, whatever SupportsPartialCut says.
    if (model.HasCutter()) {
        AddOption(extconfig::kFeedCut, Text(IDS_MODE_CUTTER));
        if (model.SupportsPartialCut())
            AddOption(extconfig::kFeedPartialCut, Text(IDS_MODE_PARTIAL_CUT));
    }
    if (model.SupportsApplicatorMode())
        AddOption(extconfig::kFeedApplicator, Text(IDS_MODE_APPLICATOR));
    SetSelectedOption(Record().FeedMode);
    SetEnabled(model.UsesPostPrintAction());
}

void PropertyControl_FeedMode::Commit_Derived(int32_t) {
    extconfig& record = Record();
    // The record has to hold the new mode before UpdateControl runs, because the partners reset
    // there read it, for example for the limits of the rest position and the forced page choices
    // of a kiosk.
    record.FeedMode = static_cast<int16_t>(GetSelectedOption());
    // A mode without a supported post-print action cannot keep a rest position, so its flag is
    // dropped from the record along with the commit.
    if (!IsPostPrintActionSupported(Model(), record.FeedMode))
        SetFlagBits(record.Flags, extconfig::kFlagSetRestPosition, false);
    UpdateControl();
}

// The cascade of the feed mode. Partners whose options, limits or values depend on the mode are
// reset; those that only open or close are refreshed. Since it also runs for a choice that is not
// committed, some partners ask the list and others still see the record's old mode.
void PropertyControl_FeedMode::UpdateControl() {
    ResetPartner<PropertyControl_CutPause>();
    ResetPartner<PropertyControl_PauseAfterCut>();
    RefreshPartner<PropertyControl_SetRestPositionAdjustment>();
    // Reset rather than refreshed, since its limits can differ by feed mode. The check box before
    // it has already refreshed its enabled state, but not its limits.
    ResetPartner<PropertyControl_RestPositionAdjustmentValue>();
    RefreshPartner<PropertyControl_BackFeed>();
    if (Model().IsKioskPrinter())
        FollowFeedModeInKiosk(*this);
}

// --- cut pause, pause after cut, interval --------------------------------------------------------

namespace {

void SetPauseDisplayName(PrintPropertyControl& control, bool cutting) {
    const OString name = ControlText(control, cutting ? IDS_LABEL_CUT_PAUSE : IDS_LABEL_PAUSE);
    // The name is set only when it changes, as this runs on every update of the pause control.
    if (control.GetDisplayName() != name)
        control.SetDisplayName(name);
}

}  // namespace

void PropertyControl_CutPause::Initialize_Derived() {
    // The list is asked, not the record, so the options follow a feed mode that is only chosen so
    // far.
    const bool cutting = ChoiceIsCutting(*this);
    Clear();
    AddOption(extconfig::kPauseEachLabel, Text(IDS_PAUSE_EACH_LABEL));
    AddOption(extconfig::kPauseInterval, Text(IDS_PAUSE_INTERVAL));
    AddOption(extconfig::kPauseBatch, Text(IDS_PAUSE_BATCH));
    AddOption(extconfig::kPauseEndOfJob, Text(IDS_PAUSE_END_OF_JOB));
    // Cutting and other modes keep separate pauses in the record, and "never" exists only for the
    // others. Moving from tear-off to cutting thus shows the stored cut pause and leaves the other
    // one as it was.
    if (cutting) {
        SetSelectedOption(Record().CutPause);
    } else {
        AddOption(extconfig::kPauseNone, Text(IDS_PAUSE_NEVER));
        SetSelectedOption(Record().NonCutPause);
    }
    SetPauseDisplayName(*this, cutting);
    SetEnabled(Model().UsesPostPrintActionPause());
}

void PropertyControl_CutPause::Commit_Derived(int32_t) {
    extconfig& record = Record();
    const int16_t pause = static_cast<int16_t>(GetSelectedOption());
    // The field is chosen by the record's feed mode, while the list was filled by the chosen one,
    // so the feed mode has to be committed first. If tear-off were still in the record, a pause
    // picked for cutting would land in NonCutPause.
    if (IsCuttingFeedMode(record.FeedMode))
        record.CutPause = pause;
    else
        record.NonCutPause = pause;
    UpdateControl();
}

// The interval is open only while this list selects the interval pause, and the label depends on
// whether the chosen mode cuts, so both are brought up to date together.
void PropertyControl_CutPause::UpdateControl() {
    RefreshPartner<PropertyControl_Interval>();
    SetPauseDisplayName(*this, ChoiceIsCutting(*this));
}

void PropertyControl_PauseAfterCut::Initialize_Derived() {
    const extconfig& record = Record();
    // Outside the cutting modes the box shows unchecked even if the flag is set; a commit in that
    // state clears the flag.
    SetChecked(IsCuttingFeedMode(record.FeedMode) &&
               (record.Flags & extconfig::kFlagPauseAfterCut) != 0);
    UpdateControl();
}

void PropertyControl_PauseAfterCut::Commit_Derived(int32_t) {
    SetFlagBits(Record().Flags, extconfig::kFlagPauseAfterCut, IsChecked());
}

void PropertyControl_PauseAfterCut::UpdateControl() {
    SetEnabled(ChoiceIsCutting(*this));
}

void PropertyControl_Interval::Initialize_Derived() {
    extconfig& record = Record();
    // The range starts at 1, so a stored 0 is raised first, in the record itself and not only in
    // the box.
    if (record.Interval == 0)
        record.Interval = 1;
    SetMinimum(1);
    SetMaximum(extconfig::kIntervalMax);
    SetStep(1);
    // The default is the interval found in the record, taken before the switch below can force it
    // to 1. With a stored 5 and a pause after each label, the default becomes 5, while the value
    // and the record become 1.
    SetDefault(record.Interval);
    SetCurrentValue(record.Interval);
    switch (PauseInForce(record)) {
    // Pausing at each label means an interval of 1, so the record is changed already during
    // initialization, without waiting for a commit.
    case extconfig::kPauseEachLabel:
        record.Interval = 1;
        SetCurrentValue(1);
        break;
    case extconfig::kPauseInterval:
        SetCurrentValue(record.Interval);
        break;
    // The batch, end-of-job and other pauses do not use the interval; the stored number stays for
    // a later return to the interval pause.
    default:
        break;
    }
    UpdateControl();
}

void PropertyControl_Interval::Commit_Derived(int32_t) {
    Record().Interval = GetCurrentValue();
}

void PropertyControl_Interval::UpdateControl() {
    // Without a pause list PartnerSelects is false and the interval stays disabled.
    SetEnabled(PartnerSelects<PropertyControl_CutPause>(extconfig::kPauseInterval));
}

// --- backfeed ---------------------------------------------------------------------------------

void PropertyControl_BackFeed::Initialize_Derived() {
    Clear();
    AddOption(extconfig::kBackfeedDefault, Text(IDS_BACKFEED_DEFAULT));
    AddOption(extconfig::kBackfeedBefore, Text(IDS_BACKFEED_BEFORE));
    AddOption(extconfig::kBackfeedAfter, Text(IDS_BACKFEED_AFTER));
    // The last two options depend on the model, each on its own, so a model may have both, one or
    // neither.
    if (Model().SupportsNoBackfeed())
        AddOption(extconfig::kBackfeedNone, Text(IDS_BACKFEED_NONE));
    if (Model().SupportsBackfeedPercentage())
        AddOption(extconfig::kBackfeedPercentage, Text(IDS_BACKFEED_PERCENTAGE));
    SetSelectedOption(Record().BackFeed);
    UpdateControl();
}

void PropertyControl_BackFeed::Commit_Derived(int32_t) {
    Record().BackFeed = GetSelectedOption();
    // Refreshes the percentage, which is open only while this list selects the percentage option.
    UpdateControl();
}

void PropertyControl_BackFeed::UpdateControl() {
    RefreshPartner<PropertyControl_BackfeedPercentage>();
    // Rewind and tear-off close the list but keep its selection. When the feed mode is unknown
    // both questions answer no, so the list stays open.
    SetEnabled(!FeedModeChoiceIs(*this, extconfig::kFeedRewind) &&
               !FeedModeChoiceIs(*this, extconfig::kFeedTear));
}

void PropertyControl_BackfeedPercentage::Initialize_Derived() {
    // The percentage can be set only in tens, from 0 up to the maximum the record defines.
    SetStep(kBackfeedPercentageStep);
    SetMinimum(0);
    SetMaximum(extconfig::kBackfeedPercentageMax);
    SetCurrentValue(Record().BackfeedPercentage);
    UpdateControl();
}

void PropertyControl_BackfeedPercentage::Commit_Derived(int32_t) {
    Record().BackfeedPercentage = GetCurrentValue();
}

void PropertyControl_BackfeedPercentage::UpdateControl() {
    // Two conditions, from two sources: the model must know the JS command and the backfeed list
    // must show the percentage option. The list offers that option by another model question,
    // SupportsBackfeedPercentage.
    SetEnabled(Model().SupportsJSCommand() &&
               PartnerSelects<PropertyControl_BackFeed>(extconfig::kBackfeedPercentage));
}

// --- label top --------------------------------------------------------------------------------

void PropertyControl_SetTopAdjustment::Initialize_Derived() {
    SetChecked((Record().Flags & extconfig::kFlagSetTopAdjustment) != 0);
    // A maximum of 0 stands for a model without a label top setting. The box is then disabled but
    // still shows the stored flag.
    SetEnabled(Model().GetLabelTopMax() != 0);
}

void PropertyControl_SetTopAdjustment::Commit_Derived(int32_t) {
    SetFlagBits(Record().Flags, extconfig::kFlagSetTopAdjustment, IsChecked());
    RefreshPartner<PropertyControl_TopAdjustmentValue>();
}

// Passes the update on to the value box and leaves this box's own enabled state as
// Initialize_Derived set it, since that depends on the model alone.
void PropertyControl_SetTopAdjustment::UpdateControl() {
    RefreshPartner<PropertyControl_TopAdjustmentValue>();
}

void PropertyControl_TopAdjustmentValue::Initialize_Derived() {
    Clear();
    SetInternalMeasurementType(PrintTicketMeasurement::kMicrons);
    // The model gives its limits in dots while the box works in microns, so the resolution is set
    // before them.
    SetResolution(Model().GetYResolution());
    SetMinimum(Model().GetLabelTopMin(), PrintTicketMeasurement::kDots);
    SetMaximum(Model().GetLabelTopMax(), PrintTicketMeasurement::kDots);
    SetCurrentValue(Record().TopAdjustmentValue);
    UpdateControl();
}

void PropertyControl_TopAdjustmentValue::Commit_Derived(int32_t) {
    Record().TopAdjustmentValue = GetCurrentValueAsInt();
}

void PropertyControl_TopAdjustmentValue::UpdateControl() {
    // Follows the check box as shown, whether or not it is committed; without that box the value
    // is disabled.
    SetEnabled(PartnerChecked<PropertyControl_SetTopAdjustment>());
}

// --- rest position ----------------------------------------------------------------------------

void PropertyControl_SetRestPositionAdjustment::Initialize_Derived() {
    extconfig& record = Record();
    // The flag is cleared in the record before it is read for the check mark, so a mode without a
    // supported action starts unchecked and nothing stale is left behind.
    if (!IsPostPrintActionSupported(Model(), record.FeedMode))
        SetFlagBits(record.Flags, extconfig::kFlagSetRestPosition, false);
    SetChecked((record.Flags & extconfig::kFlagSetRestPosition) != 0);
    UpdateControl();
}

void PropertyControl_SetRestPositionAdjustment::Commit_Derived(int32_t) {
    SetFlagBits(Record().Flags, extconfig::kFlagSetRestPosition, IsChecked());
    RefreshPartner<PropertyControl_RestPositionAdjustmentValue>();
}

void PropertyControl_SetRestPositionAdjustment::UpdateControl() {
    int32_t choice = 0;
    // The chosen mode decides here, unlike the clearing of the flag, which goes by the committed
    // one. The first operand guards the second: choice is meaningful only when FeedModeChoice
    // returns true.
    SetEnabled(FeedModeChoice(*this, choice) && IsPostPrintActionSupported(Model(), choice));
    RefreshPartner<PropertyControl_RestPositionAdjustmentValue>();
}

void PropertyControl_RestPositionAdjustmentValue::Initialize_Derived() {
    const extmodel& model = Model();
    extconfig& record = Record();
    Clear();
    SetInternalMeasurementType(PrintTicketMeasurement::kMicrons);
    SetResolution(model.GetYResolution());
    // Both limits are in dots, so each pair from the model goes through here after the resolution
    // is set.
    const auto setLimits = [this](int32_t minimum, int32_t maximum) {
        SetMinimum(minimum, PrintTicketMeasurement::kDots);
        SetMaximum(maximum, PrintTicketMeasurement::kDots);
    };
    // On PPLZ models the range depends on the committed feed mode: tear-off has its own limits,
    // peel-off and both cuts share another pair. In any other mode no limits are set and the flag
    // is cleared, since there is no rest position to adjust. A change of mode therefore needs a
    // reset of this control, not just a refresh.
    if (model.IsArgoxPPLZ()) {
        if (record.FeedMode == extconfig::kFeedTear)
            setLimits(model.GetTearOffMin(), model.GetTearOffMax());
        else if (record.FeedMode == extconfig::kFeedPeel || IsCuttingFeedMode(record.FeedMode))
            setLimits(model.GetCutPeelOffsetMin(), model.GetCutPeelOffsetMax());
        else
            SetFlagBits(record.Flags, extconfig::kFlagSetRestPosition, false);
    } else if (model.IsCPLZLanguage() || model.SupportsTearOff() || model.HasCutter()) {
        // These models use the tear-off limits in every feed mode, cutting included.
        setLimits(model.GetTearOffMin(), model.GetTearOffMax());
    }
    SetCurrentValue(record.RestPositionAdjustmentValue);
    UpdateControl();
}

void PropertyControl_RestPositionAdjustmentValue::Commit_Derived(int32_t) {
    Record().RestPositionAdjustmentValue = GetCurrentValueAsInt();
}

void PropertyControl_RestPositionAdjustmentValue::UpdateControl() {
    // Visibility goes by the committed feed mode and the enabled state by the check box as shown.
    // A mode only chosen in the list can thus disable the check box before this control appears or
    // disappears.
    SetVisible(IsPostPrintActionSupported(Model(), Record().FeedMode));
    SetEnabled(PartnerChecked<PropertyControl_SetRestPositionAdjustment>());
}

// --- gap height -------------------------------------------------------------------------------

void PropertyControl_GapHeight::Initialize_Derived() {
    const extmodel& model = Model();
    Clear();
    SetInternalMeasurementType(PrintTicketMeasurement::kMicrons);
    // Color models have one range from 0, whatever their resolution, and no visibility is set for
    // them; on the others the control shows only where the Argox media feed is supported.
    if (model.IsCWCModel()) {
        SetMinimum(0, PrintTicketMeasurement::kMicrons);
        SetMaximum(extconfig::kEscLabelGapMax, PrintTicketMeasurement::kMicrons);
    } else {
        // A resolution equal to kGapHighResolution already counts as high; only those below it
        // take the low-resolution limits.
        const bool low = model.GetYResolution() < extconfig::kGapHighResolution;
        SetMinimum(low ? extconfig::kLowResolutionGapMin : extconfig::kHighResolutionGapMin,
                   PrintTicketMeasurement::kMicrons);
        SetMaximum(low ? extconfig::kLowResolutionGapMax : extconfig::kHighResolutionGapMax,
                   PrintTicketMeasurement::kMicrons);
        SetVisible(model.SupportsArgoxMediaFeed());
    }
    SetCurrentValue(Record().GapHeight);
    UpdateControl();
}

void PropertyControl_GapHeight::Commit_Derived(int32_t) {
    Record().GapHeight = GetCurrentValueAsInt();
}

void PropertyControl_GapHeight::UpdateControl() {
    // With the Argox media feed a gap height makes sense unless the media type is left to the
    // printer or is continuous. Both questions are negated, so a missing media type list leaves
    // the box enabled. Elsewhere only color models open it, whatever the media type.
    if (Model().SupportsArgoxMediaFeed())
        SetEnabled(!PartnerSelects<PropertyControl_MediaType>(extconfig::kMediaPrinter) &&
                   !PartnerSelects<PropertyControl_MediaType>(extconfig::kMediaContinuous));
    else
        SetEnabled(Model().IsCWCModel());
}
