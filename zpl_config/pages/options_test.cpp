// The options pages in the printer-properties sheet and the printer-options and
// configure-printer dialogs from their printer actions, as real windows under Xvfb beside the
// fake printer on loopback: what they show, what they store and what they send.
#include "PageProcedures.h"
#include "extui_test_support.h"

#include "DarknessSpeedControls.h"
#include "OptionsPageIds.h"
#include "PageSheet.h"
#include "PrinterActions.h"
#include "StockPageIds.h"
#include "ZplSettings.h"
#include "extconfig.h"
#include "fake_printer_log.h"
#include "page_harness.h"

#include <commctrl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

const wchar_t kDefaultModel[] = L"QZ Default ZPL";
// These two names must match the keys in InlineModels and the comparison in DatabaseOf; a name
// that differs in one place would leave the printer without the inline database.
const wchar_t kDoubleHeatModel[] = L"CPLZ Double Heat";
const wchar_t kPlainCplzModel[] = L"CPLZ Single Heat";
const wchar_t kKioskModel[] = L"QZ Kiosk 203";                 // no missing-label detection
const wchar_t kIndustrialModel[] = L"QZ Industrial 300 RFID";  // slew and backfeed speeds
// The reply set picks both the fake printer's port and its list of connections, so Printer and
// SentSince have to use the same one; otherwise a job would arrive where the tests don't count it.
const char kReplySet[] = "normal";

// Built on the first call and shared by each later one, since the pointer is a function static.
// The two models differ only in the double-heat feature, so a difference between their pages in
// that item comes from this flag.
std::shared_ptr<const ModelDatabase> InlineModels() {
    static std::shared_ptr<const ModelDatabase> db = uitest::Inline(R"({
      "CPLZ Double Heat": {"Model": {"Manufacturer": "Citizen"},
                           "Features": {"~Language.CPLZ": true, "~Command.DoubleHeat": true}},
      "CPLZ Single Heat": {"Model": {"Manufacturer": "Citizen"},
                           "Features": {"~Language.CPLZ": true}}})");
    return db;
}

// The name is wrapped in an OString so that the comparison is on text and not on the addresses of
// the arrays. For the other models a null pointer is handed on instead of a database.
std::shared_ptr<const ModelDatabase> DatabaseOf(const wchar_t* model) {
    const OString name(model);
    return name == kDoubleHeatModel || name == kPlainCplzModel ? InlineModels() : nullptr;
}

// A printer of the model beside the fake printer, its record reset to the model's defaults
// and its controls registered and loaded, as the framework has them before a page opens.
struct Printer {
    // The order matters: the restriction is set before the controls are registered, and the
    // controls must be registered before they can be attached and loaded. A test that writes
    // settings after this point has to load the controls again if they are to start from the new
    // values.
    explicit Printer(const wchar_t* model, bool restricted = false)
        : t(model, nullptr, OString(fakeprinter::Port(kReplySet)), DatabaseOf(model)) {
        t.ui->SetRestricted(restricted);
        t.ui->RegisterPropertyControls(extui::kRegisterResetRecord);
        t.ui->GetPropertyControlFactory().AttachControls();
        t.ui->GetPropertyControlFactory().InitializeControls();
    }
    // Returns the live record and not a copy, so reading it after OK shows what the page
    // committed. The cast is unchecked and relies on the UI's configuration being an extconfig.
    extconfig& Record() { return *static_cast<extconfig*>(t.ui->GetConfig()); }
    // Each call makes a new object over the same registry. The tests write through one object and
    // read through another, or keep one across a dialog and expect it to show the new values, so
    // nothing may depend on a particular instance.
    ZplSettings Settings() { return ZplSettings(t.Registry()); }
    // Captures the bytes of the record together with the values stored for this printer, so
    // comparing two snapshots covers both places a page can write to.
    pagetest::Snapshot Snapshot() {
        return pagetest::TakeSnapshot(t.ui->GetConfig(), GetDriverConfigSize(), t.printer.Name());
    }
    // A printer action on the UI thread, which opens its dialog there.
    std::unique_ptr<pagetest::UiThread> Action(uint32_t action) {
        // The action runs on its own thread because it stays inside the dialog until that closes,
        // while the test thread works the items. The lambda holds a bare pointer to this Printer,
        // which must therefore outlive the thread; the tests declare the Printer first, so it is
        // destroyed last. The returned 0 only satisfies the thread's result type.
        return std::unique_ptr<pagetest::UiThread>(new pagetest::UiThread([this, action] {
            t.ui->PrinterAction(t.page.get(), action);
            return INT_PTR(0);
        }));
    }
    std::unique_ptr<pagetest::UiThread> PropertiesSheet() {
        return std::unique_ptr<pagetest::UiThread>(new pagetest::UiThread([this] {
            return PageSheet::ShowPrinterProperties(*t.ui, nullptr, extui::kAddPagesDriverPages);
        }));
    }
    uitest::TestUi t;
};

