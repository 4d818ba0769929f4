// Media-handling controls: stored record values in, what they offer and show, what they
// commit; and the controls that follow the feed mode chosen in its list before it is
// committed.
#include "ControlBench_test_support.h"
#include "MediaControls.h"

#include "FrameworkStrings.h"

#include <gtest/gtest.h>

namespace {

using controltest::ControlBench;
using Block = PropertyControlBlock;

// The label-top limits are in dots. 120 dots at 203 per inch are 120 * 25400 / 203, about 15014.8,
// which gives the 15015 microns expected in the rows below. Features given here, such as the mark
// sensor, decide which items the lists offer.
const char kZpl[] = R"({"Model": {"Manufacturer": "QZ", "~TearOff": true,
        "~LabelTop.Min": -120, "~LabelTop.Max": 120, "~PrintMethod": "DT,TT"},
    "Features": {"~Command.JS": true, "~Command.JS.Options.SpecifiedPercentage": true,
        "~Mode.Rewind": true, "~Sensor.Mark": true}})";
// It has no Features block, so the media-type row without a mark sensor can use it as well as the
// print-method row.
const char kThermalTransferOnly[] = R"({"Model": {"Manufacturer": "QZ", "~PrintMethod": "TT"}})";
// Keeps the same "TT" print method as the model above, so the row proves that the Inkjet entry
// overrides it.
const char kInkjet[] = R"({"Model": {"Manufacturer": "QZ", "Inkjet": true, "~PrintMethod": "TT"}})";
// A cutter together with kiosk mode gives the cutting feed modes that the pause tests need.
const char kKiosk[] = R"({"Model": {"Manufacturer": "QZ", "~Cutter": true},
    "Features": {"~Mode.Kiosk": true}})";
// Unlike the model below, this one has full peel-off, which brings feed mode 6 into the list and
// takes 0 out.
const char kFullPeelOff[] = R"({"Model": {"Manufacturer": "Epson", "~CWC6xxxModel": true},
    "Features": {"~Language.ESCLabel": true, "~Mode.fullPeelOff": true}})";
const char kCwc4[] = R"({"Model": {"Manufacturer": "Epson", "~CWC4xxxModel": true},
    "Features": {"~Language.ESCLabel": true}})";
// Tear-off limits are in dots too: 64 dots at 203 per inch are about 8007.9, hence 8008 microns.
// The resolution also sets the gap range, so the model below differs in it.
const char kArgox203[] = R"({"Model": {"Manufacturer": "Argox", "~ArgoxPPLZ": true,
        "ResolutionY": 203, "~TearOff": true, "~TearOff.Min": -64, "~TearOff.Max": 64},
    "Features": {"~Command.Argox.MediaFeed": true, "~Mode.Rewind": true}})";
const char kArgox300[] = R"({"Model": {"Manufacturer": "Argox", "~ArgoxPPLZ": true,
        "ResolutionY": 300}, "Features": {"~Command.Argox.MediaFeed": true}})";

// Gives the masked bits and not a yes or no: a set flag comes back as its own bit value, a clear
// one as 0. Callers therefore compare with 0 or with the flag itself.
int32_t FlagBits(const extconfig& r, uint16_t bits) {
    return r.Flags & bits;
}

}  // namespace

