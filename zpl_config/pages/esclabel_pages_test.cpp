// The ESC/Label stock, options, advanced options and printer options pages on real windows
// under Xvfb, on the shipped CW-C4xxx and CW-C6xxx entries and an inline ESC/Label model,
// beside the fake printer's listeners on loopback.
#include "ColorPageIds.h"
#include "EscLabelPageIds.h"
#include "extui_test_support.h"

#include "FrameworkStrings.h"
#include "PageSheet.h"
#include "PrinterActions.h"
#include "ZplSettings.h"
#include "extconfig.h"
#include "extmodel.h"
#include "fake_printer_log.h"
#include "page_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

const wchar_t kCW4[] = L"Epson CW-C4000";
const wchar_t kCW6[] = L"Epson CW-C6000";
const wchar_t kOther[] = L"ESC 7500";
// An ESC/Label model outside CW: full peel-off, LED notification and colour reduction.
const char kOtherModels[] = R"({"ESC 7500": {"Model": {}, "Features": {
  "~Language.ESCLabel": true, "~Mode.fullPeelOff": true, "~LED.Notification": true,
  "~Color.Reduction.Min": 1, "~Color.Reduction.Max": 9}}})";

std::shared_ptr<const ModelDatabase> DatabaseOf(const wchar_t* model) {
    static std::shared_ptr<const ModelDatabase> other = uitest::Inline(kOtherModels);
    return OString(model) == kOther ? other : nullptr;
}

std::string Name(const wchar_t* model) {
    std::string name = OString(model).ToUtf8();
    for (char& c : name)
        if (c == ' ' || c == '-')
            c = '_';
    return name;
}

// A UI object of the model on a reply set's listener, its controls registered, attached and
// initialised over the reset record as setUp and validation left it.
struct EscUi {
    explicit EscUi(const wchar_t* model, const char* replySet = "esclabel",
                   const std::function<void(extconfig&)>& setUp = nullptr)
        : t(model, nullptr, OString(fakeprinter::Port(replySet)), DatabaseOf(model)) {
        t.ui->RegisterPropertyControls(extui::kRegisterResetRecord);
        if (setUp)
            setUp(Record());
        // As the pages leave it: every page validates its record first.
        ValidateDriverConfig(t.ui->GetConfig(), t.ui->GetModel());
        t.ui->GetPropertyControlFactory().AttachControls();
        t.ui->GetPropertyControlFactory().InitializeControls();
    }
    extconfig& Record() const { return *static_cast<extconfig*>(t.ui->GetConfig()); }
    pagetest::Snapshot Snapshot() const {
        return pagetest::TakeSnapshot(t.ui->GetConfig(), GetDriverConfigSize(), t.printer.Name());
    }
    uitest::TestUi t;
};

// The fresh connections of a reply set since before.
std::vector<std::string> Since(const char* replySet, size_t before) {
    const std::vector<std::string> all = fakeprinter::Connections(replySet);
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(before, all.size())),
                                    all.end());
}

// An item's rectangle in its dialog's client coordinates.
RECT ItemRect(HWND dialog, int id) {
    RECT rect{};
    HWND item = GetDlgItem(dialog, id);
    GetWindowRect(item, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}
int Top(HWND dialog, int id) {
    return ItemRect(dialog, id).top;
}
int Left(HWND dialog, int id) {
    return ItemRect(dialog, id).left;
}

// The position of the first list entry carrying data, -1 for none.
int IndexOfData(HWND dialog, int id, LPARAM data) {
    const int count = pagetest::ItemCount(dialog, id);
    for (int i = 0; i < count; ++i)
        if (SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, i, 0) == data)
            return i;
    return -1;
}
LPARAM SelectedData(HWND dialog, int id) {
    const int index = pagetest::Selection(dialog, id);
    return index < 0 ? -1 : SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, index, 0);
}

int32_t Packed(const char* code) {
    int32_t packed = 0;
    for (const char* c = code; *c; ++c)
        packed = (packed << 8) | static_cast<unsigned char>(*c);
    return packed;
}

