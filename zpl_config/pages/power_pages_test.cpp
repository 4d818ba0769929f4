// The power management dialog and the RFID options sheet on real windows under Xvfb, opened
// through their printer actions over inline models, beside the fake printer on loopback: the
// battery readings of ~HB (whole, short, unreachable printer), the power job and values at
// OK, the buttons' commands, and the two RFID tabs, each of which writes what its own items
// show, with nothing sent to the printer.
#include "ppRFIDOptions.h"
#include "extui_test_support.h"

#include "PowerPageIds.h"
#include "PrinterActions.h"
#include "RFIDSettings.h"
#include "ZplSettings.h"
#include "extconfig.h"
#include "fake_printer_log.h"
#include "model_test_support.h"
#include "page_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {
// This name must equal the key in the JSON below, or the lookup finds no model.
const wchar_t kPowerModel[] = L"Battery ZPL";
const char kPowerModels[] =
    R"({"Battery ZPL": {"Model": {}, "Features": {"~Options.Power": true}}})";

// EPC Gen2 and Class 1 tags (the UHF list) with every RFID option; 10 in of paper at most.
const wchar_t kUhfModel[] = L"UHF RFID";
// The sheet test relies on these numbers: 3 and 4 are the defaults it sees for retries and invalid
// labels, the two speeds give a list of two items, and 10 in caps the offset.
const char kUhfEntry[] = R"({"Model": {"RFID": true, "PaperLengthMax": "10 in",
        "~Speeds.Print": ["2:2 in/sec", "4:4 in/sec"]},
    "Features": {},
    "RFID": {"Capabilities": 135168, "~TransponderPosition": true, "~SupportsQuickWrite": true,
        "~LabelRetries": true, "~LabelRetries.Default": 3, "~LabelRetries.Maximum": 10,
        "~InvalidLabels": true, "~InvalidLabels.Default": 4, "~InvalidLabels.Maximum": 10,
        "~VoidPrintLength": true, "~FailureAction": true, "~ValidateBeforeWrite": true}})";
// Every HF tag bit and EPC Class 0 (an HF type on this model), ISO 15693 EAS with the
// password commands, no HF letter.
const wchar_t kHfModel[] = L"HF RFID";
// There is no print speed list here, and the HF test counts on that: its void speed box has to be
// empty and disabled.
const char kHfEntry[] = R"({"Model": {"RFID": true}, "Features": {},
    "RFID": {"Capabilities": 2099260, "~EPC.HF": true, "ISO15693Capabilities": 768}})";

// The database is built on the first call and then shared, read-only, by the tests that ask for
// it.
std::shared_ptr<const ModelDatabase> RfidModels() {
    // The two keys are spelled out again and must match kUhfModel and kHfModel. The joined string
    // is a temporary that lives until Inline has returned, which is long enough for its c_str().
    static std::shared_ptr<const ModelDatabase> db = uitest::Inline(
        (std::string("{\"UHF RFID\": ") + kUhfEntry + ", \"HF RFID\": " + kHfEntry + "}").c_str());
    return db;
}

std::shared_ptr<const ModelDatabase> PowerModels() {
    static std::shared_ptr<const ModelDatabase> db = uitest::Inline(kPowerModels);
    return db;
}

// The connections a reply set's listener got since a count taken before.
std::vector<std::string> ConnectionsSince(const char* set, size_t before) {
    // The count is capped at the log's size, so a shorter log gives an empty result instead of an
    // iterator past the end. With a count of 3 and five connections now, the last two come back.
    const std::vector<std::string> all = fakeprinter::Connections(set);
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(before, all.size())),
                                    all.end());
}

// Index of the list item with that text, -1 for none.
int IndexOf(HWND dialog, int id, const char* text) {
    // The text must match in full, and the first match wins. Callers hand the result straight to
    // Select, so a misspelt item shows up there as -1.
    for (int i = 0; i < pagetest::ItemCount(dialog, id); ++i)
        if (pagetest::ItemText(dialog, id, i).ToUtf8() == text)
            return i;
    return -1;
}

