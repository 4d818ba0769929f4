// Presenter controls of a kiosk printer: the record's millimetres shown as microns and
// committed back, the page choices and the retract timeout, and what the feed mode chosen in
// its list does to them before and after it is committed.
#include "ControlBench_test_support.h"
#include "KioskControls.h"
#include "MediaControls.h"

#include <gtest/gtest.h>

namespace {

using controltest::ControlBench;
using Block = PropertyControlBlock;

const char kKiosk[] = "shipped:QZ Kiosk 203";

// Sets the full cut along with the pages, because a partial cut would force both lists to 0 and
// hide the stored values the cases are about.
void Pages(extconfig& r, int16_t current, int16_t next) {
    r.FeedMode = extconfig::kFeedCut;
    r.CurrentPage = current;
    r.NewPage = next;
}

}  // namespace

// Each case gives a title, the printer, an optional change to the record, the control, the state
// it must show, an optional edit, the record field to read and the value expected there after the
// commit. Where the edit is left empty, the case proves that committing an untouched control keeps
// the stored value or, for values the control cannot show, stores the fitted or forced one.
TEST(KioskControls, RoundTripPresenterValuesThroughTheControls) {
    controltest::RunRoundTrips({
        {"a reset cut margin of 9 mm shows 9000 microns and commits 9",
         kKiosk,
         {},
         [](Block& b) { return b.CutMargin_Kiosk; },
         "limits=2000..9000 value=9000 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.CutMargin; },
         9},
        {"a reset uncut amount of 10 mm shows 10000 microns and commits 10",
         kKiosk,
         {},
         [](Block& b) { return b.UncutAmount_Kiosk; },
         "limits=10000..60000 value=10000 enabled=0 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.UncutAmount; },
         10},
        {"a reset loop length of 400 mm shows 400000 microns and commits 400",
         kKiosk,
         [](extconfig& r, PrinterRegistry&) { r.FeedMode = extconfig::kFeedCut; },
         [](Block& b) { return b.LoopLength_Kiosk; },
         "limits=3000..1023000 value=400000 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.LoopLength; },
         400},
        {"a reset wall compensation of 0 commits 0",
         kKiosk,
         {},
         [](Block& b) { return b.WallCompensation_Kiosk; },
         "limits=0..50000 value=0 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.WallCompensation; },
         0},
        {"a reset present length of 0 commits 0",
         kKiosk,
         {},
         [](Block& b) { return b.PresentLength_Kiosk; },
         "limits=0..50000 value=0 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.PresentLength; },
         0},
        {"25400 microns commit as 25 mm", kKiosk,
         [](extconfig& r, PrinterRegistry&) { r.FeedMode = extconfig::kFeedPartialCut; },
         [](Block& b) { return b.UncutAmount_Kiosk; },
         "limits=10000..60000 value=10000 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.UncutAmount_Kiosk, 25400); },
         [](const extconfig& r, const PrinterRegistry&) { return r.UncutAmount; }, 25},
        {"a stored length beyond the box is fitted and committed fitted",
         kKiosk,
         [](extconfig& r, PrinterRegistry&) { r.PresentLength = 80; },
         [](Block& b) { return b.PresentLength_Kiosk; },
         "limits=0..50000 value=50000 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.PresentLength; },
         50},
        {"with current page 1 a changed timeout is not stored", kKiosk,
         [](extconfig& r, PrinterRegistry&) {
             // Current page 1 disables the timeout and also fails the test in its Commit_Derived,
             // so the edit to 7 must leave the record at 3.
             Pages(r, 1, 0);
             // The stored 3 differs from both the default 0 and the edited 7, so the result tells
             // which of them reached the record.
             r.RetractTimeout = 3;
         },
         [](Block& b) { return b.RetractTimeout_Kiosk; },
         "range=0..10/1 default=0 value=3 enabled=0 visible=1",
         [](Block& b) { ControlBench::Apply(*b.RetractTimeout_Kiosk, 7); },
         [](const extconfig& r, const PrinterRegistry&) { return r.RetractTimeout; }, 3},
        {"with current page 2 a changed timeout is stored", kKiosk,
         [](extconfig& r, PrinterRegistry&) {
             // The same edit as in the case before, with current page 2: now the commit passes its
             // test and 7 replaces 3.
             Pages(r, 2, 0);
             r.RetractTimeout = 3;
         },
         [](Block& b) { return b.RetractTimeout_Kiosk; },
         "range=0..10/1 default=0 value=3 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.RetractTimeout_Kiosk, 7); },
         [](const extconfig& r, const PrinterRegistry&) { return r.RetractTimeout; }, 7},
        {"a new page of 1 beside current page 2 reads 0",
         kKiosk,
         [](extconfig& r, PrinterRegistry&) { Pages(r, 2, 1); },
         [](Block& b) { return b.NewPage_Kiosk; },
         "items=0,1,2 sel=0 enabled=0 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.NewPage; },
         0},
        {"a new page beside current page 0 is kept",
         kKiosk,
         [](extconfig& r, PrinterRegistry&) { Pages(r, 0, 2); },
         [](Block& b) { return b.NewPage_Kiosk; },
         "items=0,1,2 sel=2 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.NewPage; },
         2},
    });
}