// Each row gives a title, a model, the stored record, the control under test, its expected state
// once initialised, an optional edit, and the record value expected after the commit. An empty
// edit commits what initialising left, so such a row also shows whether a stored value out of
// range is corrected in the record.
TEST(MediaControls, RoundTripRecordValuesThroughTheControls) {
    controltest::RunRoundTrips({
        {"a model with only thermal transfer offers -1 and 2 and selects by value",
         kThermalTransferOnly,
         [](extconfig& r, PrinterRegistry&) { r.PrintMethod = 2; },
         [](Block& b) { return b.PrintMethod; },
         "items=-1,2 sel=2 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.PrintMethod; },
         2},
        {"an inkjet model offers only 3, selected whatever is stored",
         kInkjet,
         [](extconfig& r, PrinterRegistry&) { r.PrintMethod = 2; },
         [](Block& b) { return b.PrintMethod; },
         "items=3 sel=3 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.PrintMethod; },
         3},
        {"a mark sensor offers web and mark sensing",
         kZpl,
         [](extconfig& r, PrinterRegistry&) { r.MediaType = 3; },
         [](Block& b) { return b.MediaType; },
         "items=-1,0,2,3 sel=3 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.MediaType; },
         3},
        {"no mark sensor offers non-continuous; a stored type not offered leaves the first",
         kThermalTransferOnly,
         [](extconfig& r, PrinterRegistry&) { r.MediaType = 3; },
         [](Block& b) { return b.MediaType; },
         "items=-1,0,1 sel=-1 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.MediaType; },
         -1},
        {"CW-C4 media types",
         kCwc4,
         [](extconfig& r, PrinterRegistry&) { r.MediaType = 11; },
         [](Block& b) { return b.MediaType; },
         "items=-1,2,3,7,9,8,10,11 sel=11 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.MediaType; },
         11},
        {"a kiosk model without full peel-off offers no tear-off",
         kKiosk,
         [](extconfig& r, PrinterRegistry&) { r.FeedMode = 3; },
         [](Block& b) { return b.FeedMode; },
         "items=-1,1,3,5 sel=3 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.FeedMode; },
         3},
        {"a CW-C model with full peel-off offers 6 and no 0",
         kFullPeelOff,
         [](extconfig& r, PrinterRegistry&) { r.FeedMode = 6; },
         [](Block& b) { return b.FeedMode; },
         "items=-1,1,6 sel=6 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.FeedMode; },
         6},
        {"a stored interval of 0 reads as 1", kZpl,
         [](extconfig& r, PrinterRegistry&) {
             // Feed mode 0 does not cut, so NonCutPause counts, and its 2 leaves the interval
             // enabled. The stored 0 is under the minimum of 1, so both default and value read 1
             // before the edit to 40.
             r.FeedMode = 0;
             r.NonCutPause = 2;
             r.Interval = 0;
         },
         [](Block& b) { return b.Interval; },
         "range=1..9999/1 default=1 value=1 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.Interval, 40); },
         [](const extconfig& r, const PrinterRegistry&) { return r.Interval; }, 40},
        {"a pause after every label forces the interval to 1",
         kZpl,
         [](extconfig& r, PrinterRegistry&) {
             // Same feed mode as the row above, but a pause of 1 disables the control. The stored
             // 50 survives only as the default; the value is 1, and the commit writes that 1
             // although the control is disabled.
             r.FeedMode = 0;
             r.NonCutPause = 1;
             r.Interval = 50;
         },
         [](Block& b) { return b.Interval; },
         "range=1..9999/1 default=50 value=1 enabled=0 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.Interval; },
         1},
        {"a cutting feed mode reads the cut pause", kKiosk,
         [](extconfig& r, PrinterRegistry&) {
             // The two pause fields hold different values, so a list reading the wrong one would
             // not show 2. The 0 in NonCutPause is not even offered with a cutting feed mode.
             r.FeedMode = 3;
             r.CutPause = 2;
             r.NonCutPause = 0;
         },
         [](Block& b) { return b.CutPause; }, "items=1,2,3,4 sel=2 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.CutPause, 4); },
         [](const extconfig& r, const PrinterRegistry&) { return r.CutPause; }, 4},
        {"pause after cut is read only for a stored cutting feed mode",
         kZpl,
         [](extconfig& r, PrinterRegistry&) {
             // The flag is set on purpose with a feed mode that does not cut: the box must ignore
             // it, and the commit must clear it.
             r.FeedMode = 0;
             r.Flags |= extconfig::kFlagPauseAfterCut;
         },
         [](Block& b) { return b.PauseAfterCut; },
         "checked=0 enabled=0 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) {
             return FlagBits(r, extconfig::kFlagPauseAfterCut);
         },
         0},
        {"backfeed is disabled while tear-off is chosen",
         kZpl,
         [](extconfig& r, PrinterRegistry&) {
             // Unlike pause after cut, a disabled backfeed keeps its stored choice: 4 is still
             // selected and is still 4 after the commit.
             r.FeedMode = 0;
             r.BackFeed = 4;
         },
         [](Block& b) { return b.BackFeed; },
         "items=0,1,2,4 sel=4 enabled=0 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.BackFeed; },
         4},
        {"the backfeed percentage follows a backfeed of 4", kZpl,
         [](extconfig& r, PrinterRegistry&) {
             // Feed mode 1 leaves backfeed usable and backfeed 4 enables the percentage. The edit
             // asks for 120, above the maximum, so 100 is committed.
             r.FeedMode = 1;
             r.BackFeed = 4;
             r.BackfeedPercentage = 30;
         },
         [](Block& b) { return b.BackfeedPercentage; },
         "range=0..100/10 default=0 value=30 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.BackfeedPercentage, 120); },
         [](const extconfig& r, const PrinterRegistry&) { return r.BackfeedPercentage; }, 100},
        {"the label top takes its limits in dots and keeps microns",
         kZpl,
         [](extconfig& r, PrinterRegistry&) {
             // 20000 microns lie above the limit of 15015, so the value is cut to the limit and
             // the record holds 15015 after the commit.
             r.Flags |= extconfig::kFlagSetTopAdjustment;
             r.TopAdjustmentValue = 20000;
         },
         [](Block& b) { return b.TopAdjustmentValue; },
         "limits=-15015..15015 value=15015 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.TopAdjustmentValue; },
         15015},
        {"the label top is disabled while its box is clear",
         kZpl,
         [](extconfig& r, PrinterRegistry&) {
             // The value lies inside the limits, so only the clear flag is at work: the box is
             // disabled, yet -1000 is kept for when the flag is set again.
             r.Flags &= ~extconfig::kFlagSetTopAdjustment;
             r.TopAdjustmentValue = -1000;
         },
         [](Block& b) { return b.TopAdjustmentValue; },
         "limits=-15015..15015 value=-1000 enabled=0 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.TopAdjustmentValue; },
         -1000},
        {"the rest position takes the tear-off limits",
         kArgox203,
         [](extconfig& r, PrinterRegistry&) {
             // The rest position needs both its flag and a feed mode that takes one, here 0. The
             // stored -9000 is under -8008 and is raised to it.
             r.FeedMode = 0;
             r.Flags |= extconfig::kFlagSetRestPosition;
             r.RestPositionAdjustmentValue = -9000;
         },
         [](Block& b) { return b.RestPositionAdjustmentValue; },
         "limits=-8008..8008 value=-8008 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.RestPositionAdjustmentValue; },
         -8008},
        {"on a 203-dpi model a gap of 1000 microns lies below the range",
         kArgox203,
         [](extconfig& r, PrinterRegistry&) {
             // 16 dots at 203 per inch are about 2002 microns and 240 dots about 30030, the two
             // ends of the range. The stored 1000 is therefore raised to 2002.
             r.MediaType = 1;
             r.GapHeight = 1000;
         },
         [](Block& b) { return b.GapHeight; },
         "limits=2002..30030 value=2002 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.GapHeight; },
         2002},
        {"on a 300-dpi model the gap range is 1524 to 20320", kArgox300,
         [](extconfig& r, PrinterRegistry&) {
             // Media type 0 leaves the gap disabled but still limits it, so 30000 shows as 20320.
             // The edit changes the media type and not the gap, and the limited value is what
             // reaches the record.
             r.MediaType = 0;
             r.GapHeight = 30000;
         },
         [](Block& b) { return b.GapHeight; }, "limits=1524..20320 value=20320 enabled=0 visible=1",
         [](Block& b) { ControlBench::Apply(*b.MediaType, 3); },
         [](const extconfig& r, const PrinterRegistry&) { return r.GapHeight; }, 20320},
        {"a CW-C gap lies in 0 to 6000 microns",
         kCwc4,
         [](extconfig& r, PrinterRegistry&) { r.GapHeight = 3000; },
         [](Block& b) { return b.GapHeight; },
         "limits=0..6000 value=3000 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.GapHeight; },
         3000},
    });
}