// Returns the numbers behind the items in list order. CB_GETITEMDATA is a combo box message, so
// the id has to name a combo box; the cast to int brings a stored -1 back as -1.
std::vector<int> ItemData(HWND dialog, int id) {
    std::vector<int> data;
    HWND list = GetDlgItem(dialog, id);
    for (int i = 0; i < pagetest::ItemCount(dialog, id); ++i)
        data.push_back(static_cast<int>(SendMessageW(list, CB_GETITEMDATA, i, 0)));
    return data;
}

// The window a printer action of a test UI opens, on a UI thread of its own.
struct ActionWindow {
    // The action is captured by value because the parameter is gone once the constructor returns,
    // while the thread may still need it. The TestUi is captured by reference and must outlive
    // this object, so tests declare it first.
    ActionWindow(uitest::TestUi& t, uint32_t action)
        : ui([&t, action]() -> INT_PTR {
              t.ui->PrinterAction(t.page.get(), action);
              return 0;
          }) {}
    pagetest::UiThread ui;
};

// Called before the window opens, so that the dialog starts from a known state instead of the
// built-in defaults.
void StoreSleep(const PrinterRegistry& registry, bool sleep, int32_t timeout) {
    ZplSettings settings(registry);
    settings.SetEnableSleep(sleep);
    settings.SetSleepTimeout(timeout);
}
}  // namespace

