// The stock page in the framework's printer-properties sheet and the kiosk cutter dialog
// that its button opens, as real windows under Xvfb, beside the fake printer on loopback
// (neither of them may send anything to it).
#include "ppKioskSettings.h"
#include "ppStock.h"

#include "PageProcedure.h"
#include "extui_test_support.h"

#include "FrameworkStrings.h"
#include "MediaControls.h"
#include "PageSheet.h"
#include "StockPageIds.h"
#include "extconfig.h"
#include "fake_printer_log.h"
#include "page_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testing::IsEmpty;

namespace {

// Drives the stock page and the kiosk cutter dialog as a user would, then compares the record, the
// settings and the fake printer's connection count with what they were before. StockSheet prepares
// a record, takes a snapshot and opens the sheet on its own thread, because the sheet is modal and
// the test has to go on working with it. Each test then selects, types and clicks, closes the
// sheet and waits for the thread before it reads the final state. Kiosk tests script the dialog
// before clicking the button that opens it, except for the last, which opens the dialog without a
// sheet.
const wchar_t kDefaultModel[] = L"QZ Default ZPL";             // backfeed command
const wchar_t kKioskModel[] = L"QZ Kiosk 203";                 // presenter, no backfeed command
const wchar_t kArgoxModel[] = L"Argox PPLZ 203";               // gap height
const wchar_t kIndustrialModel[] = L"QZ Industrial 300 RFID";  // cutter, backfeed options
// Used both for the port and for the connection log. The two must name the same reply set, or the
// count would belong to another port than the one the model is given.
const char kReplySet[] = "normal";

// Returns the live record of the UI object, not a copy, so a reference taken before the sheet
// closes shows the values written later. It is valid as long as the TestUi.
extconfig& Record(uitest::TestUi& t) {
    return *static_cast<extconfig*>(t.ui->GetConfig());
}

// The UI object's controls on a record reset to the model's defaults, as the framework
// readies them before it shows pages; edit adjusts the record before the controls read it.
void ReadyControls(uitest::TestUi& t, const std::function<void(extconfig&)>& edit = nullptr) {
    // The reset has to come first, since it would wipe out what edit writes. The controls are
    // attached and initialized last, so they start from the edited values.
    t.ui->RegisterPropertyControls(extui::kRegisterResetRecord);
    if (edit)
        edit(Record(t));
    t.ui->GetPropertyControlFactory().AttachControls();
    t.ui->GetPropertyControlFactory().InitializeControls();
}

// The printer-properties sheet of a model, on a record reset to the model's defaults (edit
// adjusts it before the controls read it); the stock page is its first page.
class StockSheet {
public:
    explicit StockSheet(const wchar_t* model, const std::function<void(extconfig&)>& edit = nullptr)
        : t(model, nullptr, OString(fakeprinter::Port(kReplySet))) {
        ReadyControls(t, edit);
        connectionsBefore = fakeprinter::Connections(kReplySet).size();
        // Taken after the reset and the edit, so a test's own preparation does not count as a
        // difference, and before the thread starts, so whatever the sheet changes does.
        before = Take();
        thread.reset(new pagetest::UiThread([this] {
            return PageSheet::ShowPrinterProperties(*t.ui, nullptr, extui::kAddPagesDriverPages);
        }));
        // Without a sheet the page stays null, which is why the tests assert page before they
        // touch any control.
        sheet = thread->WaitSheet();
        page = sheet ? pagetest::SheetCurrentPage(sheet) : nullptr;
    }