// Follows one choice through the partners: first the controls change while the record stays as it
// was, then the commits bring the record into line.
TEST(MediaControls, AChosenFeedModeRenamesAndRefillsThePauseBeforeCommit) {
    auto bench = ControlBench::Inline(kKiosk);
    bench->Record().FeedMode = 1;
    // The two pauses differ, 0 and 4, so the selected item tells which field the list was filled
    // from.
    bench->Record().NonCutPause = 0;
    bench->Record().CutPause = 4;
    bench->Start();
    auto* pause = bench->Control<PropertyControl_CutPause>();
    // Feed mode 1 does not cut, so the list carries the extra item 0 and selects it from
    // NonCutPause.
    EXPECT_EQ("items=1,2,3,4,0 sel=0 enabled=1 visible=1", controltest::State(*pause));
    EXPECT_EQ(bench->Text(IDS_LABEL_PAUSE), pause->GetDisplayName());
    EXPECT_FALSE(bench->Control<PropertyControl_PauseAfterCut>()->IsEnabled());

    // Choosing 3 refills the pause list from CutPause, so the selection goes from 0 to 4 and the
    // item 0 disappears.
    ControlBench::Choose(*bench->Control<PropertyControl_FeedMode>(), 3);
    EXPECT_EQ("items=1,2,3,4 sel=4 enabled=1 visible=1", controltest::State(*pause));
    EXPECT_EQ(bench->Text(IDS_LABEL_CUT_PAUSE), pause->GetDisplayName());
    EXPECT_TRUE(bench->Control<PropertyControl_PauseAfterCut>()->IsEnabled());
    EXPECT_EQ(1, bench->Record().FeedMode);  // chosen, not committed

    // The stock page commits each choice at once: the feed mode first, then the pause.
    bench->Control<PropertyControl_FeedMode>()->Commit();
    EXPECT_EQ(3, bench->Record().FeedMode);
    // The record already holds feed mode 3 here, so this 2 belongs to CutPause. It is also a pause
    // that enables the interval, which the next check relies on.
    ControlBench::Apply(*pause, 2);
    EXPECT_TRUE(bench->Control<PropertyControl_Interval>()->IsEnabled());
    bench->CommitAll();
    EXPECT_EQ(3, bench->Record().FeedMode);
    EXPECT_EQ(2, bench->Record().CutPause);
    // The non-cutting pause must still be the 0 set at the start: the list showed it earlier, but
    // a commit under a cutting feed mode may not write to it.
    EXPECT_EQ(0, bench->Record().NonCutPause);
}