// The readings are compared as text, so the threshold has to keep its leading zero: 07.20, not
// 7.2.
TEST(PowerPage, ShowsTheBatteryReadingsOfTheHostBatteryQuery) {
    const struct {
        const char* set;
        const char* voltage;
        const char* threshold;
        const char* temperature;
    } cases[] = {
        {"normal", "12.50", "07.20", "85"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        uitest::TestUi t(kPowerModel, nullptr, OString(fakeprinter::Port(c.set)), PowerModels());
        const size_t before = fakeprinter::Connections(c.set).size();
        ActionWindow d(t, PA_POWER_MANAGEMENT);
        pagetest::Script script(d.ui, t.ui->GetLocale());
        HWND dialog = d.ui.WaitDialog(L"DLG_POWERMANAGEMENT");
        ASSERT_TRUE(dialog);
        EXPECT_EQ(c.voltage, pagetest::Text(dialog, IDC_POWER_BATTERY_VOLTAGE).ToUtf8());
        EXPECT_EQ(c.threshold, pagetest::Text(dialog, IDC_POWER_BATTERY_THRESHOLD).ToUtf8());
        EXPECT_EQ(c.temperature, pagetest::Text(dialog, IDC_POWER_BATTERY_TEMPERATURE).ToUtf8());
        if (std::string(c.set) == "normal") {
            EXPECT_EQ("", pagetest::Shot(dialog, "power_management"));
        }
        pagetest::Cancel(dialog);
        ASSERT_TRUE(d.ui.Wait());
        // Exactly one connection: the query made on opening. Cancel must add nothing.
        EXPECT_THAT(ConnectionsSince(c.set, before), ElementsAre("~HB"));
        EXPECT_THAT(script.Failures(), IsEmpty());
    }
}

// Both failures have to look the same to the user: three empty readings, one warning box and one
// log entry, with the dialog still open.
TEST(PowerPage, APrinterThatCannotBeReachedOrCutsItsReplyEmptiesTheReadingsAndWarns) {
    const struct {
        const char* what;
        const char* set;  // the fake printer's reply set; null: a port nobody listens on
    } cases[] = {
        {"cannot be reached", nullptr},
        // "12.50,07" and the close: no readings, not the part that came.
        {"a reply cut by the printer's close", "batteryshort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case without a reply set goes to port 1 on loopback, so it has no connection log;
        // the count and the later check are skipped for it.
        uitest::TestUi t(kPowerModel, nullptr,
                         OString(c.set ? fakeprinter::Port(c.set) : L"127.0.0.1:1"), PowerModels());
        const size_t before = c.set ? fakeprinter::Connections(c.set).size() : 0;
        ActionWindow d(t, PA_POWER_MANAGEMENT);
        pagetest::Script script(d.ui, t.ui->GetLocale());
        // Registered before the wait for the dialog, because the query runs on opening and its
        // warning can come up before the test has the window.
        script.Box(IDS_POWER_QUERY_FAILED, IDOK);
        HWND dialog = d.ui.WaitDialog(L"DLG_POWERMANAGEMENT");
        ASSERT_TRUE(dialog);
        // In the cut reply the voltage 12.50 arrived whole, yet its field must be empty too: a
        // reply counts as a whole or not at all.
        for (int reading : {IDC_POWER_BATTERY_VOLTAGE, IDC_POWER_BATTERY_THRESHOLD,
                            IDC_POWER_BATTERY_TEMPERATURE})
            EXPECT_EQ("", pagetest::Text(dialog, reading).ToUtf8()) << reading;
        EXPECT_TRUE(pagetest::Enabled(dialog, IDC_POWER_REFRESH)) << "the page stays usable";
        pagetest::Cancel(dialog);
        ASSERT_TRUE(d.ui.Wait());
        // The cut reply must not lead to a second try: one query is logged.
        if (c.set) {
            EXPECT_THAT(ConnectionsSince(c.set, before), ElementsAre("~HB"));
        }
        EXPECT_THAT(script.Seen(), ElementsAre("box " + std::to_string(IDS_POWER_QUERY_FAILED)));
        EXPECT_THAT(script.Failures(), IsEmpty());
        // One failure gives one entry, and the entry names the dialog.
        const std::vector<std::string> log = pagetest::UiLog(*t.ui);
        ASSERT_EQ(1u, log.size());
        EXPECT_NE(std::string::npos, log[0].find("\"Power Management\"")) << log[0];
    }
}

// Each case starts from sleep on with a time-out of 300, takes one step and presses OK. The job,
// the item shown and the stored values are checked separately because they may differ: with sleep
// off the job and the item say 0, while the store keeps 300 for the next time sleep is turned on.
TEST(PowerPage, OkStoresTheFourValuesAndSendsThemAsOneJob) {
    // The step is named in the table and carried out by the switch below, so a new step needs an
    // entry in both.
    enum Step { None, SleepOff, TypeZero, TypeMillion, PauseOffForcedOn };
    const struct {
        const char* what;
        Step step;
        std::string job;
        bool sleep;
        int32_t timeout;
        const char* shown;  // the time-out item once the step is done
    } cases[] = {
        {"as stored", None, "~JFY\r\n^XA^ZZ300,N^XZ\r\n", true, 300, "300"},
        {"sleep off keeps the time-out", SleepOff, "~JFY\r\n^XA^ZZ0,N^XZ\r\n", false, 300, "0"},
        {"0 typed", TypeZero, "~JFY\r\n^XA^ZZ1,N^XZ\r\n", true, 1, "1"},
        {"1000000 typed", TypeMillion, "~JFY\r\n^XA^ZZ999999,N^XZ\r\n", true, 999999, "999999"},
        {"pause off, forced sleep", PauseOffForcedOn, "~JFN\r\n^XA^ZZ300,Y^XZ\r\n", true, 300,
         "300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uitest::TestUi t(kPowerModel, nullptr, OString(fakeprinter::Port("normal")), PowerModels());
        StoreSleep(t.Registry(), true, 300);
        const size_t before = fakeprinter::Connections("normal").size();
        ActionWindow d(t, PA_POWER_MANAGEMENT);
        pagetest::Script script(d.ui, t.ui->GetLocale());
        HWND dialog = d.ui.WaitDialog(L"DLG_POWERMANAGEMENT");
        ASSERT_TRUE(dialog);
        EXPECT_EQ("300", pagetest::Text(dialog, IDC_POWER_TIMEOUT).ToUtf8());
        EXPECT_TRUE(pagetest::Checked(dialog, IDC_POWER_LOW_VOLTAGE_PAUSE));
        switch (c.step) {
        case SleepOff:
            pagetest::Click(dialog, IDC_POWER_ENABLE_SLEEP);
            // With sleep off neither the time-out nor forced sleep has a meaning, so both must be
            // greyed at once, before OK.
            EXPECT_FALSE(pagetest::Enabled(dialog, IDC_POWER_TIMEOUT));
            EXPECT_FALSE(pagetest::Enabled(dialog, IDC_POWER_FORCED_SLEEP));
            break;
        case TypeZero:
        case TypeMillion:
            // Both texts lie just outside the range 1 to 999999: 0 has to become 1, and 1000000
            // has to become 999999.
            pagetest::Type(dialog, IDC_POWER_TIMEOUT, c.step == TypeZero ? L"0" : L"1000000");
            // Moving the focus away ends the edit. The corrected number must be visible then,
            // which the check after the switch reads before OK is pressed.
            pagetest::Focus(dialog, IDC_POWER_REFRESH);
            break;
        case PauseOffForcedOn:
            pagetest::Click(dialog, IDC_POWER_LOW_VOLTAGE_PAUSE);
            pagetest::Click(dialog, IDC_POWER_FORCED_SLEEP);
            break;
        case None:
            break;
        }
        EXPECT_EQ(c.shown, pagetest::Text(dialog, IDC_POWER_TIMEOUT).ToUtf8());
        EXPECT_TRUE(pagetest::OkCloses(dialog));
        ASSERT_TRUE(d.ui.Wait());
        // Two connections in this order: the query on opening, then the whole job in one piece.
        // For the untouched case that is ~JFY for the pause and ^ZZ300,N for the time-out without
        // forced sleep.
        EXPECT_THAT(ConnectionsSince("normal", before), ElementsAre("~HB", c.job));
        // Opened after the UI thread has ended, so it reads what OK left in the store.
        const ZplSettings settings(t.Registry());
        EXPECT_EQ(c.sleep, settings.EnableSleep());
        EXPECT_EQ(c.timeout, settings.SleepTimeout());
        // In the other cases the pause is on and forced sleep off, which are values the test never
        // stored itself; StoreSleep sets just the sleep switch and the time-out.
        EXPECT_EQ(c.step != PauseOffForcedOn, settings.LowVoltagePause());
        EXPECT_EQ(c.step == PauseOffForcedOn, settings.ForcedSleep());
        EXPECT_THAT(script.Failures(), IsEmpty());
    }
}

// The buttons act at once, while the items wait for OK. Cancel therefore leaves the commands sent
// but must drop the change to the sleep switch.
TEST(PowerPage, RefreshQueriesAgainDischargeSendsItsCommandAndCancelStoresNothing) {
    uitest::TestUi t(kPowerModel, nullptr, OString(fakeprinter::Port("normal")), PowerModels());
    StoreSleep(t.Registry(), true, 300);
    // Taken after StoreSleep, so the preset is part of the starting state and not a difference.
    const pagetest::Snapshot before =
        pagetest::TakeSnapshot(t.ui->GetConfig(), GetDriverConfigSize(), t.printer.Name());
    const size_t connections = fakeprinter::Connections("normal").size();
    ActionWindow d(t, PA_POWER_MANAGEMENT);
    pagetest::Script script(d.ui, t.ui->GetLocale());
    HWND dialog = d.ui.WaitDialog(L"DLG_POWERMANAGEMENT");
    ASSERT_TRUE(dialog);
    pagetest::Click(dialog, IDC_POWER_REFRESH);
    pagetest::Click(dialog, IDC_POWER_REFRESH);
    pagetest::Click(dialog, IDC_POWER_DISCHARGE);
    pagetest::Click(dialog, IDC_POWER_ENABLE_SLEEP);
    pagetest::Cancel(dialog);
    ASSERT_TRUE(d.ui.Wait());
    // Three queries come from the opening and two clicks on Refresh; the discharge command
    // follows, each on a connection of its own.
    EXPECT_THAT(ConnectionsSince("normal", connections), ElementsAre("~HB", "~HB", "~HB", "~KB"));
    const pagetest::Snapshot after =
        pagetest::TakeSnapshot(t.ui->GetConfig(), GetDriverConfigSize(), t.printer.Name());
    EXPECT_EQ("", pagetest::Differences(before, after));
    EXPECT_THAT(script.Failures(), IsEmpty());
}

// The lists are built from the model alone, without a window. Order counts as well as content: the
// first case wants 56 before 55, and -1 leads every list.
TEST(RfidOptionsPage, TagTypeListsFollowTheModelsTagBits) {
    const struct {
        const char* what;
        std::string entry;
        std::vector<int32_t> data;
    } cases[] = {
        {"every UHF bit",
         R"({"Model": {"RFID": true}, "RFID": {"Capabilities": 4398080}})",
         {-1, 0, 49, 50, 51, 52, 53, 56, 55, 57}},
        {"UHF bits named HF by the model",
         R"({"Model": {"RFID": true}, "RFID": {"Capabilities": 6144, "~EPC.HF": true,
             "~Command.HF.Letter": true}})",
         {-1, 49, 54}},
        {"every HF bit with the HF letter, and Monza R6",
         R"({"Model": {"RFID": true}, "RFID": {"Capabilities": 2097212,
             "~Command.HF.Letter": true, "~Command.MonzaR6.PermaLock": true}})",
         {-1, 49, 50, 51, 52, 53, 56, 64}},
        {"no tag bits", R"({"Model": {"RFID": true}})", {-1, 66}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<extmodel> model = modeltest::MakeModel(c.entry);
        ASSERT_TRUE(model);
        std::vector<int32_t> data;
        // Data is the number that the page stores for the chosen type. The same number can stand
        // in the UHF and the HF lists: 49 appears in the first three cases.
        for (const ppRFIDOptions::TagTypeEntry& e : ppRFIDOptions::TagTypeList(*model))
            data.push_back(e.Data);
        EXPECT_THAT(data, ElementsAreArray(c.data));
    }
}