// Follows one change of feed mode through its two stages: choosing it changes only what is
// enabled, committing it changes the selections, and a commit of all controls brings these into
// the record.
TEST(KioskControls, PartialCutChosenDisablesThePagesAndCommittedClearsThem) {
    auto bench = ControlBench::Shipped(L"QZ Kiosk 203");
    // The record is filled before Start, so that the controls are initialized from these values.
    // Pages 2 and 1 are both nonzero, which makes the later fall to 0 visible.
    Pages(bench->Record(), 2, 1);
    bench->Start();
    auto* current = bench->Control<PropertyControl_CurrentPage_Kiosk>();
    auto* next = bench->Control<PropertyControl_NewPage_Kiosk>();
    auto* uncut = bench->Control<PropertyControl_UncutAmount_Kiosk>();
    auto* loop = bench->Control<PropertyControl_LoopLength_Kiosk>();
    // Under the full cut the current page and the loop length are open and the uncut amount is
    // closed.
    EXPECT_TRUE(current->IsEnabled());
    EXPECT_FALSE(uncut->IsEnabled());
    EXPECT_TRUE(loop->IsEnabled());

    // Only the list's selection moves here. The enabled states still switch over, because the
    // controls ask the list through FeedModeChoiceIs.
    ControlBench::Choose(*bench->Control<PropertyControl_FeedMode>(), extconfig::kFeedPartialCut);
    EXPECT_FALSE(current->IsEnabled());
    EXPECT_FALSE(next->IsEnabled());
    EXPECT_TRUE(uncut->IsEnabled());
    EXPECT_FALSE(loop->IsEnabled());
    // The record must be untouched until a commit, so that the choice can still be taken back.
    EXPECT_EQ(extconfig::kFeedCut, bench->Record().FeedMode);
    EXPECT_EQ(2, bench->Record().CurrentPage);
    EXPECT_EQ(1, bench->Record().NewPage);

    // Committing the feed mode stores it first and then resets the page lists, which now find the
    // partial cut in the record and select 0.
    bench->Control<PropertyControl_FeedMode>()->Commit();
    EXPECT_EQ(0, current->GetSelectedOption());
    EXPECT_EQ(0, next->GetSelectedOption());
    // The lists show 0 by now, but the record gets it only when they are committed themselves.
    bench->CommitAll();
    EXPECT_EQ(extconfig::kFeedPartialCut, bench->Record().FeedMode);
    EXPECT_EQ(0, bench->Record().CurrentPage);
    EXPECT_EQ(0, bench->Record().NewPage);
}