// Covers both sides of the rule: a stored flag that the feed mode does not allow, and a feed mode
// changed while the controls are in use.
TEST(MediaControls, RestPositionFollowsWhetherTheFeedModeTakesOne) {
    // Argox PPLZ in rewind: initialising the rest position clears its flag.
    auto argox = ControlBench::Inline(kArgox203);
    argox->Record().FeedMode = 2;
    argox->Record().Flags |= extconfig::kFlagSetRestPosition;
    // These steps replace Start() so that the test itself initialises this one control and can tie
    // the cleared flag to it.
    argox->Ui().RegisterPropertyControls(0);
    argox->Ui().GetPropertyControlFactory().AttachControls();
    argox->Control<PropertyControl_RestPositionAdjustmentValue>()->Initialize();
    // No commit has run, so initialising alone must have changed the record.
    EXPECT_EQ(0, argox->Record().Flags & extconfig::kFlagSetRestPosition);

    // Tear-off takes a rest position on a model with tear-off; rewind does not.
    auto zpl = ControlBench::Inline(kZpl);
    zpl->Record().FeedMode = 0;
    zpl->Record().Flags |= extconfig::kFlagSetRestPosition;
    zpl->Start();
    auto* set = zpl->Control<PropertyControl_SetRestPositionAdjustment>();
    auto* value = zpl->Control<PropertyControl_RestPositionAdjustmentValue>();
    EXPECT_TRUE(set->IsChecked());
    EXPECT_TRUE(set->IsEnabled());
    EXPECT_TRUE(value->IsEnabled());
    // Moving from 0 to 2 must disable the check box at once, although the record still holds 0.
    ControlBench::Choose(*zpl->Control<PropertyControl_FeedMode>(), 2);
    EXPECT_FALSE(set->IsEnabled());
    zpl->CommitAll();
    EXPECT_EQ(2, zpl->Record().FeedMode);
    // After the commit the value control is hidden and not merely disabled.
    EXPECT_FALSE(value->IsVisible());
}