// One change is made on each of the first two tabs and the third is only visited. After OK the
// changed values and the untouched ones must all be in the store.
TEST(RfidOptionsPage, EachTabStoresWhatItShowsWithTheChangesAndNothingIsSent) {
    uitest::TestUi t(kUhfModel, nullptr, OString(fakeprinter::Port("normal")), RfidModels());
    const size_t connections = fakeprinter::Connections("normal").size();
    ActionWindow s(t, PA_RFID_OPTIONS);
    pagetest::Script script(s.ui, t.ui->GetLocale());
    HWND sheet = s.ui.WaitSheet();
    ASSERT_TRUE(sheet);
    HWND general = pagetest::SheetCurrentPage(sheet);
    EXPECT_EQ("RFIDOPTIONS_GENERAL", pagetest::TemplateOf(general).ToUtf8());
    EXPECT_FALSE(pagetest::Enabled(general, IDC_RFID_QUICK_WRITE)) << "tag type unset";
    EXPECT_FALSE(pagetest::Enabled(general, IDC_RFID_OFFSET)) << "default position";
    EXPECT_FALSE(pagetest::Enabled(general, IDC_RFID_EAS)) << "no ISO 15693 EAS";
    // Choosing the type has to enable quick write directly, without a change of tab.
    pagetest::Select(general, IDC_RFID_TAG_TYPE,
                     IndexOf(general, IDC_RFID_TAG_TYPE, "EPC Gen2 96-bit"));
    EXPECT_TRUE(pagetest::Enabled(general, IDC_RFID_QUICK_WRITE)) << "EPC Gen2";
    // The click clears the default position, which is what had the offset box disabled above.
    pagetest::Click(general, IDC_RFID_DEFAULT_OFFSET);
    pagetest::Type(general, IDC_RFID_OFFSET, L"9999");  // beyond 10 in
    EXPECT_EQ("", pagetest::Shot(sheet, "rfid_options_general"));

    pagetest::SheetTab(sheet, 1);
    HWND errors = pagetest::SheetCurrentPage(sheet);
    EXPECT_EQ("RFIDOPTIONS_ERRORHANDLING", pagetest::TemplateOf(errors).ToUtf8());
    EXPECT_EQ("3", pagetest::Text(errors, IDC_RFID_RETRIES).ToUtf8()) << "the model's default";
    EXPECT_EQ("4", pagetest::Text(errors, IDC_RFID_INVALID_LABELS).ToUtf8())
        << "the model's default";
    // One item for each of the model's two print speeds.
    EXPECT_EQ(2, pagetest::ItemCount(errors, IDC_RFID_VOID_SPEED));
    pagetest::Type(errors, IDC_RFID_RETRIES, L"5");
    EXPECT_EQ("", pagetest::Shot(sheet, "rfid_options_error_handling"));

    pagetest::SheetTab(sheet, 2);
    HWND gen2 = pagetest::SheetCurrentPage(sheet);
    EXPECT_EQ("*:RFID_OPTIONS/^EPC_GEN2", pagetest::TemplateOf(gen2).ToUtf8());
    EXPECT_EQ("", pagetest::Shot(sheet, "rfid_options_epc_gen2"));

    EXPECT_TRUE(pagetest::SheetOkCloses(s.ui, sheet));
    const PrinterRegistry registry = t.Registry();
    // Each fallback passed here and below differs from the value expected, so a setting that was
    // never written fails its check. Retries fall back to 0 against 5, the failure action to -1
    // against 0.
    EXPECT_EQ(56, registry.GetInt(ZplSettings::kRfidTagType, 0));
    EXPECT_FALSE(registry.GetBool(ZplSettings::kRfidDefaultTransponderOffset, true));
    // Lengths are stored at 25400 to the inch, so the cap of 10 in gives 254000 in place of the
    // 9999 typed.
    EXPECT_EQ(254000, registry.GetLong(ZplSettings::kRfidTransponderOffset, 0))
        << "the longest paper";
    EXPECT_EQ(5, registry.GetInt(ZplSettings::kRfidRetriesPerLabel, 0));
    // What was shown untouched is stored as shown: the job header reads these.
    EXPECT_EQ(4, registry.GetInt(ZplSettings::kRfidMaximumInvalidLabels, 0));
    // The first speed was shown without being chosen, and 2 times 25400 is 50800.
    EXPECT_EQ(50800, registry.GetInt(ZplSettings::kRfidVoidPrintSpeed, 0)) << "2 in/sec";
    EXPECT_EQ(0, registry.GetInt(ZplSettings::kRfidFailureAction, -1));
    EXPECT_FALSE(registry.GetBool(ZplSettings::kRfidUseQuickWrite, true));
    EXPECT_TRUE(registry.GetBool(ZplSettings::kRfidDefaultVoidPrintLength, false));
    EXPECT_FALSE(registry.GetBool(ZplSettings::kRfidValidateBeforeWrite, true));
    RFIDSettings stored;
    // A failed Load is accepted here, as this model offers no EAS; the HF test below insists on
    // it.
    if (stored.Load(registry)) {  // the EPC Gen2 tab's settings share the store
        EXPECT_EQ(0, stored.ISO15693_GetEAS()) << "no EAS on this model";
    }
    EXPECT_THAT(ConnectionsSince("normal", connections), IsEmpty());
    EXPECT_THAT(script.Failures(), IsEmpty());
}