// The connections that reached the fake printer since the count was taken.
std::vector<std::string> SentSince(size_t before) {
    // The fake printer's list keeps growing across cases and tests, so an absolute count would say
    // nothing about one job. Callers note the size beforehand and take only the tail here.
    const std::vector<std::string> all = fakeprinter::Connections(kReplySet);
    // With 3 connections counted before and 5 now, the last two are returned. Equal counts give an
    // empty list, and a shorter list also ends here, before the iterator could be moved past the
    // end.
    if (all.size() <= before)
        return {};
    return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
}

// The printer-properties sheet holds the stock page, then the options page.
const int kOptionsTab = 1;

// The page is asked for only after the tab switch, because until then the sheet's current page is
// the stock page. A handle to the stock page has to be fetched before calling this.
HWND OptionsPageOf(HWND sheet) {
    pagetest::SheetTab(sheet, kOptionsTab);
    return pagetest::SheetCurrentPage(sheet);
}

// This and the next two helpers ask the trackbar window itself, so a test compares what is on
// screen with the control's values instead of reading the control twice.
int RangeMin(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, TBM_GETRANGEMIN, 0, 0));
}
int RangeMax(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, TBM_GETRANGEMAX, 0, 0));
}
int Position(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, TBM_GETPOS, 0, 0));
}

// The printer's own darkness gives way to the page's, so the level can be edited.
void UseOwnDarkness(HWND page) {
    if (pagetest::Checked(page, IDC_OPTIONS_USE_PRINTER_DARKNESS))
        pagetest::Click(page, IDC_OPTIONS_USE_PRINTER_DARKNESS);
}

// Index of a prefix character in the lists, which offer the bytes 1 to 255 in order.
int PrefixIndex(unsigned char prefix) {
    return prefix - 1;
}

}  // namespace

