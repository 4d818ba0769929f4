// The module's pages on real windows under Xvfb, beside the fake printer on loopback: the
// printer actions open the framework's dialogs by name, the heat-rate dialog's OK sends its
// job to the printer on a connection of its own (and typed commands never reach it), and a
// page of the module's base in a real sheet works on a working copy of the record.
#include "ExtPrintTicketDialogPage.h"
#include "PageProcedure.h"
#include "PageTable.h"
#include "UserData.h"
#include "extui_test_support.h"

#include "FrameworkDialogIds.h"
#include "FrameworkDialogs.h"
#include "FrameworkStrings.h"
#include "PageSheet.h"
#include "PrinterActions.h"
#include "extconfig.h"
#include "fake_printer_log.h"
#include "page_harness.h"
#include "test_env.h"
#include "window_shot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {
// The tests pass this name to TestUi as the model, and the sheet test at the end uses it for the
// pair PAGE_STOCK and PAGE_OPTIONS.
const wchar_t kZplModel[] = L"QZ Default ZPL";

}  // namespace

// Every case gets a fresh TestUi. The action runs on a second thread, because the test thread has
// to find, photograph and cancel the dialog while PrinterAction is still busy with it.
TEST(ZplPages, PrinterActionsOpenTheFrameworkDialogsAndTheInformationPageByName) {
    const struct {
        const char* name;
        uint32_t action;
        const wchar_t* templateName;
    } cases[] = {
        {"heat_rate", PA_HEAT_RATE_ADJUSTMENT, ppHeatRateAdjustment::kTemplate},
        {"sensor", PA_SENSOR_ADJUSTMENT, ppSensorAdjustment::kTemplate},
        {"cutter_type", PA_SET_CUTTER_TYPE, ppSetCutterType::kTemplate},
        {"argox_cutter", PA_ARGOX_CUTTER_SETUP, ppCutterSetup_Argox::kTemplate},
        {"information", PA_INFORMATION, L"*:^INFORMATION"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::TestUi t(kZplModel, nullptr, OString(fakeprinter::Port("normal")));
        // The lambda holds t and c by reference, so the thread has to end within this pass of the
        // loop; the Wait below sees to that.
        pagetest::UiThread thread([&]() -> INT_PTR {
            t.ui->PrinterAction(t.page.get(), c.action);
            return 0;
        });
        // The wait is itself the check on the name: an action that opens a dialog from another
        // template gives no window here, and the case stops at the assertion.
        HWND dialog = thread.WaitDialog(c.templateName);
        ASSERT_TRUE(dialog);
        // Shot reports through its string, and an empty one is the pass. The case name keeps the
        // five pictures apart.
        EXPECT_EQ("", pagetest::Shot(dialog, "zplpages_" + std::string(c.name)));
        pagetest::Cancel(dialog);
        ASSERT_TRUE(thread.Wait());
        EXPECT_EQ("", thread.Error());
    }
}

// One good set of percentages has to arrive as a single job, while the two refused texts must give
// a message box and no connection at all. The refused texts would break out of their field: the
// first adds a line reading END, which is how the job itself ends, and the second carries a tilde,
// the prefix of ZPL control commands.
TEST(ZplPages, HeatRateOkSendsItsJobToThePrinterAndTypedCommandsNeverReachIt) {
    const struct {
        const char* what;
        const wchar_t* hot;
        bool sent;
    } cases[] = {
        {"percentages", L"10", true},
        {"a typed command", L"1\r\nEND", false},
        {"a typed control command", L"1~JR", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uitest::TestUi t(kZplModel, nullptr, OString(fakeprinter::Port("normal")));
        // The fake printer's log is not reset between cases, so the count before the action marks
        // where this case's connections begin.
        const size_t before = fakeprinter::Connections("normal").size();
        pagetest::UiThread thread([&]() -> INT_PTR {
            t.ui->PrinterAction(t.page.get(), PA_HEAT_RATE_ADJUSTMENT);
            return 0;
        });
        pagetest::Script script(thread, t.ui->GetLocale());
        // The answer has to be in place before OK is pressed, since the box comes up on the UI
        // thread. Registering it does not demand that it appears: the good case registers it too
        // and expects Seen() to be empty.
        script.Box(IDS_HEAT_RATE_NOT_SENT, IDOK);
        HWND dialog = thread.WaitDialog(ppHeatRateAdjustment::kTemplate);
        ASSERT_TRUE(dialog);
        pagetest::Type(dialog, IDC_HEATRATE_NAME, L"Label");
        pagetest::Type(dialog, IDC_HEATRATE_DT_HOT, c.hot);
        pagetest::Type(dialog, IDC_HEATRATE_DT_COLD, L"-5");
        pagetest::Type(dialog, IDC_HEATRATE_TT_HOT, L"+3");
        pagetest::Type(dialog, IDC_HEATRATE_TT_COLD, L"0");
        EXPECT_EQ(c.sent, pagetest::OkCloses(dialog));
        ASSERT_TRUE(thread.Wait());
        const std::vector<std::string> connections = fakeprinter::Connections("normal");
        // Guards the iterator arithmetic below, where a log shorter than the earlier count would
        // put the start past the end.
        ASSERT_GE(connections.size(), before);
        // With 2 connections before and 3 now, this holds just the third.
        const std::vector<std::string> fresh(connections.begin() + static_cast<long>(before),
                                             connections.end());
        // ElementsAre with one string asks for exactly one new connection carrying the whole job.
        // The four values appear in the order DT hot, DT cold, TT hot, TT cold with their signs as
        // typed (-5, +3), and the name typed above, Label, is not part of the job.
        if (c.sent)
            EXPECT_THAT(fresh, ElementsAre("~!!\r\nDT HOT HEATRATE ADJUST:10\t%\r\n"
                                           "DT COLD HEATRATE ADJUST:-5\t%\r\n"
                                           "TT HOT HEATRATE ADJUST:+3\t%\r\n"
                                           "TT COLD HEATRATE ADJUST:0\t%\r\nEND\r\n"));
        else
            EXPECT_THAT(fresh, IsEmpty());
        EXPECT_THAT(script.Seen(), c.sent ? std::vector<std::string>{}
                                          : std::vector<std::string>{
                                                "box " + std::to_string(IDS_HEAT_RATE_NOT_SENT)});
        EXPECT_THAT(script.Failures(), IsEmpty());
    }
}

namespace {
// A page of the module's base that commits a darkness typed in the name box at once.
std::vector<const void*> g_references;  // written on the UI thread during Init
// It borrows the heat-rate template for its name box, so the test needs no dialog resource of its
// own.
class DarknessPage : public ExtPrintTicketDialogPage {
public:
    void Init() override {
        ExtPrintTicketDialogPage::Init();
        m_edit.Bind(this, IDC_HEATRATE_NAME);
        // Plain addresses, kept for comparison after the sheet has closed. They must not be
        // dereferenced then, as the page's config need not outlive the sheet.
        g_references = {GetControls(), GetTicketDialogPage(), GetDriverObjects(), GetConfig()};
    }
    bool Command(uint16_t id, uint16_t code, uint32_t /*value*/) override {
        // EN_UPDATE comes from an edit control as its text changes, so the value is written
        // without waiting for OK or a change of focus.
        if (id != IDC_HEATRATE_NAME || code != EN_UPDATE)
            return false;
        // The write goes to whatever record the page was given. The test tells from this whether
        // that is the UI's record or a copy.
        static_cast<extconfig*>(GetConfig())->DarknessLevelRelative = m_edit.GetInt(0);
        return true;
    }
    std::string HelpTopic() const override { return pages::HelpTopicOf("ppStock"); }

private:
    UEdit m_edit;
};
}  // namespace

// The same typing is ended once by Cancel and once by OK. The page writes at once, so an untouched
// record after Cancel shows that the write went to a copy.
TEST(ZplPages, APageOfTheModulesBaseInARealSheetCommitsToAWorkingCopyThatCancelDrops) {
    const struct {
        const char* what;
        bool ok;
    } cases[] = {{"cancel", false}, {"ok", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uitest::TestUi t(kZplModel, nullptr, OString(fakeprinter::Port("normal")));
        t.ui->RegisterPropertyControls(0);
        const size_t size = GetDriverConfigSize();
        const pagetest::Snapshot before =
            pagetest::TakeSnapshot(t.ui->GetConfig(), size, t.printer.Name());
        // The vector is global and would still hold the previous case's four pointers. Emptied
        // here, its size proves that Init ran in this case.
        g_references.clear();
        pagetest::UiThread thread([&] {
            return PageSheet::Run(*t.ui, L"Darkness",
                                  {{ppHeatRateAdjustment::kTemplate, &PageProcedure<DarknessPage>}},
                                  nullptr, true);
        });
        HWND sheet = thread.WaitSheet();
        ASSERT_TRUE(sheet);
        pagetest::Type(pagetest::SheetCurrentPage(sheet), IDC_HEATRATE_NAME, L"17");
        EXPECT_EQ("", pagetest::Shot(sheet, std::string("zplpages_darkness_sheet")));
        if (c.ok)
            EXPECT_TRUE(pagetest::SheetOkCloses(thread, sheet));
        else
            pagetest::SheetCancel(sheet);
        ASSERT_TRUE(thread.Wait());
        // Read after Wait, when the UI thread no longer writes the vector; the size check also
        // protects the four index accesses.
        ASSERT_EQ(4u, g_references.size());
        // Controls, ticket page and driver objects must be the UI's own instances, while the
        // config alone must be a different one.
        EXPECT_EQ(&t.ui->GetControls(), g_references[0]);
        EXPECT_EQ(&t.ui->GetTicketDialogPage(), g_references[1]);
        EXPECT_EQ(&t.ui->GetDriverObjects(), g_references[2]);
        EXPECT_NE(t.ui->GetConfig(), g_references[3]) << "the page worked on the record itself";
        const pagetest::Snapshot after =
            pagetest::TakeSnapshot(t.ui->GetConfig(), size, t.printer.Name());
        // After OK the 17 has to be in the UI's own record; after Cancel the two snapshots must
        // not differ in anything.
        if (c.ok)
            EXPECT_EQ(17, static_cast<extconfig*>(t.ui->GetConfig())->DarknessLevelRelative);
        else
            EXPECT_EQ("", pagetest::Differences(before, after));
    }
}

// The stock page has to be the one in front when the sheet opens and the options page the second
// tab, so the test fixes their order as well as their templates.
TEST(ZplPages, ThePrinterPropertiesSheetShowsTheStockAndOptionsPagesOfEachDialect) {
    const struct {
        const wchar_t* model;
        const wchar_t* stock;
        const wchar_t* options;
    } cases[] = {
        {kZplModel, L"PAGE_STOCK", L"PAGE_OPTIONS"},
        {L"Epson CW-C6000", L"PAGE_STOCK_EPSON_CWC6XXX", L"PAGE_OPTIONS_EPSON_ESC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OString(c.model).ToUtf8());
        uitest::TestUi t(c.model, nullptr, OString(fakeprinter::Port("normal")));
        pagetest::UiThread thread([&] {
            return PageSheet::ShowPrinterProperties(*t.ui, nullptr, extui::kAddPagesDriverPages);
        });
        HWND sheet = thread.WaitSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(OString(c.stock), pagetest::TemplateOf(pagetest::SheetCurrentPage(sheet)));
        pagetest::SheetTab(sheet, 1);
        EXPECT_EQ(OString(c.options), pagetest::TemplateOf(pagetest::SheetCurrentPage(sheet)));
        pagetest::SheetCancel(sheet);
        ASSERT_TRUE(thread.Wait());
        // The log is checked as well, since the two template checks say nothing about the sheet's
        // other pages.
        EXPECT_THAT(pagetest::UiLog(*t.ui), IsEmpty()) << "no page is missing";
    }
}

TEST(ZplPages, UserDataSetForADialogIsGoneWhenItReturns) {
    uitest::TestUi t(kZplModel, nullptr);
    int tableIndex = 3;
    uintptr_t value = 0;
    {
        // The inner braces end the object's life before the last check, so its destructor has to
        // take the entry away.
        pages::ScopedUserData scoped(*t.ui, pages::kSPIndexFromOptions, &tableIndex);
        ASSERT_TRUE(t.ui->GetUserData(pages::kSPIndexFromOptions, value));
        // The stored value is the address of tableIndex, not the 3 in it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&tableIndex), value);
    }
    EXPECT_FALSE(t.ui->GetUserData(pages::kSPIndexFromOptions, value));
}
