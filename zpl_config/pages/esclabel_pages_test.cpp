// The ESC/Label stock, options, advanced options and printer options pages on real windows
// under Xvfb, on the shipped CW-C4xxx and CW-C6xxx entries and an inline ESC/Label model,
// beside the fake printer's listeners on loopback.
#include "EscLabelPageIds.h"
#include "extui_test_support.h"

#include "FrameworkStrings.h"
#include "PrinterActions.h"
#include "ZplSettings.h"
#include "extconfig.h"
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

// A UI object of the model on a reply set's listener, its controls registered.
struct EscUi {
    EscUi(const wchar_t* model, const char* replySet = "esclabel")
        : t(model, nullptr, OString(fakeprinter::Port(replySet)), DatabaseOf(model)) {
        t.ui->RegisterPropertyControls(0);
    }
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

}  // namespace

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