TEST(OptionsPages, EveryPageAndDialogOpensAsARealWindowWithItsItems) {
    const struct {
        const char* shot;
        const wchar_t* model;
        uint32_t action;  // 0: the options page in the printer-properties sheet
        const wchar_t* templateName;
        int item;  // an item the window must show
    } cases[] = {
        {"options_default", kDefaultModel, 0, L"PAGE_OPTIONS", IDC_OPTIONS_DARKNESS_LEVEL},
        {"options_double_heat", kDoubleHeatModel, 0, L"PAGE_OPTIONS_CITIZEN",
         IDC_OPTIONS_DOUBLE_HEAT},
        {"printer_options", kDefaultModel, PA_PRINTER_OPTIONS, L"DLG_PRINTEROPTIONS",
         IDC_PRINTEROPTIONS_MISSING_LABEL},
        {"configure_printer", kDefaultModel, PA_CONFIGURE, L"DLG_CONFIGURE",
         IDC_CONFIGURE_DEFAULTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        Printer p(c.model);
        // An action of 0 takes the sheet path here and in each later choice of this loop, so
        // opening, finding the page and cancelling stay matched. Mixing them would wait for a
        // window that doesn't open.
        std::unique_ptr<pagetest::UiThread> ui =
            c.action ? p.Action(c.action) : p.PropertiesSheet();
        HWND window = c.action ? ui->WaitDialog(c.templateName) : ui->WaitSheet();
        ASSERT_TRUE(window);
        HWND page = c.action ? window : OptionsPageOf(window);
        // For a dialog the name was already used to find the window. For the sheet this is the
        // real check: the default model must get the general options page and the double-heat
        // model the Citizen one.
        EXPECT_EQ(OString(c.templateName), pagetest::TemplateOf(page));
        EXPECT_TRUE(pagetest::Visible(page, c.item));
        EXPECT_EQ("", pagetest::Shot(window, "options_" + std::string(c.shot)));
        if (c.action)
            pagetest::Cancel(window);
        else
            pagetest::SheetCancel(window);
        // The window has to be closed before this wait, since the UI thread returns only when its
        // dialog or sheet does.
        ASSERT_TRUE(ui->Wait());
        EXPECT_EQ("", ui->Error());
    }
}

TEST(OptionsPages, TheDarknessMethodMovesTheSliderBetweenTheRelativeAndAbsoluteRanges) {
    Printer p(kDefaultModel);
    PropertyControlBlock& c = p.t.ui->GetControls();
    // Both controls are dereferenced in the loop below, so a model without one of them must stop
    // the test here.
    ASSERT_TRUE(c.DarknessLevelRelative && c.DarknessLevelAbsolute);
    std::unique_ptr<pagetest::UiThread> ui = p.PropertiesSheet();
    HWND sheet = ui->WaitSheet();
    ASSERT_TRUE(sheet);
    HWND page = OptionsPageOf(sheet);
    UseOwnDarkness(page);
    // The third row goes back to absolute on the same open page, so the slider is switched in both
    // directions and not only away from its starting state.
    const struct {
        const char* what;
        int button;
        PrintPropertyControl_Range* level;
    } cases[] = {
        {"absolute", IDC_OPTIONS_DARKNESS_ABSOLUTE, c.DarknessLevelAbsolute},
        {"relative", IDC_OPTIONS_DARKNESS_RELATIVE, c.DarknessLevelRelative},
        {"absolute again", IDC_OPTIONS_DARKNESS_ABSOLUTE, c.DarknessLevelAbsolute},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        pagetest::Click(page, k.button);
        EXPECT_TRUE(pagetest::Checked(page, k.button));
        // Range, position and text must all come from the control that the button chose. A
        // trackbar keeps its position within its range, so a range left over from the other method
        // could cut off the new value.
        EXPECT_EQ(k.level->GetMinimum(), RangeMin(page, IDC_OPTIONS_DARKNESS_LEVEL));
        EXPECT_EQ(k.level->GetMaximum(), RangeMax(page, IDC_OPTIONS_DARKNESS_LEVEL));
        EXPECT_EQ(k.level->GetCurrentValue(), Position(page, IDC_OPTIONS_DARKNESS_LEVEL));
        EXPECT_EQ(OString::Format(L"%d", k.level->GetCurrentValue()),
                  pagetest::Text(page, IDC_OPTIONS_DARKNESS_VALUE));
    }
    pagetest::SheetCancel(sheet);
    ASSERT_TRUE(ui->Wait());
}

TEST(OptionsPages, ATrackbarKeyCommitsTheLevelIntoTheControlTheMethodChooses) {
    // Pointers to members let one loop body check both directions: moved is the record field the
    // key must change, and kept is the other level, which must stay as it was. The second row
    // swaps them.
    const struct {
        const char* what;
        int button;
        int32_t extconfig::*moved;
        int32_t extconfig::*kept;
    } cases[] = {
        {"relative", IDC_OPTIONS_DARKNESS_RELATIVE, &extconfig::DarknessLevelRelative,
         &extconfig::DarknessLevelAbsolute},
        {"absolute", IDC_OPTIONS_DARKNESS_ABSOLUTE, &extconfig::DarknessLevelAbsolute,
         &extconfig::DarknessLevelRelative},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Printer p(kDefaultModel);
        std::unique_ptr<pagetest::UiThread> ui = p.PropertiesSheet();
        HWND sheet = ui->WaitSheet();
        ASSERT_TRUE(sheet);
        HWND page = OptionsPageOf(sheet);
        UseOwnDarkness(page);
        pagetest::Click(page, k.button);
        const int before = Position(page, IDC_OPTIONS_DARKNESS_LEVEL);
        // Read before the key is sent, so the last check shows that the commit did not spill into
        // the level of the method that isn't in use.
        const int32_t kept = p.Record().*k.kept;
        pagetest::Key(page, IDC_OPTIONS_DARKNESS_LEVEL, VK_LEFT);
        const int after = Position(page, IDC_OPTIONS_DARKNESS_LEVEL);
        // Without this the test could pass on a slider already at its end: position and record
        // would agree although the key had changed nothing.
        EXPECT_NE(before, after);
        EXPECT_EQ(OString::Format(L"%d", after), pagetest::Text(page, IDC_OPTIONS_DARKNESS_VALUE));
        EXPECT_TRUE(pagetest::SheetOkCloses(*ui, sheet));
        EXPECT_EQ(after, p.Record().*k.moved);
        EXPECT_EQ(kept, p.Record().*k.kept);
    }
}

TEST(OptionsPages, ItemsAreShownAndEnabledAsTheirControlsAndTheModelSay) {
    const struct {
        const char* what;
        const wchar_t* model;
        int click;  // 0: none
        int item;
        bool visible;
        bool enabled;
    } cases[] = {
        // The printer's darkness in use: the level's label and value are disabled.
        {"level label with printer darkness", kDefaultModel, 0, IDC_OPTIONS_DARKNESS_LABEL, true,
         false},
        {"level value with printer darkness", kDefaultModel, 0, IDC_OPTIONS_DARKNESS_VALUE, true,
         false},
        {"level label with own darkness", kDefaultModel, IDC_OPTIONS_USE_PRINTER_DARKNESS,
         IDC_OPTIONS_DARKNESS_LABEL, true, true},
        {"level value with own darkness", kDefaultModel, IDC_OPTIONS_USE_PRINTER_DARKNESS,
         IDC_OPTIONS_DARKNESS_VALUE, true, true},
        // The printer's speeds in use: every speed list is disabled, and its label with it.
        {"print speed label with printer speeds", kDefaultModel, 0, IDC_OPTIONS_SPEED_PRINT_LABEL,
         true, false},
        {"slew speed label with printer speeds", kIndustrialModel, 0, IDC_OPTIONS_SPEED_SLEW_LABEL,
         true, false},
        {"backfeed speed label with printer speeds", kIndustrialModel, 0,
         IDC_OPTIONS_SPEED_BACKFEED_LABEL, true, false},
        {"print speed label with own speeds", kDefaultModel, IDC_OPTIONS_USE_PRINTER_SPEEDS,
         IDC_OPTIONS_SPEED_PRINT_LABEL, true, true},
        // A list the model lacks is hidden, and its label with it.
        {"slew speed list on a model without slew speeds", kDefaultModel,
         IDC_OPTIONS_USE_PRINTER_SPEEDS, IDC_OPTIONS_SPEED_SLEW, false, false},
        {"slew speed label on a model without slew speeds", kDefaultModel,
         IDC_OPTIONS_USE_PRINTER_SPEEDS, IDC_OPTIONS_SPEED_SLEW_LABEL, false, false},
        {"backfeed speed list on a model without backfeed speeds", kKioskModel, 0,
         IDC_OPTIONS_SPEED_BACKFEED, false, false},
        {"backfeed speed label on a model without backfeed speeds", kKioskModel, 0,
         IDC_OPTIONS_SPEED_BACKFEED_LABEL, false, false},
        {"slew speed label on the CPL-ZPL page without slew speeds", kPlainCplzModel,
         IDC_OPTIONS_USE_PRINTER_SPEEDS, IDC_OPTIONS_SPEED_SLEW_LABEL, false, false},
        {"slew speed label on a model with slew speeds", kIndustrialModel,
         IDC_OPTIONS_USE_PRINTER_SPEEDS, IDC_OPTIONS_SPEED_SLEW_LABEL, true, true},
        {"backfeed speed label on a model with backfeed speeds", kIndustrialModel,
         IDC_OPTIONS_USE_PRINTER_SPEEDS, IDC_OPTIONS_SPEED_BACKFEED_LABEL, true, true},
        {"double heat on a model with it", kDoubleHeatModel, IDC_OPTIONS_USE_PRINTER_DARKNESS,
         IDC_OPTIONS_DOUBLE_HEAT, true, true},
        {"double heat on a model without it", kPlainCplzModel, 0, IDC_OPTIONS_DOUBLE_HEAT, false,
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Printer p(k.model);
        std::unique_ptr<pagetest::UiThread> ui = p.PropertiesSheet();
        HWND sheet = ui->WaitSheet();
        ASSERT_TRUE(sheet);
        HWND page = OptionsPageOf(sheet);
        // The defaults use the printer's own darkness and speeds, so a single click on either box
        // switches to the page's own values. Rows with 0 look at the page as it opens.
        if (k.click)
            pagetest::Click(page, k.click);
        EXPECT_EQ(k.visible, pagetest::Visible(page, k.item));
        // A hidden item's enabled state is not compared, so the false in the last column of the
        // hidden rows is only a filler.
        if (k.visible) {
            EXPECT_EQ(k.enabled, pagetest::Enabled(page, k.item));
        }
        pagetest::SheetCancel(sheet);
        ASSERT_TRUE(ui->Wait());
    }
}

TEST(OptionsPages, ConfigurePrinterOkSendsTheStoredConfigurationJob) {
    const struct {
        const char* what;
        // The rows pin down the letter for each index: 0 sends F, 1 sends N, 2 sends L and 3 sends
        // C. Power-up 2 with head-close 0 therefore gives ^MFL,F, the power-up letter first.
        int powerUp;  // the option selected (the list holds 0 to 3 in order)
        int headClose;
        bool defaults;      // the defaults button after the selections
        char formatPrefix;  // stored before the dialog opens; 0: none
        bool restricted;
        bool ok;
        // One string for each connection, holding the whole job. An empty list means that the
        // printer must not be contacted at all, not that it gets an empty job.
        std::vector<std::string> sent;
    } cases[] = {
        {"both options 1", 1, 1, false, 0, false, true, {"^XA\r\n^JUR^MFN,N^JUS\r\n^XZ\r\n"}},
        {"power-up 2, head-close 0",
         2,
         0,
         false,
         0,
         false,
         true,
         {"^XA\r\n^JUR^MFL,F^JUS\r\n^XZ\r\n"}},
        {"calibrate at both", 3, 3, false, 0, false, true, {"^XA\r\n^JUR^MFC,C^JUS\r\n^XZ\r\n"}},
        {"defaults after other choices",
         2,
         3,
         true,
         0,
         false,
         true,
         {"^XA\r\n^JUR^MFN,N^JUS\r\n^XZ\r\n"}},
        {"a stored format prefix",
         1,
         1,
         false,
         '@',
         false,
         true,
         {"@XA\r\n@JUR@MFN,N@JUS\r\n@XZ\r\n"}},
        {"a restricted page", 2, 0, false, 0, true, true, {}},
        {"cancel", 2, 0, false, 0, false, false, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Printer p(kDefaultModel, k.restricted);
        // Written after the controls were loaded and before the snapshot. The job must still pick
        // it up, with '@' in place of '^' in front of every command, the opening XA and closing XZ
        // included.
        if (k.formatPrefix)
            p.Settings().SetFormatPrefix(static_cast<uint8_t>(k.formatPrefix));
        const pagetest::Snapshot before = p.Snapshot();
        const size_t connections = fakeprinter::Connections(kReplySet).size();
        std::unique_ptr<pagetest::UiThread> ui = p.Action(PA_CONFIGURE);
        HWND dialog = ui->WaitDialog(L"DLG_CONFIGURE");
        ASSERT_TRUE(dialog);
        pagetest::Select(dialog, IDC_CONFIGURE_POWER_UP, k.powerUp);
        pagetest::Select(dialog, IDC_CONFIGURE_HEAD_CLOSE, k.headClose);
        if (k.defaults)
            pagetest::Click(dialog, IDC_CONFIGURE_DEFAULTS);
        if (k.ok) {
            EXPECT_TRUE(pagetest::OkCloses(dialog));
        } else {
            pagetest::Cancel(dialog);
        }
        ASSERT_TRUE(ui->Wait());
        EXPECT_EQ("", ui->Error());
        EXPECT_EQ(k.sent, SentSince(connections));
        // A restricted or cancelled dialog must leave both the record and the stored values as
        // they were. For the rows that send a job, only the job is checked.
        if (k.restricted || !k.ok) {
            EXPECT_EQ("", pagetest::Differences(before, p.Snapshot()));
        }
    }
}

TEST(OptionsPages, ConfigurePrinterCancelLeavesNoChoiceForTheNextJob) {
    Printer p(kDefaultModel);
    // Both passes share one Printer, and the cancelled one must come first. If its power-up choice
    // of 3 survived, the untouched OK that follows would send C in the first place of ^MF instead
    // of the default N.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "untouched ok" : "cancel after choices");
        const size_t connections = fakeprinter::Connections(kReplySet).size();
        std::unique_ptr<pagetest::UiThread> ui = p.Action(PA_CONFIGURE);
        HWND dialog = ui->WaitDialog(L"DLG_CONFIGURE");
        ASSERT_TRUE(dialog);
        if (ok) {
            EXPECT_TRUE(pagetest::OkCloses(dialog));
        } else {
            pagetest::Select(dialog, IDC_CONFIGURE_POWER_UP, 3);
            pagetest::Select(dialog, IDC_CONFIGURE_HEAD_CLOSE, 2);
            pagetest::Cancel(dialog);
        }
        ASSERT_TRUE(ui->Wait());
        EXPECT_EQ(ok ? std::vector<std::string>{"^XA\r\n^JUR^MFN,N^JUS\r\n^XZ\r\n"}
                     : std::vector<std::string>{},
                  SentSince(connections));
    }
}

TEST(OptionsPages, PrinterOptionsOkStoresEveryChoiceAndTheNextJobUsesTheNewPrefix) {
    Printer p(kDefaultModel);
    ZplSettings settings = p.Settings();
    // The current states are read instead of assumed, since each click below only inverts its box.
    // The checks after OK then hold whatever the model's defaults are.
    const bool reprint = settings.ReprintAfterError();
    const bool sevenBit = settings.Require7BitData();
    const bool missingLabel = settings.DetectMissingLabel();
    std::unique_ptr<pagetest::UiThread> ui = p.Action(PA_PRINTER_OPTIONS);
    HWND dialog = ui->WaitDialog(L"DLG_PRINTEROPTIONS");
    ASSERT_TRUE(dialog);
    pagetest::Click(dialog, IDC_PRINTEROPTIONS_REPRINT);
    pagetest::Click(dialog, IDC_PRINTEROPTIONS_7BIT);
    pagetest::Click(dialog, IDC_PRINTEROPTIONS_MISSING_LABEL);
    // Index and stored value differ here: the first entry of the firmware list must be stored as
    // version 8.
    pagetest::Select(dialog, IDC_PRINTEROPTIONS_FIRMWARE, 0);
    pagetest::Select(dialog, IDC_PRINTEROPTIONS_FORMAT_PREFIX, PrefixIndex('@'));
    // '^' is the default format prefix, and it is free for control only because the same OK moves
    // format to '@'. The three new choices have to be checked against one another, not against the
    // stored ones.
    pagetest::Select(dialog, IDC_PRINTEROPTIONS_CONTROL_PREFIX, PrefixIndex('^'));
    pagetest::Select(dialog, IDC_PRINTEROPTIONS_HEX_PREFIX, PrefixIndex('#'));
    // The interval can be edited only in a suitable clock mode; while the clock is set at start
    // its field is disabled. The mode is therefore selected before the interval is typed.
    pagetest::Select(dialog, IDC_PRINTEROPTIONS_CLOCK_MODE, 2);
    EXPECT_TRUE(pagetest::Enabled(dialog, IDC_PRINTEROPTIONS_INTERVAL));
    pagetest::Type(dialog, IDC_PRINTEROPTIONS_INTERVAL, L"15");
    // Counted before OK and used twice: the first check shows that the options dialog sends
    // nothing, and the last one that the two dialogs together made exactly one connection.
    const size_t connections = fakeprinter::Connections(kReplySet).size();
    EXPECT_TRUE(pagetest::OkCloses(dialog));
    ASSERT_TRUE(ui->Wait());
    EXPECT_THAT(SentSince(connections), IsEmpty());
    EXPECT_EQ(!reprint, settings.ReprintAfterError());
    EXPECT_EQ(!sevenBit, settings.Require7BitData());
    EXPECT_EQ(!missingLabel, settings.DetectMissingLabel());
    EXPECT_EQ(8, settings.FirmwareVersion(0));
    EXPECT_EQ('@', settings.FormatPrefix());
    EXPECT_EQ('^', settings.ControlPrefix());
    EXPECT_EQ('#', settings.FieldHexPrefix());
    EXPECT_EQ(2u, settings.TimeMode());
    EXPECT_EQ(15u, settings.UpdateTimeInterval());
    // Storing the prefixes is not enough: the command stream that is already open must take them
    // over too, or the next job would still be written with the old ones.
    EXPECT_EQ('@', p.t.ui->GetCommandStream().GetFormatPrefix());
    EXPECT_EQ('^', p.t.ui->GetCommandStream().GetControlPrefix());

    std::unique_ptr<pagetest::UiThread> next = p.Action(PA_CONFIGURE);
    HWND configure = next->WaitDialog(L"DLG_CONFIGURE");
    ASSERT_TRUE(configure);
    EXPECT_TRUE(pagetest::OkCloses(configure));
    ASSERT_TRUE(next->Wait());
    EXPECT_THAT(SentSince(connections), ElementsAre("@XA\r\n@JUR@MFN,N@JUS\r\n@XZ\r\n"));
}

TEST(OptionsPages, PrinterOptionsRefusesPrefixesTheStreamCouldNotTellApart) {
    // Jobs end their lines with a carriage return and a line feed, so neither byte can also
    // introduce a command. In the last row each prefix equals the other's default, yet the three
    // differ among themselves, so it must be accepted.
    const struct {
        const char* what;
        unsigned char format, control, hex;
        bool stored;
    } cases[] = {
        {"format equal to control", '~', '~', '\\', false},
        {"hex equal to format", '^', '~', '^', false},
        {"carriage return", '\r', '~', '\\', false},
        {"line feed", '^', '\n', '\\', false},
        {"format and control swapped", '~', '^', '\\', true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Printer p(kDefaultModel);
        const pagetest::Snapshot before = p.Snapshot();
        std::unique_ptr<pagetest::UiThread> ui = p.Action(PA_PRINTER_OPTIONS);
        pagetest::Script script(*ui, p.t.ui->GetLocale());
        // The answer is set up before OK is pressed, because the message box would open while that
        // press is being handled. It is scripted for the accepted row as well, where the empty
        // list of seen boxes proves that none appeared.
        script.Box(IDS_PREFIXES_REFUSED, IDOK);
        HWND dialog = ui->WaitDialog(L"DLG_PRINTEROPTIONS");
        ASSERT_TRUE(dialog);
        pagetest::Select(dialog, IDC_PRINTEROPTIONS_FORMAT_PREFIX, PrefixIndex(k.format));
        pagetest::Select(dialog, IDC_PRINTEROPTIONS_CONTROL_PREFIX, PrefixIndex(k.control));
        pagetest::Select(dialog, IDC_PRINTEROPTIONS_HEX_PREFIX, PrefixIndex(k.hex));
        EXPECT_EQ(k.stored, pagetest::OkCloses(dialog));
        ASSERT_TRUE(ui->Wait());
        ZplSettings settings = p.Settings();
        if (k.stored) {
            EXPECT_EQ(k.format, settings.FormatPrefix());
            EXPECT_EQ(k.control, settings.ControlPrefix());
            EXPECT_THAT(script.Seen(), IsEmpty());
        } else {
            EXPECT_EQ("", pagetest::Differences(before, p.Snapshot()));
            EXPECT_THAT(script.Seen(), ElementsAre("box " + std::to_string(IDS_PREFIXES_REFUSED)));
        }
        EXPECT_THAT(script.Failures(), IsEmpty());
    }
}

TEST(OptionsPages, TheDefaultPrefixButtonShowsTheDefaultsAndStoresNothingBeforeOk) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        Printer p(kDefaultModel);
        p.Settings().SetFormatPrefix('@');
        p.Settings().SetControlPrefix('%');
        p.Settings().SetFieldHexPrefix('#');
        // The three prefixes above went straight into the settings, past the controls that were
        // loaded when the Printer was built. Loading again brings '@', '%' and '#' into the lists,
        // which the first selection check relies on.
        p.t.ui->GetPropertyControlFactory().InitializeControls();
        const pagetest::Snapshot before = p.Snapshot();
        std::unique_ptr<pagetest::UiThread> ui = p.Action(PA_PRINTER_OPTIONS);
        HWND dialog = ui->WaitDialog(L"DLG_PRINTEROPTIONS");
        ASSERT_TRUE(dialog);
        EXPECT_EQ(PrefixIndex('@'), pagetest::Selection(dialog, IDC_PRINTEROPTIONS_FORMAT_PREFIX));
        pagetest::Click(dialog, IDC_PRINTEROPTIONS_DEFAULT_PREFIXES);
        EXPECT_EQ(PrefixIndex('^'), pagetest::Selection(dialog, IDC_PRINTEROPTIONS_FORMAT_PREFIX));
        EXPECT_EQ(PrefixIndex('~'), pagetest::Selection(dialog, IDC_PRINTEROPTIONS_CONTROL_PREFIX));
        EXPECT_EQ(PrefixIndex('\\'), pagetest::Selection(dialog, IDC_PRINTEROPTIONS_HEX_PREFIX));
        // The lists already show the defaults at this point, but the stored values must still be
        // the three set above. Only OK may write them.
        EXPECT_EQ(before.Values, p.Snapshot().Values) << "stored before OK";
        if (ok) {
            EXPECT_TRUE(pagetest::OkCloses(dialog));
        } else {
            pagetest::Cancel(dialog);
        }
        ASSERT_TRUE(ui->Wait());
        ZplSettings settings = p.Settings();
        if (ok) {
            EXPECT_EQ('^', settings.FormatPrefix());
            EXPECT_EQ('~', settings.ControlPrefix());
            EXPECT_EQ('\\', settings.FieldHexPrefix());
        } else {
            EXPECT_EQ("", pagetest::Differences(before, p.Snapshot()));
            // Nothing of the cancelled choice is left for a later commit.
            p.t.ui->GetPropertyControlFactory().CommitControls(PrintPropertyControl::kCommitApply);
            // Had the cancelled '^' stayed behind in its control, the commit just made would have
            // written it over the stored '@'.
            EXPECT_EQ('@', settings.FormatPrefix());
        }
    }
}

TEST(OptionsPages, PrinterOptionsItemsFollowTheModelAndTheRestriction) {
    // The rows separate two ways of withholding an item: missing-label detection is hidden on a
    // model without it, while the firmware label on CPL-ZPL and the items of a restricted page
    // stay visible but disabled.
    const struct {
        const char* what;
        const wchar_t* model;
        bool restricted;
        int item;
        bool visible;
        bool enabled;
    } cases[] = {
        {"missing label on a model with it", kDefaultModel, false, IDC_PRINTEROPTIONS_MISSING_LABEL,
         true, true},
        {"missing label on a model without it", kKioskModel, false,
         IDC_PRINTEROPTIONS_MISSING_LABEL, false, false},
        {"firmware on native ZPL", kDefaultModel, false, IDC_PRINTEROPTIONS_FIRMWARE, true, true},
        {"firmware label on CPL-ZPL", kPlainCplzModel, false, IDC_PRINTEROPTIONS_FIRMWARE_LABEL,
         true, false},
        {"interval while the clock is set at start", kDefaultModel, false,
         IDC_PRINTEROPTIONS_INTERVAL, true, false},
        {"clock mode", kDefaultModel, false, IDC_PRINTEROPTIONS_CLOCK_MODE, true, true},
        {"a prefix list of a restricted page", kDefaultModel, true,
         IDC_PRINTEROPTIONS_FORMAT_PREFIX, true, false},
        {"the default-prefix button of a restricted page", kDefaultModel, true,
         IDC_PRINTEROPTIONS_DEFAULT_PREFIXES, true, false},
        {"OK of a restricted page", kDefaultModel, true, IDOK, true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Printer p(k.model, k.restricted);
        const pagetest::Snapshot before = p.Snapshot();
        std::unique_ptr<pagetest::UiThread> ui = p.Action(PA_PRINTER_OPTIONS);
        HWND dialog = ui->WaitDialog(L"DLG_PRINTEROPTIONS");
        ASSERT_TRUE(dialog);
        EXPECT_EQ(k.visible, pagetest::Visible(dialog, k.item));
        if (k.visible) {
            EXPECT_EQ(k.enabled, pagetest::Enabled(dialog, k.item));
        }
        // OK must close a restricted dialog as well, although it may not store anything; the
        // snapshots compared below check that second half.
        EXPECT_TRUE(pagetest::OkCloses(dialog));
        ASSERT_TRUE(ui->Wait());
        if (k.restricted) {
            EXPECT_EQ("", pagetest::Differences(before, p.Snapshot()));
        }
    }
}

TEST(OptionsPages, ThePrefixListsShowANinePointFixedFontThatGoesWithTheDialog) {
    Printer p(kDefaultModel);
    std::unique_ptr<pagetest::UiThread> ui = p.Action(PA_PRINTER_OPTIONS);
    HWND dialog = ui->WaitDialog(L"DLG_PRINTEROPTIONS");
    ASSERT_TRUE(dialog);
    HDC dc = GetDC(dialog);
    // The font height depends on the screen's resolution, so the expected value is worked out from
    // the dialog's own device context instead of being fixed.
    const int pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(dialog, dc);
    HFONT font = reinterpret_cast<HFONT>(
        SendDlgItemMessageW(dialog, IDC_PRINTEROPTIONS_FORMAT_PREFIX, WM_GETFONT, 0, 0));
    // The three prefix lists must share one font handle, and the firmware list must not have it,
    // which shows that the font was set on those lists and not on the whole dialog.
    for (int id : {IDC_PRINTEROPTIONS_CONTROL_PREFIX, IDC_PRINTEROPTIONS_HEX_PREFIX})
        EXPECT_EQ(font, reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, id, WM_GETFONT, 0, 0)));
    EXPECT_NE(font, reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, IDC_PRINTEROPTIONS_FIRMWARE,
                                                                WM_GETFONT, 0, 0)));
    LOGFONTW shown = {};
    ASSERT_EQ(static_cast<int>(sizeof shown), GetObjectW(font, sizeof shown, &shown));
    EXPECT_EQ(std::wstring(L"Lucida Console"), shown.lfFaceName);
    // Nine points at 96 pixels per inch are 9 * 96 / 72 = 12 pixels, so lfHeight is -12. The minus
    // sign asks for that character height instead of a cell height.
    EXPECT_EQ(-MulDiv(9, pixelsPerInch, 72), shown.lfHeight);
    EXPECT_EQ(FW_NORMAL, shown.lfWeight);
    EXPECT_EQ(FIXED_PITCH | FF_MODERN, shown.lfPitchAndFamily);
    pagetest::Cancel(dialog);
    ASSERT_TRUE(ui->Wait());
    // GetObjectW returns 0 for a handle that is no longer valid. It is asked only after the UI
    // thread has ended, when the dialog and all its cleanup are done.
    EXPECT_EQ(0, GetObjectW(font, sizeof shown, &shown)) << "the font outlived its dialog";
}