// The printer-properties sheet of a UI object on a UI thread of its own.
struct PropertiesSheet {
    explicit PropertiesSheet(EscUi& e)
        : thread([&e] {
              return PageSheet::ShowPrinterProperties(*e.t.ui, nullptr,
                                                      extui::kAddPagesDriverPages);
          }),
          script(thread, e.t.ui->GetLocale()) {}
    HWND Open() {
        sheet = thread.WaitSheet();
        return sheet ? pagetest::SheetCurrentPage(sheet) : nullptr;
    }
    HWND Tab(int index) {
        pagetest::SheetTab(sheet, index);
        return pagetest::SheetCurrentPage(sheet);
    }
    // OK or Cancel, and whether the sheet ended. After a nested dialog, wine's sheet sees
    // that it ended only with the next posted message.
    bool Ok() { return End(&pagetest::SheetOk); }
    bool Cancel() { return End(&pagetest::SheetCancel); }
    bool End(void (*press)(HWND)) {
        press(sheet);
        PostMessageW(sheet, WM_NULL, 0, 0);
        return thread.Wait();
    }
    pagetest::UiThread thread;
    pagetest::Script script;
    HWND sheet = nullptr;
};

std::string BoxSeen(uint32_t id) {
    return "box " + std::to_string(id);
}

}  // namespace

// --- every page on every model -----------------------------------------------------------------

TEST(EscLabelPages, EveryPageOpensInTheSheetWithTheLayoutOfItsModel) {
    for (const wchar_t* model : {kCW4, kCW6, kOther}) {
        SCOPED_TRACE(Name(model));
        const bool cw = model != kOther;
        const bool cw4 = model == kCW4;
        EscUi e(model);
        PropertiesSheet s(e);
        // The advanced dialog is looked at while it is open, and closed with Cancel.
        std::string advancedShot = "not opened";
        bool advancedLayout = false;
        s.script.Dialog(L"DLG_EPSON_ADVANCED_OPTIONS", [&](HWND dialog) {
            advancedShot = pagetest::Shot(dialog, "esclabel_advanced_" + Name(model));
            const int labelToList =
                Top(dialog, IDC_ESC_HEAD_MAINTENANCE) - Top(dialog, IDC_ESC_HEAD_MAINTENANCE_LABEL);
            const int labelToNote = Top(dialog, IDC_ESC_HEAD_MAINTENANCE_NOTE) -
                                    Top(dialog, IDC_ESC_HEAD_MAINTENANCE_LABEL);
            if (cw)
                advancedLayout = pagetest::Visible(dialog, IDC_ESC_SUCTION) &&
                                 !pagetest::Visible(dialog, IDC_ESC_HEAD_MAINTENANCE) &&
                                 labelToList == 0 && labelToNote > 0;
            else
                advancedLayout = !pagetest::Visible(dialog, IDC_ESC_SUCTION) &&
                                 !pagetest::Visible(dialog, IDC_ESC_PRINT_DIRECTION_LABEL) &&
                                 pagetest::Visible(dialog, IDC_ESC_HEAD_MAINTENANCE) &&
                                 Top(dialog, IDC_ESC_HEAD_MAINTENANCE_LABEL) ==
                                     Top(dialog, IDC_ESC_PRINT_DIRECTION_LABEL) &&
                                 labelToList == 0 &&
                                 labelToNote == Top(dialog, IDC_ESC_SUCTION_MODE_LABEL) -
                                                    Top(dialog, IDC_ESC_PRINT_DIRECTION_LABEL);
            return IDCANCEL;
        });
        HWND stock = s.Open();
        ASSERT_TRUE(stock);
        EXPECT_EQ(cw ? L"PAGE_STOCK_EPSON_CWC6XXX" : L"PAGE_STOCK_EPSON_7500",
                  pagetest::TemplateOf(stock).str());
        EXPECT_EQ("", pagetest::Shot(s.sheet, "esclabel_stock_" + Name(model)));
        EXPECT_EQ(cw, pagetest::Visible(stock, IDC_ESC_PAUSE_AFTER_CUT)) << "full peel-off";
        if (cw) {
            EXPECT_EQ(!cw4, pagetest::Visible(stock, IDC_ESC_SET_REST_POSITION));
            EXPECT_EQ(!cw4, pagetest::Visible(stock, IDC_ESC_REST_POSITION));
            EXPECT_EQ(!cw4, pagetest::Visible(stock, IDC_ESC_REST_POSITION_UNIT));
            EXPECT_EQ(cw4,
                      Top(stock, IDC_ESC_PRINT_QUALITY) == Top(stock, IDC_ESC_SET_REST_POSITION));
            EXPECT_EQ(cw4, Top(stock, IDC_ESC_PRINT_QUALITY_LABEL) ==
                               Top(stock, IDC_ESC_SET_REST_POSITION));
            EXPECT_EQ(cw4, Top(stock, IDC_ESC_PRINT_QUALITY_NOTE) ==
                               Top(stock, IDC_ESC_REST_POSITION_UNIT));
            EXPECT_EQ(Left(stock, IDC_ESC_MEDIA_TYPE), Left(stock, IDC_ESC_PRINT_QUALITY));
            EXPECT_EQ(Left(stock, IDC_ESC_REST_POSITION_UNIT),
                      Left(stock, IDC_ESC_PRINT_QUALITY_NOTE));
            EXPECT_EQ(L"Gloss", pagetest::Text(stock, IDC_ESC_INK_MODEL).str());
        } else {
            EXPECT_TRUE(pagetest::Visible(stock, IDC_ESC_BORDERLESS));
            EXPECT_TRUE(pagetest::Visible(stock, IDC_ESC_PAPER_FEED));
        }

        HWND options = s.Tab(1);
        ASSERT_TRUE(options);
        EXPECT_EQ(L"PAGE_OPTIONS_EPSON_ESC", pagetest::TemplateOf(options).str());
        EXPECT_EQ("", pagetest::Shot(s.sheet, "esclabel_options_" + Name(model)));
        for (int id : {IDC_ESC_SPEED_LABEL, IDC_ESC_USE_SPEED, IDC_ESC_SPEED_UNIT, IDC_ESC_SPEED})
            EXPECT_EQ(!cw, pagetest::Visible(options, id)) << id;
        for (int id : {IDC_ESC_USE_DEFAULT_CMY, IDC_ESC_SPOT_TABLE, IDC_ESC_SPOT_COLORS,
                       IDC_ESC_SPOT_TABLE_LABEL})
            EXPECT_EQ(cw, pagetest::Visible(options, id)) << id;
        EXPECT_EQ(cw, Top(options, IDC_ESC_ADVANCED) == Top(options, IDC_ESC_SPEED_LABEL));
        pagetest::Click(options, IDC_ESC_ADVANCED);
        EXPECT_EQ("", advancedShot);
        EXPECT_TRUE(advancedLayout);

        ASSERT_TRUE(s.Cancel());
        EXPECT_EQ("", s.thread.Error());
        EXPECT_THAT(s.script.Seen(), ElementsAre("dialog DLG_EPSON_ADVANCED_OPTIONS"));
        EXPECT_THAT(s.script.Failures(), IsEmpty());
    }
}