    pagetest::Snapshot Take() {
        return pagetest::TakeSnapshot(t.ui->GetConfig(), GetDriverConfigSize(), t.printer.Name());
    }
    // Connections the fake printer took since the sheet opened.
    size_t NewConnections() const {
        return fakeprinter::Connections(kReplySet).size() - connectionsBefore;
    }
    OString Text(uint32_t id) const { return t.ui->GetString(id); }
    // The index of the item showing string id in a list of the page, -1 for none.
    int IndexOf(HWND dialog, int list, uint32_t id) const {
        for (int i = 0; i < pagetest::ItemCount(dialog, list); ++i)
            if (pagetest::ItemText(dialog, list, i) == Text(id))
                return i;
        return -1;
    }
    // Choosing by text keeps the tests independent of the order of the items. A missing item ends
    // just this helper, since ASSERT_GE returns from the function it stands in, and the calling
    // test goes on.
    void SelectText(HWND dialog, int list, uint32_t id) const {
        const int index = IndexOf(dialog, list, id);
        ASSERT_GE(index, 0) << "no item " << id << " in list " << list;
        pagetest::Select(dialog, list, index);
    }
    std::string SelectedText(HWND dialog, int list) const {
        return pagetest::ItemText(dialog, list, pagetest::Selection(dialog, list)).ToUtf8();
    }