// The EAS box must follow the tag type, and both choices must survive OK.
TEST(RfidOptionsPage, HfTypesWithoutTheHfLetterAndTheEasChoiceOfIso15693) {
    uitest::TestUi t(kHfModel, nullptr, OString(fakeprinter::Port("normal")), RfidModels());
    ActionWindow s(t, PA_RFID_OPTIONS);
    pagetest::Script script(s.ui, t.ui->GetLocale());
    HWND sheet = s.ui.WaitSheet();
    ASSERT_TRUE(sheet);
    HWND general = pagetest::SheetCurrentPage(sheet);
    // This model has the HF bits of the third case above plus 2048, but lacks the HF letter, so
    // its list starts at 66 instead of 49.
    EXPECT_THAT(ItemData(general, IDC_RFID_TAG_TYPE), ElementsAre(-1, 66, 67, 68, 69, 70, 73, 54));
    EXPECT_EQ(5, pagetest::ItemCount(general, IDC_RFID_EAS)) << "with the password commands";
    const struct {
        const char* tag;
        bool eas;
    } steps[] = {
        {"Tag-It HF", false}, {"Default HF Tag", true}, {"EPC", false}, {"ISO 15693", true}};
    // The expected states alternate, so from the second step on the box has to change each time.
    // The last step leaves ISO 15693 selected, which the EAS choice below needs.
    for (const auto& step : steps) {
        pagetest::Select(general, IDC_RFID_TAG_TYPE, IndexOf(general, IDC_RFID_TAG_TYPE, step.tag));
        EXPECT_EQ(step.eas, pagetest::Enabled(general, IDC_RFID_EAS)) << step.tag;
    }
    pagetest::Select(general, IDC_RFID_EAS, IndexOf(general, IDC_RFID_EAS, "Set EAS"));
    pagetest::SheetTab(sheet, 1);
    HWND errors = pagetest::SheetCurrentPage(sheet);
    EXPECT_FALSE(pagetest::Enabled(errors, IDC_RFID_VOID_SPEED)) << "no print speeds";
    EXPECT_EQ(0, pagetest::ItemCount(errors, IDC_RFID_VOID_SPEED));
    EXPECT_TRUE(pagetest::SheetOkCloses(s.ui, sheet));
    // 70 is the number behind the sixth item of the list above, ISO 15693.
    EXPECT_EQ(70, t.Registry().GetInt(ZplSettings::kRfidTagType, 0));
    RFIDSettings stored;
    ASSERT_TRUE(stored.Load(t.Registry()));
    EXPECT_EQ(1, stored.ISO15693_GetEAS());
    EXPECT_THAT(script.Failures(), IsEmpty());
}