// --- stock --------------------------------------------------------------------------------------

TEST(EscLabelStock, ACoatingOutsideTheQualityClassWarnsAndCancelKeepsTheStoredOne) {
    const struct {
        const char* what;
        int answer;
    } cases[] = {{"cancel", IDCANCEL}, {"ok", IDOK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Colour mode 3 with a coating and quality that match it.
        EscUi e(kCW4, "esclabel", [](extconfig& record) {
            record.MediaCoatingCode = Packed("P1");
            record.PrintQuality = 1;
            record.ColorCorrectionMode = 3;
        });
        const pagetest::Snapshot before = e.Snapshot();
        PropertiesSheet s(e);
        s.script.Box(IDS_ESC_COATING_NOT_IN_MODE, c.answer);
        HWND stock = s.Open();
        ASSERT_TRUE(stock);
        const int stored = pagetest::Selection(stock, IDC_ESC_COATING);
        const int quality = pagetest::Selection(stock, IDC_ESC_PRINT_QUALITY);
        const int glossy = IndexOfData(stock, IDC_ESC_COATING, Packed("G1"));
        ASSERT_GE(glossy, 0);
        pagetest::Select(stock, IDC_ESC_COATING, glossy);
        EXPECT_THAT(s.script.Seen(), ElementsAre(BoxSeen(IDS_ESC_COATING_NOT_IN_MODE)));
        if (c.answer == IDCANCEL) {
            EXPECT_EQ(stored, pagetest::Selection(stock, IDC_ESC_COATING));
            EXPECT_EQ(quality, pagetest::Selection(stock, IDC_ESC_PRINT_QUALITY));
        }
        EXPECT_TRUE(s.Ok());
        const pagetest::Snapshot after = e.Snapshot();
        if (c.answer == IDCANCEL)
            EXPECT_EQ("", pagetest::Differences(before, after));
        else
            EXPECT_EQ(Packed("G1"), e.Record().MediaCoatingCode);
        EXPECT_THAT(s.script.Failures(), IsEmpty());
    }
}

TEST(EscLabelStock, TheWristbandCoatingSelectsTheWristbandMediaTypeOnCW4xxxUnlessMarkIsChosen) {
    const struct {
        const char* what;
        const wchar_t* model;
        int16_t mediaType;
        bool forced;
    } cases[] = {
        {"CW-C4xxx, die cut", kCW4, extconfig::kMediaGap, true},
        {"CW-C4xxx, continuous", kCW4, extconfig::kMediaMark, false},
        {"CW-C6xxx, die cut", kCW6, extconfig::kMediaGap, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EscUi e(c.model);
        PropertiesSheet s(e);
        s.script.Box(IDS_ESC_WRISTBAND_MEDIA_TYPE, IDOK);
        HWND stock = s.Open();
        ASSERT_TRUE(stock);
        pagetest::Select(stock, IDC_ESC_MEDIA_TYPE,
                         IndexOfData(stock, IDC_ESC_MEDIA_TYPE, c.mediaType));
        const int wristband = IndexOfData(stock, IDC_ESC_COATING, Packed("WB1"));
        if (wristband < 0) {
            ASSERT_FALSE(c.forced) << "no wristband coating offered";
            s.Cancel();
            continue;
        }
        pagetest::Select(stock, IDC_ESC_COATING, wristband);
        const int16_t expected = c.forced ? int16_t(11) : c.mediaType;
        EXPECT_EQ(expected, SelectedData(stock, IDC_ESC_MEDIA_TYPE));
        EXPECT_TRUE(s.Ok());
        EXPECT_EQ(expected, e.Record().MediaType);
        EXPECT_EQ(Packed("WB1"), e.Record().MediaCoatingCode);
        EXPECT_EQ(c.forced ? std::vector<std::string>{BoxSeen(IDS_ESC_WRISTBAND_MEDIA_TYPE)}
                           : std::vector<std::string>{},
                  s.script.Seen());
        EXPECT_THAT(s.script.Failures(), IsEmpty());
    }
}

TEST(EscLabelStock, TheInkButtonStoresOnlyAnInkModelThePrinterNamed) {
    const struct {
        const char* what;
        const char* replySet;
        uint8_t stored;  // before
        bool answered;   // the reply held the key and two letters
        uint8_t after;
        const wchar_t* shown;
    } cases[] = {
        {"GL", "esclabel", 1, true, 0, L"Gloss"},
        {"another pair", "inkother", 0, true, 1, L"Matte"},
        {"a silent printer", "silent", 1, false, 1, L"Matte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EscUi e(kCW6, c.replySet);
        e.t.ui->GetCommandStream().SetQueryTimeout(2000);  // a silent printer waits for all of it
        ZplSettings(e.t.Registry()).SetInkModel(c.stored);
        PropertiesSheet s(e);
        s.script.Box(IDS_MEDIA_CONFIGURATION_FAILED, IDOK);
        HWND stock = s.Open();
        ASSERT_TRUE(stock);
        EXPECT_THAT(s.script.Failures(), IsEmpty()) << "a box at the first refresh";
        pagetest::Click(stock, IDC_ESC_READ_INK_MODEL);
        EXPECT_EQ(c.after, ZplSettings(e.t.Registry()).InkModel());
        EXPECT_EQ(c.shown, pagetest::Text(stock, IDC_ESC_INK_MODEL).str());
        ASSERT_TRUE(s.Cancel());
        if (c.answered) {
            // The box's text is two strings, which the script cannot name: it closes it.
            EXPECT_THAT(s.script.Failures(), ElementsAre("unexpected box \"Ink set: " +
                                                         OString(c.shown).ToUtf8() + "\""));
            EXPECT_THAT(s.script.Seen(), IsEmpty());
        } else {
            EXPECT_THAT(s.script.Seen(), ElementsAre(BoxSeen(IDS_MEDIA_CONFIGURATION_FAILED)));
            EXPECT_THAT(s.script.Failures(), IsEmpty());
        }
    }
}

// --- options --------------------------------------------------------------------------------------

TEST(EscLabelOptions, TheColourButtonFollowsTheModeAndOpensItsDialog) {
    EscUi e(kCW6);
    PropertiesSheet s(e);
    HWND options = s.Open() ? s.Tab(1) : nullptr;
    ASSERT_TRUE(options);
    const struct {
        int32_t mode;
        const wchar_t* button;  // null: hidden
        const wchar_t* dialog;
    } cases[] = {
        {1, L"Color Management...", L"DLG_EPSON_ICM"},
        {2, nullptr, nullptr},
        {0, L"Vivid Colors...", L"DLG_EPSON_VIVID_COLORS"},
    };
    for (const wchar_t* dialog : {L"DLG_EPSON_ICM", L"DLG_EPSON_VIVID_COLORS"})
        s.script.Dialog(dialog, [](HWND) { return IDCANCEL; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const int index = IndexOfData(options, IDC_ESC_COLOR_MODE, c.mode);
        ASSERT_GE(index, 0);
        pagetest::Select(options, IDC_ESC_COLOR_MODE, index);
        EXPECT_EQ(c.button != nullptr, pagetest::Visible(options, IDC_ESC_COLOR_SETTINGS));
        if (!c.button)
            continue;
        EXPECT_EQ(c.button, pagetest::Text(options, IDC_ESC_COLOR_SETTINGS).str());
        pagetest::Click(options, IDC_ESC_COLOR_SETTINGS);
    }
    ASSERT_TRUE(s.Cancel());
    EXPECT_THAT(s.script.Seen(),
                ElementsAre("dialog DLG_EPSON_ICM", "dialog DLG_EPSON_VIVID_COLORS"));
    EXPECT_THAT(s.script.Failures(), IsEmpty());
}

TEST(EscLabelOptions, ATableChosenInTheSpotColourDialogIsSelectedAndCommittedAtOnce) {
    for (bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "chosen" : "cancelled");
        EscUi e(kCW6);
        extmodel& model = *static_cast<extmodel*>(e.t.ui->GetModel());
        const std::vector<uint8_t> entry = {1, 2, 3, 4, 5, 6, 0, 0};
        ASSERT_TRUE(model.SaveSpotColorTable(0, L"Alpha", 8, entry.data()));
        ASSERT_TRUE(model.SaveSpotColorTable(1, L"Beta", 8, entry.data()));
        PropertiesSheet s(e);
        HWND options = s.Open() ? s.Tab(1) : nullptr;
        ASSERT_TRUE(options);
        ASSERT_EQ(3, pagetest::ItemCount(options, IDC_ESC_SPOT_TABLE)) << "none, Alpha, Beta";
        EXPECT_EQ(0, pagetest::Selection(options, IDC_ESC_SPOT_TABLE));
        s.script.Dialog(L"DLG_EPSON_SPOT_COLOR", [chosen](HWND dialog) {
            pagetest::Select(dialog, IDC_SPOT_TABLES, 1);
            return chosen ? IDOK : IDCANCEL;
        });
        pagetest::Click(options, IDC_ESC_SPOT_COLORS);
        // Table index 1 is entry 2, behind "none".
        EXPECT_EQ(chosen ? 2 : 0, pagetest::Selection(options, IDC_ESC_SPOT_TABLE));
        ASSERT_TRUE(s.Ok());
        EXPECT_EQ(chosen ? std::wstring(L"Beta") : std::wstring(), e.Record().SpotColorTable);
        EXPECT_THAT(s.script.Seen(), ElementsAre("dialog DLG_EPSON_SPOT_COLOR"));
        EXPECT_THAT(s.script.Failures(), IsEmpty());
    }
}

TEST(EscLabelOptions, AdvancedOptionsCommitOnlyAtOk) {
    const struct {
        const char* what;
        int button;
    } cases[] = {{"cancel", IDCANCEL}, {"ok", IDOK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EscUi e(kCW6);
        const pagetest::Snapshot before = e.Snapshot();
        const bool usedPrinters = !(e.Record().Flags & extconfig::kFlagOwnBarWidth);
        PropertiesSheet s(e);
        s.script.Dialog(L"DLG_EPSON_ADVANCED_OPTIONS", [&](HWND dialog) {
            pagetest::Click(dialog, IDC_ESC_USE_PRINTER_BAR_WIDTH);
            pagetest::Click(dialog, IDC_ESC_BIDIRECTIONAL);
            pagetest::Click(dialog, IDC_ESC_AUTO_SUCTION);
            pagetest::Type(dialog, IDC_ESC_INK_DRYING, L"3");
            return c.button;
        });
        HWND options = s.Open() ? s.Tab(1) : nullptr;
        ASSERT_TRUE(options);
        pagetest::Click(options, IDC_ESC_ADVANCED);
        EXPECT_TRUE(s.Ok());
        const std::string differences = pagetest::Differences(before, e.Snapshot());
        if (c.button == IDCANCEL) {
            EXPECT_EQ("", differences);
        } else {
            EXPECT_NE("", differences);
            EXPECT_EQ(usedPrinters, !!(e.Record().Flags & extconfig::kFlagOwnBarWidth));
        }
        EXPECT_THAT(s.script.Seen(), ElementsAre("dialog DLG_EPSON_ADVANCED_OPTIONS"));
        EXPECT_THAT(s.script.Failures(), IsEmpty());
    }
}

// --- printer options -------------------------------------------------------------------------

TEST(EscLabelPrinterOptions, OpensFromTheActionWithEveryByteButZeroAndTheStoredPrefixes) {
    for (const wchar_t* model : {kCW4, kCW6, kOther}) {
        SCOPED_TRACE(Name(model));
        EscUi e(model);
        pagetest::UiThread thread([&]() -> INT_PTR {
            e.t.ui->PrinterAction(e.t.page.get(), PA_PRINTER_OPTIONS);
            return 0;
        });
        HWND dialog = thread.WaitDialog(L"DLG_EPSON_PRINTEROPTIONS");
        ASSERT_TRUE(dialog);
        EXPECT_EQ("", pagetest::Shot(dialog, "esclabel_printer_options_" + Name(model)));
        const struct {
            int id;
            int selected;
        } lists[] = {{IDC_ESC_FORMAT_PREFIX, '^'},
                     {IDC_ESC_CONTROL_PREFIX, '~'},
                     {IDC_ESC_HEX_PREFIX, '\\'}};
        for (const auto& list : lists) {
            ASSERT_EQ(255, pagetest::ItemCount(dialog, list.id));
            EXPECT_EQ(L"0x01: <SOH>", pagetest::ItemText(dialog, list.id, 0).str());
            EXPECT_EQ(L"0xFF: \u00FF", pagetest::ItemText(dialog, list.id, 254).str());
            EXPECT_EQ(list.selected - 1, pagetest::Selection(dialog, list.id));
        }
        EXPECT_EQ(model != kOther, pagetest::Visible(dialog, IDC_ESC_PREFIX_COLOR_NOTE));
        pagetest::Cancel(dialog);
        ASSERT_TRUE(thread.Wait());
        EXPECT_EQ("", thread.Error());
    }
}

TEST(EscLabelPrinterOptions, WritesOnlyChangedPrefixesAtOkAndNothingAtCancel) {
    const struct {
        const char* what;
        int hexPrefix;  // chosen in the list; 0: none
        bool defaults;  // the default button after the choice
        bool ok;
        std::string differences;
    } cases[] = {
        {"unchanged, OK", 0, false, true,
         "Settings:/Require 7-Bit Compatible Data added: 4:\\x0\\x0\\x0\\x0\n"},
        {"a changed hex prefix, OK", '#', false, true,
         "Settings:/Field Hex Prefix added: 4:#\\x0\\x0\\x0\n"
         "Settings:/Require 7-Bit Compatible Data added: 4:\\x0\\x0\\x0\\x0\n"},
        {"a changed hex prefix, Cancel", '#', false, false, ""},
        {"a changed hex prefix, then the defaults, Cancel", '#', true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EscUi e(kCW6);
        const pagetest::Snapshot before = e.Snapshot();
        pagetest::UiThread thread([&]() -> INT_PTR {
            e.t.ui->PrinterAction(e.t.page.get(), PA_PRINTER_OPTIONS);
            return 0;
        });
        HWND dialog = thread.WaitDialog(L"DLG_EPSON_PRINTEROPTIONS");
        ASSERT_TRUE(dialog);
        if (c.hexPrefix)
            pagetest::Select(dialog, IDC_ESC_HEX_PREFIX, c.hexPrefix - 1);
        if (c.defaults)
            pagetest::Click(dialog, IDC_ESC_DEFAULT_PREFIXES);
        if (c.ok)
            EXPECT_TRUE(pagetest::OkCloses(dialog));
        else
            pagetest::Cancel(dialog);
        ASSERT_TRUE(thread.Wait());
        EXPECT_EQ(c.differences, pagetest::Differences(before, e.Snapshot()));
    }
}

TEST(EscLabelPrinterOptions, ARestrictedDialogShowsItsSettingsDisabledAndStillClosesAnyWay) {
    const struct {
        const char* what;
        UINT key;  // 0: the OK button
    } cases[] = {{"OK", 0}, {"Escape", VK_ESCAPE}, {"Enter", VK_RETURN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EscUi e(kCW4);
        e.t.ui->SetRestricted(true);
        const pagetest::Snapshot before = e.Snapshot();
        pagetest::UiThread thread([&]() -> INT_PTR {
            e.t.ui->PrinterAction(e.t.page.get(), PA_PRINTER_OPTIONS);
            return 0;
        });
        HWND dialog = thread.WaitDialog(L"DLG_EPSON_PRINTEROPTIONS");
        ASSERT_TRUE(dialog);
        for (int id : {IDC_ESC_FORMAT_PREFIX, IDC_ESC_DEFAULT_PREFIXES, IDC_ESC_7BIT_DATA})
            EXPECT_FALSE(pagetest::Enabled(dialog, id)) << id;
        EXPECT_TRUE(pagetest::Enabled(dialog, IDOK));
        EXPECT_TRUE(pagetest::Enabled(dialog, IDCANCEL));
        if (c.key)
            pagetest::Press(dialog, c.key);
        else
            pagetest::Ok(dialog);
        EXPECT_TRUE(thread.Wait(5000)) << "the dialog stayed open";
        EXPECT_EQ("", pagetest::Differences(before, e.Snapshot()));
    }
}

TEST(EscLabelPrinterOptions, AChangedControlPrefixIsTheStreamsAtOnce) {
    EscUi e(kCW6);
    pagetest::UiThread thread([&]() -> INT_PTR {
        e.t.ui->PrinterAction(e.t.page.get(), PA_PRINTER_OPTIONS);
        return 0;
    });
    HWND dialog = thread.WaitDialog(L"DLG_EPSON_PRINTEROPTIONS");
    ASSERT_TRUE(dialog);
    pagetest::Select(dialog, IDC_ESC_CONTROL_PREFIX, '@' - 1);
    ASSERT_TRUE(pagetest::OkCloses(dialog));
    ASSERT_TRUE(thread.Wait());
    EXPECT_EQ('@', ZplSettings(e.t.Registry()).ControlPrefix());
    EXPECT_EQ('^', ZplSettings(e.t.Registry()).FormatPrefix());

    const size_t before = fakeprinter::Connections("esclabel").size();
    e.t.ui->PrinterAction(e.t.page.get(), PA_NOZZLE_CHECK);
    EXPECT_THAT(Since("esclabel", before), ElementsAre("@W(PNC"));
}

TEST(EscLabelPrinterOptions, RefusesPrefixesThatCannotStandTogetherAndKeepsTheDialogOpen) {
    const struct {
        const char* what;
        int id;
        int byte;
    } cases[] = {
        {"format prefix equal to the control prefix", IDC_ESC_FORMAT_PREFIX, '~'},
        {"hex prefix equal to the format prefix", IDC_ESC_HEX_PREFIX, '^'},
        {"a carriage return", IDC_ESC_CONTROL_PREFIX, '\r'},
        {"the field end the stream writes", IDC_ESC_FORMAT_PREFIX, 0x0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EscUi e(kCW4);
        const pagetest::Snapshot before = e.Snapshot();
        pagetest::UiThread thread([&]() -> INT_PTR {
            e.t.ui->PrinterAction(e.t.page.get(), PA_PRINTER_OPTIONS);
            return 0;
        });
        pagetest::Script script(thread, e.t.ui->GetLocale());
        script.Box(IDS_ESC_PREFIXES_REFUSED, IDOK);
        HWND dialog = thread.WaitDialog(L"DLG_EPSON_PRINTEROPTIONS");
        ASSERT_TRUE(dialog);
        pagetest::Select(dialog, c.id, c.byte - 1);
        EXPECT_FALSE(pagetest::OkCloses(dialog));
        ASSERT_TRUE(thread.Wait());
        EXPECT_THAT(script.Seen(), ElementsAre("box " + std::to_string(IDS_ESC_PREFIXES_REFUSED)));
        EXPECT_THAT(script.Failures(), IsEmpty());
        EXPECT_EQ("", pagetest::Differences(before, e.Snapshot()));
    }
}
