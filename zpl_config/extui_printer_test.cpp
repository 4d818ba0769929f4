// The UI data object against the fake printer on loopback: the printer actions' jobs reach
// it byte for byte through the spooler interface, the ink-model thread stores what a CW-C
// printer answers (and nothing when it cannot tell), a UI object destroyed while the thread
// reads a reply that never ends ends it at once, and the downloaded-font list follows the
// printer's.
#include "extui_test_support.h"
#include "query_test_support.h"

#include "ZplSettings.h"

#include "DownloadedFontManager.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace {
const uint8_t kUnsetInkModel = 7;  // a value the thread never stores

// Waits for the ink-model thread to finish (it ends within its query's time limit).
void WaitForInkThread(const extui& ui) {
    for (int i = 0; i < 2000 && ui.IsInkThreadRunning(); ++i)
        Sleep(20);
}
}  // namespace

TEST(ExtUiOnPrinter, EveryJobActionReachesThePrinterByteForByte) {
    for (const JobCase& c : JobCases()) {
        SCOPED_TRACE(c.what);
        TestUi t(c.model, nullptr, querytest::FakePort("normal"), DatabaseFor(c.model));
        if (c.controlPrefix)
            ZplSettings(t.Registry()).SetControlPrefix(static_cast<uint8_t>(c.controlPrefix));
        EXPECT_EQ(c.bytes,
                  querytest::SentTo("normal", [&] { t.ui->PrinterAction(nullptr, c.action); }));
    }
}

TEST(ExtUiOnPrinter, TheDialogsJobsReachThePrinterByteForByte) {
    TestUi t(L"QZ Default ZPL", nullptr, querytest::FakePort("normal"));
    ZplSettings settings(t.Registry());
    settings.SetMediaFeedPowerUp(2);
    settings.SetMediaFeedHeadClose(0);
    EXPECT_EQ("^XA\r\n^JUR^MFL,F^JUS\r\n^XZ\r\n", querytest::SentTo("normal", [&] {
                  EXPECT_TRUE(t.ui->SendMediaFeedConfiguration());
              }));
    HeatRateAdjustment record;
    record.Name = L"Label";
    const wchar_t* texts[4] = {L"1", L"2", L"3", L"4"};
    for (int i = 0; i < 4; ++i)
        record.Edits[i].SetText(texts[i]);
    EXPECT_EQ(
        "~!!\r\nDT HOT HEATRATE ADJUST:1\t%\r\nDT COLD HEATRATE ADJUST:2\t%\r\n"
        "TT HOT HEATRATE ADJUST:3\t%\r\nTT COLD HEATRATE ADJUST:4\t%\r\nEND\r\n",
        querytest::SentTo("normal", [&] { EXPECT_TRUE(t.ui->SendHeatRateAdjustment(record)); }));
}

TEST(ExtUiOnPrinter, TheInkModelThreadStoresWhatTheCwcPrinterAnswers) {
    const struct {
        const char* what;
        const wchar_t* model;
        OString port;
        uint8_t stored;
    } cases[] = {
        {"G and L", L"Epson CW-C6000", querytest::FakePort("esclabel"), 0},
        {"another pair", L"Epson CW-C4000", querytest::FakePort("inkother"), 1},
        {"a reply too short for both letters", L"Epson CW-C6000", querytest::FakePort("inkshort"),
         kUnsetInkModel},
        {"nobody listening", L"Epson CW-C6000", querytest::ClosedPort(), kUnsetInkModel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestUi t(c.model, nullptr, c.port);
        ZplSettings settings(t.Registry());
        settings.SetInkModel(kUnsetInkModel);
        t.ui->InitializePrinterInstance();
        WaitForInkThread(*t.ui);
        EXPECT_FALSE(t.ui->IsInkThreadRunning());
        EXPECT_EQ(c.stored, settings.InkModel());
    }
}

TEST(ExtUiOnPrinter, OnlyCwcModelsStartTheInkModelThread) {
    TestUi t(L"QZ Default ZPL", nullptr, querytest::FakePort("esclabel"));
    EXPECT_EQ("", querytest::SentTo("esclabel", [&] {
                  t.ui->InitializePrinterInstance();
                  EXPECT_FALSE(t.ui->IsInkThreadRunning());
              }));
}

TEST(ExtUiOnPrinter, AnObjectDestroyedDuringAnEndlessInkQueryEndsItsThreadAtOnce) {
    // The printer starts its reply and never finishes it, a byte now and then: no quiet time
    // ends the read, only the query's 30 s, the destructor's stop event, or its 10 s wait.
    const char kSet[] = "endless";
    const DWORD kAtOnceMs = 5000;
    std::unique_ptr<TestUi> t(new TestUi(L"Epson CW-C6000", nullptr, querytest::FakePort(kSet)));
    ZplSettings settings(t->Registry());
    settings.SetInkModel(kUnsetInkModel);
    const size_t before = querytest::FakeLog(kSet).size();
    t->ui->InitializePrinterInstance();
    for (int i = 0; i < 500 && querytest::FakeLog(kSet).size() == before; ++i)
        Sleep(20);
    ASSERT_EQ("~H(IMM,I", querytest::FakeLog(kSet).substr(before));
    // Longer than the wait allowed below: a query that could end by itself has ended by now.
    Sleep(kAtOnceMs + 500);
    ASSERT_TRUE(t->ui->IsInkThreadRunning()) << "the query ended without the stop event";
    const DWORD start = GetTickCount();
    t->ui.reset();
    EXPECT_LT(GetTickCount() - start, kAtOnceMs);
    EXPECT_EQ(kUnsetInkModel, settings.InkModel());
}

TEST(ExtUiOnPrinter, RefreshingDownloadedFontsListsThePrintersFontsButNotTheResidentOnes) {
    TestUi t(L"QZ Default ZPL", nullptr, querytest::FakePort("normal"));
    DownloadedFontManager& fonts = t.ui->GetDownloadedFontManager();
    DownloadedFont* gone = new DownloadedFont;
    gone->SetFilePath(L"E:GONE.TTF");
    fonts.Add(gone);
    DownloadedFont* known = new DownloadedFont;
    known->SetFilePath(L"e:arial.ttf");
    fonts.Add(known);
    ASSERT_TRUE(t.ui->RefreshDownloadedFonts(t.page.get()));
    ASSERT_EQ(3u, fonts.GetCount());  // the listing's Z:0.FNT is resident
    EXPECT_FALSE(fonts.GetAt(0)->IsPresent());
    EXPECT_TRUE(fonts.GetAt(1)->IsPresent());
    const DownloadedFont* added = fonts.GetAt(2);
    EXPECT_EQ("E:SWISS.FNT", added->GetFilePath().ToUtf8());
    EXPECT_EQ(L'E', added->GetLocation());
    EXPECT_EQ("SWISS.FNT", added->GetFileName().ToUtf8());
    EXPECT_EQ("Downloaded Font", added->GetFullName().ToUtf8());
    EXPECT_EQ(20000, added->GetSize());
    EXPECT_EQ(0, added->GetFlags());
    EXPECT_TRUE(added->IsPresent());

    TestUi unreachable(L"QZ Default ZPL", nullptr, querytest::ClosedPort());
    DownloadedFont* kept = new DownloadedFont;
    kept->SetFilePath(L"E:KEPT.TTF");
    unreachable.ui->GetDownloadedFontManager().Add(kept);
    EXPECT_FALSE(unreachable.ui->RefreshDownloadedFonts(unreachable.page.get()));
    EXPECT_FALSE(unreachable.ui->GetDownloadedFontManager().GetAt(0)->IsPresent());
}