// Filling a page raises the same notifications as a user's typing. None of them may count as a
// change, or Apply would light up on a sheet nobody has edited.
TEST(RfidOptionsPage, ShowingEachTabUntouchedLeavesApplyOff) {
    const int kApplyButton = 0x3021;  // the sheet's own Apply
    for (const wchar_t* model : {kUhfModel, kHfModel}) {
        SCOPED_TRACE(OString(model).ToUtf8());
        uitest::TestUi t(model, nullptr, OString(fakeprinter::Port("normal")), RfidModels());
        ActionWindow s(t, PA_RFID_OPTIONS);
        pagetest::Script script(s.ui, t.ui->GetLocale());
        HWND sheet = s.ui.WaitSheet();
        ASSERT_TRUE(sheet);
        // Comes first because a disabled Apply proves little if the button is not on show.
        ASSERT_TRUE(pagetest::Visible(sheet, kApplyButton));
        EXPECT_FALSE(pagetest::Enabled(sheet, kApplyButton)) << "general";
        pagetest::SheetTab(sheet, 1);
        EXPECT_FALSE(pagetest::Enabled(sheet, kApplyButton)) << "error handling";
        // Going back matters too: a page shown for the second time must not report its own items
        // as changes.
        pagetest::SheetTab(sheet, 0);
        EXPECT_FALSE(pagetest::Enabled(sheet, kApplyButton)) << "general again";
        pagetest::SheetCancel(sheet);
        ASSERT_TRUE(s.ui.Wait());
        EXPECT_THAT(script.Failures(), IsEmpty());
    }
}