TEST(OptionsPages, APageClosedWithOkUntouchedLeavesTheDefaultRecordByteIdentical) {
    const struct {
        const char* what;
        const wchar_t* model;
        uint32_t action;  // 0: the options page in the printer-properties sheet
        const wchar_t* templateName;
        // Only the configure dialog contacts the printer when nothing was touched, since its OK
        // sends the job even with the default choices.
        size_t jobs;  // what reaches the printer
    } cases[] = {
        {"options page", kDefaultModel, 0, nullptr, 0},
        {"options page with double heat", kDoubleHeatModel, 0, nullptr, 0},
        {"printer options", kDefaultModel, PA_PRINTER_OPTIONS, L"DLG_PRINTEROPTIONS", 0},
        {"configure printer", kDefaultModel, PA_CONFIGURE, L"DLG_CONFIGURE", 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Printer p(k.model);
        const std::string before = p.Snapshot().Record;
        const size_t connections = fakeprinter::Connections(kReplySet).size();
        std::unique_ptr<pagetest::UiThread> ui =
            k.action ? p.Action(k.action) : p.PropertiesSheet();
        if (k.action) {
            HWND dialog = ui->WaitDialog(k.templateName);
            ASSERT_TRUE(dialog);
            EXPECT_TRUE(pagetest::OkCloses(dialog));
        } else {
            HWND sheet = ui->WaitSheet();
            ASSERT_TRUE(sheet);
            EXPECT_TRUE(pagetest::SheetOkCloses(*ui, sheet));
        }
        ASSERT_TRUE(ui->Wait());
        // Both snapshots get an empty set of values, so only the bytes of the record are compared.
        // What OK writes to the settings is left out on purpose.
        EXPECT_EQ("", pagetest::Differences(pagetest::Snapshot{before, {}},
                                            pagetest::Snapshot{p.Snapshot().Record, {}}));
        EXPECT_EQ(k.jobs, SentSince(connections).size());
    }
}

TEST(OptionsPages, SheetCancelAfterStockAndOptionsChangesLeavesRecordAndSettingsByteIdentical) {
    Printer p(kIndustrialModel);
    const pagetest::Snapshot before = p.Snapshot();
    std::unique_ptr<pagetest::UiThread> ui = p.PropertiesSheet();
    HWND sheet = ui->WaitSheet();
    ASSERT_TRUE(sheet);
    // The stock page is fetched and changed before the tab switch, so its edits are still pending
    // when the options page opens. Cancel then has to drop the changes of a page that is no longer
    // in front.
    HWND stock = pagetest::SheetCurrentPage(sheet);
    ASSERT_EQ(OString(L"PAGE_STOCK"), pagetest::TemplateOf(stock));
    pagetest::Select(stock, IDC_STOCK_FEED_MODE, 1);
    pagetest::Click(stock, IDC_STOCK_SET_TOP);
    HWND page = OptionsPageOf(sheet);
    ASSERT_EQ(OString(L"PAGE_OPTIONS"), pagetest::TemplateOf(page));
    UseOwnDarkness(page);
    pagetest::Click(page, IDC_OPTIONS_DARKNESS_ABSOLUTE);
    pagetest::Key(page, IDC_OPTIONS_DARKNESS_LEVEL, VK_RIGHT);
    // The speed lists are disabled while the printer's speeds are in use, so this click has to
    // come before the selections. The industrial model is used because it has the slew and
    // backfeed lists too.
    pagetest::Click(page, IDC_OPTIONS_USE_PRINTER_SPEEDS);
    pagetest::Select(page, IDC_OPTIONS_SPEED_PRINT, 0);
    pagetest::Select(page, IDC_OPTIONS_SPEED_SLEW, 1);
    pagetest::Select(page, IDC_OPTIONS_SPEED_BACKFEED, 2);
    pagetest::Select(page, IDC_OPTIONS_GRAPHICS_ENCODING, 1);
    pagetest::SheetCancel(sheet);
    ASSERT_TRUE(ui->Wait());
    // Covers the record and the stored values together, so a change from either page that was
    // written early, on leaving the page or on a click, would show up here.
    EXPECT_EQ("", pagetest::Differences(before, p.Snapshot()));
}