    uitest::TestUi t;
    size_t connectionsBefore = 0;
    pagetest::Snapshot before;
    // Declared after t and so destroyed before it: the thread's function uses t.ui, which has to
    // outlive it.
    std::unique_ptr<pagetest::UiThread> thread;
    HWND sheet = nullptr;
    HWND page = nullptr;
};

std::string Text(HWND dialog, int id) {
    return pagetest::Text(dialog, id).ToUtf8();
}

// Converts the control's screen rectangle to the dialog's client coordinates. A RECT is laid out
// as two POINTs, hence the cast and the count of 2.
RECT ClientBounds(HWND dialog, int id) {
    RECT bounds = {};
    HWND item = GetDlgItem(dialog, id);
    GetWindowRect(item, &bounds);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

}  // namespace

TEST(StockPage, ShowsTheItemsOfEachModelAndTheKioskButtonInPlaceOfTheBackfeedList) {
    const struct {
        const char* name;
        const wchar_t* model;
        bool backfeed;
        bool gapHeight;
        bool kiosk;
    } cases[] = {
        {"default", kDefaultModel, true, false, false},
        {"kiosk", kKioskModel, false, false, true},
        {"argox", kArgoxModel, false, true, false},
        {"industrial", kIndustrialModel, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sheet for each model, so one model's record and windows cannot affect the next
        // case.
        StockSheet s(c.model);
        ASSERT_TRUE(s.page);
        EXPECT_EQ("", pagetest::Shot(s.sheet, std::string("stock_") + c.name));
        for (int id : {IDC_STOCK_BACKFEED, IDC_STOCK_BACKFEED_LABEL})
            EXPECT_EQ(c.backfeed, pagetest::Visible(s.page, id)) << id;
        // The percentage shows only for the percentage choice, which no default selects.
        for (int id : {IDC_STOCK_BACKFEED_PERCENTAGE, IDC_STOCK_BACKFEED_PERCENTAGE_LABEL})
            EXPECT_FALSE(pagetest::Visible(s.page, id)) << id;
        for (int id : {IDC_STOCK_GAP_HEIGHT, IDC_STOCK_GAP_HEIGHT_LABEL})
            EXPECT_EQ(c.gapHeight, pagetest::Visible(s.page, id)) << id;
        EXPECT_EQ(c.kiosk, pagetest::Visible(s.page, IDC_STOCK_KIOSK_OPTIONS));
        // The button must cover exactly the rectangle of the backfeed list, which is hidden on
        // this model. A hidden window still reports its bounds, so the two can be compared.
        if (c.kiosk) {
            const RECT button = ClientBounds(s.page, IDC_STOCK_KIOSK_OPTIONS);
            const RECT list = ClientBounds(s.page, IDC_STOCK_BACKFEED);
            EXPECT_EQ(list.left, button.left);
            EXPECT_EQ(list.top, button.top);
            EXPECT_EQ(list.right, button.right);
            EXPECT_EQ(list.bottom, button.bottom);
        }
        // The sheet has to be closed before the wait, because the thread's function returns only
        // once the modal sheet has ended.
        pagetest::SheetCancel(s.sheet);
        ASSERT_TRUE(s.thread->Wait());
        EXPECT_EQ("", s.thread->Error());
        EXPECT_EQ(0u, s.NewConnections());
    }
}

TEST(StockPage, TheCutPauseLabelAndListFollowThePostPrintAction) {
    // The two stored pauses differ on purpose, so the selected item tells which field the list was
    // filled from. Tear-off as the starting action makes the first step, cut, a real change.
    StockSheet s(kArgoxModel, [](extconfig& r) {
        r.FeedMode = extconfig::kFeedTear;
        r.NonCutPause = extconfig::kPauseEachLabel;
        r.CutPause = extconfig::kPauseEndOfJob;
    });
    ASSERT_TRUE(s.page);
    const struct {
        const char* what;
        uint32_t feedMode;
        uint32_t label;
        uint32_t pause;  // the item the list selects
        bool neverOffered;
    } steps[] = {
        {"cut", IDS_MODE_CUTTER, IDS_STOCK_CUT_LABEL, IDS_PAUSE_END_OF_JOB, false},
        {"partial cut", IDS_MODE_PARTIAL_CUT, IDS_STOCK_CUT_LABEL, IDS_PAUSE_END_OF_JOB, false},
        {"tear-off", IDS_MODE_TEAR_OFF, IDS_STOCK_PAUSE_LABEL, IDS_PAUSE_EACH_LABEL, true},
    };
    // The steps share one sheet and build on each other. Both cut actions show CutPause, here end
    // of job, and going back to tear-off must bring back NonCutPause, here each label, unharmed by
    // the steps before.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        s.SelectText(s.page, IDC_STOCK_FEED_MODE, step.feedMode);
        EXPECT_EQ(s.Text(step.label).ToUtf8(), Text(s.page, IDC_STOCK_CUT_PAUSE_LABEL));
        EXPECT_EQ(s.Text(step.pause).ToUtf8(), s.SelectedText(s.page, IDC_STOCK_CUT_PAUSE));
        // The item for never pausing belongs to the pause list alone: it must be found for
        // tear-off and be absent for both cut actions.
        EXPECT_EQ(step.neverOffered, s.IndexOf(s.page, IDC_STOCK_CUT_PAUSE, IDS_PAUSE_NEVER) >= 0);
    }
    pagetest::SheetCancel(s.sheet);
    ASSERT_TRUE(s.thread->Wait());
}

TEST(StockPage, ChoicesLandInTheRecordAtOkAndSendNothing) {
    StockSheet s(kIndustrialModel);
    ASSERT_TRUE(s.page);
    HWND p = s.page;
    s.SelectText(p, IDC_STOCK_PRINT_METHOD, IDS_DIRECT_THERMAL);
    s.SelectText(p, IDC_STOCK_MEDIA_TYPE, IDS_MEDIA_MARK);
    s.SelectText(p, IDC_STOCK_FEED_MODE, IDS_MODE_CUTTER);
    s.SelectText(p, IDC_STOCK_CUT_PAUSE, IDS_PAUSE_INTERVAL);
    // The interval can be edited only once the interval choice is made, so this is checked before
    // typing. The percentage below likewise has to become visible first.
    ASSERT_TRUE(pagetest::Enabled(p, IDC_STOCK_INTERVAL_LABEL));
    pagetest::Type(p, IDC_STOCK_INTERVAL, L"25");
    pagetest::Click(p, IDC_STOCK_PAUSE_AFTER_CUT);
    s.SelectText(p, IDC_STOCK_BACKFEED, IDS_BACKFEED_PERCENTAGE);
    ASSERT_TRUE(pagetest::Visible(p, IDC_STOCK_BACKFEED_PERCENTAGE));
    ASSERT_TRUE(pagetest::Visible(p, IDC_STOCK_BACKFEED_PERCENTAGE_LABEL));
    pagetest::Type(p, IDC_STOCK_BACKFEED_PERCENTAGE, L"30");
    pagetest::Click(p, IDC_STOCK_SET_TOP);
    pagetest::Type(p, IDC_STOCK_TOP, L"2.5");
    pagetest::Click(p, IDC_STOCK_SET_REST_POSITION);
    pagetest::Type(p, IDC_STOCK_REST_POSITION, L"1.5");
    // Takes the focus from the last edit, so that it gets its EN_KILLFOCUS before the screenshot
    // and OK.
    pagetest::Focus(p, IDC_STOCK_FEED_MODE);
    EXPECT_EQ("", pagetest::Shot(s.sheet, "stock_industrial_changed"));
    EXPECT_TRUE(pagetest::SheetOkCloses(*s.thread, s.sheet));

    // Read after the sheet has closed, so these are the values that OK leaves behind.
    const extconfig& r = Record(s.t);
    EXPECT_EQ(0, r.PrintMethod);
    EXPECT_EQ(extconfig::kMediaMark, r.MediaType);
    EXPECT_EQ(extconfig::kFeedCut, r.FeedMode);
    EXPECT_EQ(extconfig::kPauseInterval, r.CutPause);
    EXPECT_EQ(25, r.Interval);
    EXPECT_EQ(extconfig::kBackfeedPercentage, r.BackFeed);
    EXPECT_EQ(30, r.BackfeedPercentage);
    // Only these three bits are compared, since the model's defaults may set others in the same
    // field.
    const uint16_t flags = extconfig::kFlagPauseAfterCut | extconfig::kFlagSetTopAdjustment |
                           extconfig::kFlagSetRestPosition;
    EXPECT_EQ(flags, r.Flags & flags);
    // The measurement edits store thousandths of the unit typed: 2.5 becomes 2500 and 1.5 below
    // becomes 1500. The interval and the percentage are stored as typed.
    EXPECT_EQ(2500, r.TopAdjustmentValue);
    EXPECT_EQ(1500, r.RestPositionAdjustmentValue);
    EXPECT_EQ(0u, s.NewConnections());
}

TEST(StockPage, TheGapHeightFollowsTheMediaTypeAndLandsInMicrons) {
    StockSheet s(kArgoxModel);
    ASSERT_TRUE(s.page);
    // Continuous media comes first, to see the gap height disabled, and then non-continuous media,
    // to see it enabled again in the same sheet. The label's state stands for the whole group.
    s.SelectText(s.page, IDC_STOCK_MEDIA_TYPE, IDS_MEDIA_CONTINUOUS);
    EXPECT_FALSE(pagetest::Enabled(s.page, IDC_STOCK_GAP_HEIGHT_LABEL));
    s.SelectText(s.page, IDC_STOCK_MEDIA_TYPE, IDS_MEDIA_NON_CONTINUOUS);
    EXPECT_TRUE(pagetest::Enabled(s.page, IDC_STOCK_GAP_HEIGHT_LABEL));
    pagetest::Type(s.page, IDC_STOCK_GAP_HEIGHT, L"4.5");
    pagetest::Focus(s.page, IDC_STOCK_MEDIA_TYPE);
    EXPECT_TRUE(pagetest::SheetOkCloses(*s.thread, s.sheet));
    // 4.5 typed in millimetres is 4500 microns in the record.
    EXPECT_EQ(4500, Record(s.t).GapHeight);
}

TEST(StockPage, OkOrCancelOnAnUntouchedPageLeavesRecordAndSettingsByteIdentical) {
    for (const wchar_t* model : {kDefaultModel, kKioskModel, kArgoxModel, kIndustrialModel}) {
        for (bool ok : {true, false}) {
            SCOPED_TRACE(OString(model).ToUtf8() + (ok ? " ok" : " cancel"));
            // Four models, each closed with OK and with Cancel, make eight sheets. Each has its
            // own snapshot, so a difference points to the pass named in the trace.
            StockSheet s(model);
            ASSERT_TRUE(s.page);
            if (ok)
                EXPECT_TRUE(pagetest::SheetOkCloses(*s.thread, s.sheet));
            else
                pagetest::SheetCancel(s.sheet);
            // Makes sure the sheet's thread has finished before the second snapshot, so no late
            // write can be missed or caught halfway.
            ASSERT_TRUE(s.thread->Wait());
            EXPECT_EQ("", pagetest::Differences(s.before, s.Take()));
            EXPECT_EQ(0u, s.NewConnections());
        }
    }
}

TEST(StockPage, SheetCancelAfterChangesLeavesRecordAndSettingsByteIdentical) {
    StockSheet s(kIndustrialModel);
    ASSERT_TRUE(s.page);
    // The changes cover a list, an edit that appears only after a choice, and a check box. The
    // page commits each of them at once, so Cancel has to undo commits already made, not just drop
    // unsaved text.
    s.SelectText(s.page, IDC_STOCK_FEED_MODE, IDS_MODE_CUTTER);
    s.SelectText(s.page, IDC_STOCK_BACKFEED, IDS_BACKFEED_PERCENTAGE);
    pagetest::Type(s.page, IDC_STOCK_BACKFEED_PERCENTAGE, L"70");
    pagetest::Click(s.page, IDC_STOCK_SET_TOP);
    pagetest::SheetCancel(s.sheet);
    ASSERT_TRUE(s.thread->Wait());
    EXPECT_EQ("", pagetest::Differences(s.before, s.Take()));
}

// --- the kiosk cutter dialog ----------------------------------------------------------------

namespace {

// The kiosk dialog's enabled and blank items for one post-print action and current page.
struct KioskState {
    bool uncutAmount;  // 1263 and its label 1262
    bool loopLength;   // label 1265
    bool retract;      // labels 1273 and 1287; else 1274 is blank
};

// Reads the state from the labels and edits as shown. Items that belong together are compared with
// EXPECT, which lets the reading go on and report each pair that disagrees.
KioskState ReadKiosk(HWND dialog) {
    KioskState state;
    state.uncutAmount = pagetest::Enabled(dialog, IDC_KIOSK_UNCUT_AMOUNT);
    EXPECT_EQ(state.uncutAmount, pagetest::Enabled(dialog, IDC_KIOSK_UNCUT_AMOUNT_LABEL));
    state.loopLength = pagetest::Enabled(dialog, IDC_KIOSK_LOOP_LENGTH_LABEL);
    state.retract = pagetest::Enabled(dialog, IDC_KIOSK_RETRACT_TIMEOUT_LABEL);
    EXPECT_EQ(state.retract, pagetest::Enabled(dialog, IDC_KIOSK_RETRACT_TIMEOUT_UNIT));
    // The timeout's text must be blank exactly when its labels are disabled.
    EXPECT_EQ(state.retract, !pagetest::Text(dialog, IDC_KIOSK_RETRACT_TIMEOUT).IsEmpty());
    return state;
}

}  // namespace

TEST(KioskCutterOptions, PartialCutAndTheCurrentPageDecideWhatCanBeEdited) {
    const struct {
        const char* what;
        int16_t feedMode;
        int16_t currentPage;
        KioskState expected;
    } cases[] = {
        {"cut, eject", extconfig::kFeedCut, 0, {false, true, false}},
        {"cut, retract", extconfig::kFeedCut, 2, {false, true, true}},
        {"partial cut, retract stored", extconfig::kFeedPartialCut, 2, {true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StockSheet s(kKioskModel, [&](extconfig& r) {
            r.FeedMode = c.feedMode;
            r.CurrentPage = c.currentPage;
            // A timeout is stored in each case, so a blank edit can only mean that the dialog
            // holds the value back.
            r.RetractTimeout = 7;
        });
        ASSERT_TRUE(s.page);
        pagetest::Script script(*s.thread, s.t.ui->GetLocale());
        // Starts with all three false. Each case expects at least one true, so a dialog that never
        // opened cannot pass. The script fills it through a reference, so it must outlive the
        // click below.
        KioskState state = {};
        // Registered before the click, because the button opens a modal dialog that something has
        // to answer and close.
        script.Dialog(ppKioskSettings::kTemplate, [&](HWND dialog) {
            state = ReadKiosk(dialog);
            // The name carries the current page for a full cut, so the three cases write
            // kiosk_cut_0, kiosk_cut_2 and kiosk_partial_cut instead of overwriting each other.
            EXPECT_EQ("", pagetest::Shot(dialog, std::string("kiosk_") +
                                                     (c.feedMode == extconfig::kFeedCut
                                                          ? "cut_" + std::to_string(c.currentPage)
                                                          : "partial_cut")));
            return IDCANCEL;
        });
        pagetest::Click(s.page, IDC_STOCK_KIOSK_OPTIONS);
        EXPECT_EQ(c.expected.uncutAmount, state.uncutAmount);
        EXPECT_EQ(c.expected.loopLength, state.loopLength);
        EXPECT_EQ(c.expected.retract, state.retract);
        pagetest::SheetCancel(s.sheet);
        ASSERT_TRUE(s.thread->Wait());
        // Collects what went wrong while the dialog was scripted, which the checks on state might
        // not show.
        EXPECT_THAT(script.Failures(), IsEmpty());
    }
}

TEST(KioskCutterOptions, ChoosingRetractInTheDialogShowsTheTimeoutAndOkCommitsIt) {
    StockSheet s(kKioskModel, [](extconfig& r) {
        r.FeedMode = extconfig::kFeedCut;
        // Page 0 is the eject choice, so the dialog opens with the timeout blank although 7 is
        // stored.
        r.CurrentPage = 0;
        r.RetractTimeout = 7;
    });
    ASSERT_TRUE(s.page);
    pagetest::Script script(*s.thread, s.t.ui->GetLocale());
    script.Dialog(ppKioskSettings::kTemplate, [&](HWND dialog) {
        EXPECT_TRUE(pagetest::Text(dialog, IDC_KIOSK_RETRACT_TIMEOUT).IsEmpty());
        s.SelectText(dialog, IDC_KIOSK_CURRENT_PAGE, IDS_KIOSK_CURRENT_RETRACT);
        EXPECT_TRUE(pagetest::Enabled(dialog, IDC_KIOSK_RETRACT_TIMEOUT_LABEL));
        // The stored 7 has to return once retract is chosen, which shows that the blank edit had
        // not overwritten it.
        EXPECT_EQ("7", Text(dialog, IDC_KIOSK_RETRACT_TIMEOUT));
        pagetest::Type(dialog, IDC_KIOSK_RETRACT_TIMEOUT, L"4");
        pagetest::Type(dialog, IDC_KIOSK_CUT_MARGIN, L"5");
        pagetest::Type(dialog, IDC_KIOSK_LOOP_LENGTH, L"250");
        pagetest::Type(dialog, IDC_KIOSK_WALL_COMPENSATION, L"12");
        pagetest::Type(dialog, IDC_KIOSK_PRESENT_LENGTH, L"30");
        // Moves the focus out of the last edit before OK, as a user leaving the field would.
        pagetest::Focus(dialog, IDC_KIOSK_CURRENT_PAGE);
        return IDOK;
    });
    pagetest::Click(s.page, IDC_STOCK_KIOSK_OPTIONS);
    // The dialog's own OK has already been answered by the script. The sheet still needs its OK,
    // since cancelling it would take the changes back.
    EXPECT_TRUE(pagetest::SheetOkCloses(*s.thread, s.sheet));
    EXPECT_THAT(script.Failures(), IsEmpty());
    const extconfig& r = Record(s.t);
    EXPECT_EQ(2, r.CurrentPage);
    EXPECT_EQ(4, r.RetractTimeout);
    // These lengths are stored in whole millimetres, so 5 typed is 5 in the record, unlike the
    // stock page's measurements, which are stored in microns.
    EXPECT_EQ(5, r.CutMargin);
    EXPECT_EQ(250, r.LoopLength);
    EXPECT_EQ(12, r.WallCompensation);
    EXPECT_EQ(30, r.PresentLength);
    EXPECT_EQ(0u, s.NewConnections());
}

TEST(KioskCutterOptions, TheLengthsShowInMillimetresAndComeBackUnchangedOnAnUntouchedOk) {
    StockSheet s(kKioskModel);
    ASSERT_TRUE(s.page);
    const extconfig& r = Record(s.t);
    // Pins the defaults on which the texts below rest. If the model's defaults change, the test
    // stops here instead of failing inside the dialog.
    ASSERT_EQ(9, r.CutMargin);
    ASSERT_EQ(10, r.UncutAmount);
    ASSERT_EQ(400, r.LoopLength);
    pagetest::Script script(*s.thread, s.t.ui->GetLocale());
    script.Dialog(ppKioskSettings::kTemplate, [&](HWND dialog) {
        EXPECT_EQ("9", Text(dialog, IDC_KIOSK_CUT_MARGIN));
        EXPECT_EQ("10", Text(dialog, IDC_KIOSK_UNCUT_AMOUNT));
        EXPECT_EQ("400", Text(dialog, IDC_KIOSK_LOOP_LENGTH));
        return IDOK;
    });
    pagetest::Click(s.page, IDC_STOCK_KIOSK_OPTIONS);
    EXPECT_TRUE(pagetest::SheetOkCloses(*s.thread, s.sheet));
    EXPECT_THAT(script.Failures(), IsEmpty());
    // Both the dialog and the sheet were left with OK, so the values were read back from the
    // edits. The comparison shows that this round trip alters nothing.
    EXPECT_EQ("", pagetest::Differences(s.before, s.Take()));
}

TEST(KioskCutterOptions, CancelAfterChangesLeavesTheRecordByteIdentical) {
    // Built without StockSheet, so there is no sheet whose Cancel could restore the record. What
    // is tested is the dialog's own Cancel.
    uitest::TestUi t(kKioskModel, nullptr, OString(fakeprinter::Port(kReplySet)));
    ReadyControls(t);
    const pagetest::Snapshot before =
        pagetest::TakeSnapshot(t.ui->GetConfig(), GetDriverConfigSize(), t.printer.Name());
    // The modal dialog runs on this thread while the test drives it from outside. Its result is
    // checked further down.
    pagetest::UiThread thread([&] {
        return t.page->DialogModal(ppKioskSettings::kTemplate, &PageProcedure<ppKioskSettings>);
    });
    HWND dialog = thread.WaitDialog(ppKioskSettings::kTemplate);
    ASSERT_TRUE(dialog);
    pagetest::Type(dialog, IDC_KIOSK_CUT_MARGIN, L"3");
    pagetest::Select(dialog, IDC_KIOSK_NEW_PAGE, 1);
    pagetest::Select(dialog, IDC_KIOSK_CURRENT_PAGE, 2);
    pagetest::Type(dialog, IDC_KIOSK_RETRACT_TIMEOUT, L"9");
    pagetest::Type(dialog, IDC_KIOSK_LOOP_LENGTH, L"100");
    pagetest::Focus(dialog, IDC_KIOSK_PRESENT_LENGTH);
    pagetest::Cancel(dialog);
    ASSERT_TRUE(thread.Wait());
    // The result is what DialogModal returned, so this tells a real cancel from a dialog that
    // ended in another way.
    EXPECT_EQ(IDCANCEL, thread.Result());
    const pagetest::Snapshot after =
        pagetest::TakeSnapshot(t.ui->GetConfig(), GetDriverConfigSize(), t.printer.Name());
    EXPECT_EQ("", pagetest::Differences(before, after));
    // The controls hold the record's values again.
    pagetest::UiThread again([&] {
        return t.page->DialogModal(ppKioskSettings::kTemplate, &PageProcedure<ppKioskSettings>);
    });
    dialog = again.WaitDialog(ppKioskSettings::kTemplate);
    ASSERT_TRUE(dialog);
    // Before the cancel, 3 and 100 were typed in these two edits. The defaults 9 and 400 must be
    // back.
    EXPECT_EQ("9", Text(dialog, IDC_KIOSK_CUT_MARGIN));
    EXPECT_EQ("400", Text(dialog, IDC_KIOSK_LOOP_LENGTH));
    pagetest::Cancel(dialog);
    ASSERT_TRUE(again.Wait());
}