// Edits are made on two tabs, so Cancel has to drop the changes of the page in front and those of
// the page left behind.
TEST(RfidOptionsPage, CancelLeavesTheSettingsByteIdentical) {
    uitest::TestUi t(kUhfModel, nullptr, OString(fakeprinter::Port("normal")), RfidModels());
    const pagetest::Snapshot before =
        pagetest::TakeSnapshot(t.ui->GetConfig(), GetDriverConfigSize(), t.printer.Name());
    ActionWindow s(t, PA_RFID_OPTIONS);
    pagetest::Script script(s.ui, t.ui->GetLocale());
    HWND sheet = s.ui.WaitSheet();
    ASSERT_TRUE(sheet);
    HWND general = pagetest::SheetCurrentPage(sheet);
    pagetest::Select(general, IDC_RFID_TAG_TYPE,
                     IndexOf(general, IDC_RFID_TAG_TYPE, "EPC Gen2 96-bit"));
    pagetest::SheetTab(sheet, 1);
    pagetest::Type(pagetest::SheetCurrentPage(sheet), IDC_RFID_RETRIES, L"7");
    pagetest::SheetCancel(sheet);
    ASSERT_TRUE(s.ui.Wait());
    const pagetest::Snapshot after =
        pagetest::TakeSnapshot(t.ui->GetConfig(), GetDriverConfigSize(), t.printer.Name());
    EXPECT_EQ("", pagetest::Differences(before, after));
    EXPECT_THAT(script.Failures(), IsEmpty());
}
