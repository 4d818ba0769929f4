// The UI data object against the fake printer on loopback: the printer actions' jobs reach
// it byte for byte through the spooler interface, the ink-model thread stores what a CW-C
// printer answers (and nothing when it cannot tell), a UI object destroyed while the thread
// reads a reply that never ends ends it at once, and the downloaded-font list follows the
// printer's. Every query (status, script, listing, upload, information, ink model) fails on
// a reply that is silent, cut by the printer's close, oversized or out of shape, and takes a
// whole or late one; the file system refuses names holding the printer's prefixes and waits
// for the ink-model thread's query.
#include "extui_test_support.h"
#include "query_test_support.h"

#include "PrinterQuery.h"
#include "ProtocolInterface_ZPL.h"
#include "ZplSettings.h"

#include "CommunicationLayer/PortMonitor.h"
#include "DownloadedFontManager.h"
#include "DriverFactory.h"
#include "FileSystem.h"
#include "PrinterContextManagers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <sstream>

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
    // "At once" is judged against that wait, with room: under half of it.
    const char kSet[] = "endless";
    const DWORD kAtOnceMs = extui::kInkThreadWaitMs / 2;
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

// --- replies that are not whole ------------------------------------------------------------

namespace {
// A plain ZPL model: no extended status or label counter, whose silent steps would add their
// own waits to every poll.
const wchar_t kPlainModel[] = L"Plain ZPL";
const char kPlainModels[] = R"({"Plain ZPL": {"Model": {}, "Features":
                                 {"~Memory.Options": ["E"], "~Command.HH": true}}})";

// How each reply set of the fake answers: its reply as whole, never, cut by its close, late
// (first byte after 0.6 s, the upload in two parts 0.6 s apart), past the reply limit, or in
// the wrong shape. limitMs is the callers' limit where they take one.
struct ReplyColumn {
    const char* what;
    const char* set;
    uint32_t limitMs;
    bool whole;  // what the caller sees: the reply, or a failure
};
const ReplyColumn kReplyColumns[] = {
    {"whole", "esclabel", 3000, true},        {"silent", "silent", 800, false},
    {"cut at its close", "cut", 3000, false}, {"late", "late", 3000, true},
    {"oversized", "huge", 60000, false},      {"wrong shape", "shape", 3000, false},
};

// Each query as its caller makes it; true when the caller got the whole reply (checked
// against the template where the caller hands the bytes on).
bool Status(const ReplyColumn& c) {
    static const std::shared_ptr<const ModelDatabase> db = Inline(kPlainModels);
    TestUi t(kPlainModel, nullptr, querytest::FakePort(c.set), db);
    if (!DriverFactory::IsRegistered(L"CONFIG_ZPL:ProtocolInterface"))
        DriverFactory::Register(L"CONFIG_ZPL:ProtocolInterface", &ProtocolInterface_ZPL::Create);
    CommunicationLayer::PortMonitor monitor(t.ui->GetPrinterInfo(), L"CONFIG_ZPL");
    EXPECT_TRUE(monitor.Open());
    // The fake closes after each reply, as a printer that restarts: the next poll reaches
    // it again.
    bool answered = true;
    for (int poll = 0; poll < (c.whole ? 2 : 1); ++poll) {
        CommunicationLayer::StatusResponse status;
        answered = monitor.Poll(status) && answered;
        EXPECT_EQ(answered, status.HasStatus()) << "poll " << poll;
    }
    return answered;
}

bool Script(const ReplyColumn& c) {
    TestUi t(L"QZ Default ZPL", nullptr, querytest::FakePort(c.set));
    std::string reply;
    const int32_t rc =
        PrinterInstanceContextManager::RunCommandScript(*t.ui, "~HS", c.limitMs, reply);
    if (rc != ContextOk)
        return false;
    EXPECT_EQ(querytest::Template("normal", "HS"), reply);
    return true;
}

bool Listing(const ReplyColumn& c) {
    TestUi t(L"QZ Default ZPL", nullptr, querytest::FakePort(c.set));
    t.ui->GetCommandStream().SetQueryTimeout(c.limitMs);
    FSDirectory directory;
    if (t.ui->GetPrinterFileSystem()->GetDirectory(L"E:", directory) != FS_OK)
        return false;
    EXPECT_EQ(3u, directory.Files.size());
    return true;
}

bool Upload(const ReplyColumn& c) {
    TestUi t(L"QZ Default ZPL", nullptr, querytest::FakePort(c.set));
    t.ui->GetCommandStream().SetQueryTimeout(c.limitMs);
    std::string bytes;
    if (t.ui->GetPrinterFileSystem()->ReadFile(L"R:LOGO.GRF", bytes) != FS_OK)
        return false;
    EXPECT_EQ(querytest::Template("normal", "HG"), bytes);
    return true;
}

bool InformationPage(const ReplyColumn& c) {
    TestUi t(L"QZ Default ZPL", nullptr, querytest::FakePort(c.set));
    t.ui->GetCommandStream().SetQueryTimeout(c.limitMs);
    PrinterQuery query(t.page.get(), &t.ui->GetCommandStream());
    const bool answered = query.Execute(
        PrinterQuery::HostIdentification | PrinterQuery::HostStatus | PrinterQuery::HostMemory |
        PrinterQuery::Directory | PrinterQuery::ConfigurationListing);
    if (answered) {
        EXPECT_EQ(L"V75.19.15Z", query.GetFields().GetString(L"Firmware-Version").str());
        EXPECT_EQ(5, query.GetDirectoryList().GetCount());
    }
    return answered;
}

bool InkModel(const ReplyColumn& c) {
    TestUi t(L"Epson CW-C6000", nullptr, querytest::FakePort(c.set));
    ZplSettings settings(t.Registry());
    settings.SetInkModel(kUnsetInkModel);
    t.ui->InitializePrinterInstance();
    if (std::string(c.set) == "silent") {
        // Its limit is 30 s: well past the quiet line it still waits, then ends with the
        // object, having stored nothing.
        Sleep(1500);
        EXPECT_TRUE(t.ui->IsInkThreadRunning());
        return false;
    }
    WaitForInkThread(*t.ui);
    EXPECT_FALSE(t.ui->IsInkThreadRunning());
    const uint8_t stored = settings.InkModel();
    EXPECT_TRUE(stored == 0 || stored == kUnsetInkModel) << int(stored);
    return stored == 0;  // "GL"
}
}  // namespace

TEST(ExtUiOnPrinter, EachQueryFailsOnAReplyThatIsNotWholeAndTakesAWholeOne) {
    const struct {
        const char* what;
        bool (*ask)(const ReplyColumn&);
    } rows[] = {
        {"status", &Status},
        {"script", &Script},
        {"listing", &Listing},
        {"upload", &Upload},
        {"information page", &InformationPage},
        {"ink model", &InkModel},
    };
    std::ostringstream table;
    table << "query               ";
    for (const ReplyColumn& c : kReplyColumns)
        table << " | " << c.what;
    table << "\n";
    for (const auto& row : rows) {
        table << row.what << std::string(20 - strlen(row.what), ' ');
        for (const ReplyColumn& c : kReplyColumns) {
            SCOPED_TRACE(std::string(row.what) + ", " + c.what);
            const DWORD start = GetTickCount();
            const bool whole = row.ask(c);
            EXPECT_EQ(c.whole, whole);
            table << " | " << (whole ? "reply" : "failed") << " " << (GetTickCount() - start)
                  << " ms";
        }
        table << "\n";
    }
    std::cout << table.str();
}

TEST(ExtUiOnPrinter, TheFileSystemRefusesNamesHoldingThePrintersLoadedPrefixes) {
    TestUi t(L"QZ Default ZPL", nullptr, querytest::FakePort("normal"));
    ZplSettings settings(t.Registry());
    ASSERT_TRUE(settings.SetFormatPrefix('_'));
    ASSERT_TRUE(settings.SetControlPrefix('#'));
    // Loaded as the printer actions load them.
    extstream& stream = t.ui->GetCommandStream();
    stream.SetModel(t.ui->GetModel());
    stream.LoadSettings();
    ASSERT_EQ('_', stream.GetFormatPrefix());
    FileSystem* fs = t.ui->GetPrinterFileSystem();
    for (const wchar_t* name : {L"E:A_XZ_XA_JUF_XZ.GRF", L"E:#JR.GRF", L"E:^JUF.GRF"}) {
        SCOPED_TRACE(OString(name).ToUtf8());
        EXPECT_EQ("", querytest::SentTo("normal", [&] {
                      EXPECT_EQ(FS_FAILED, fs->DeleteFileW(name));
                      EXPECT_EQ(FS_FAILED, fs->CopyFileW(L"E:LOGO.GRF", name));
                      std::string bytes;
                      EXPECT_EQ(FS_FAILED, fs->ReadFile(name, bytes));
                  }));
    }
    EXPECT_EQ("_XA_IDE:LOGO-1.GRF_XZ", querytest::SentTo("normal", [&] {
                  EXPECT_EQ(FS_OK, fs->DeleteFileW(L"E:LOGO-1.GRF"));
              }));
}

TEST(ExtUiOnPrinter, AListingWaitsForTheInkModelQueryOnTheSameStream) {
    TestUi t(L"Epson CW-C6000", nullptr, querytest::FakePort("late"));
    ZplSettings settings(t.Registry());
    settings.SetInkModel(kUnsetInkModel);
    const size_t before = querytest::FakeLog("late").size();
    t.ui->InitializePrinterInstance();
    // The thread's request is out; its reply comes 0.6 s later.
    for (int i = 0; i < 500 && querytest::FakeLog("late").size() == before; ++i)
        Sleep(5);
    ASSERT_TRUE(t.ui->IsInkThreadRunning());
    FSDirectory directory;
    EXPECT_EQ(FS_OK, t.ui->GetPrinterFileSystem()->GetDirectory(L"E:", directory));
    EXPECT_EQ(3u, directory.Files.size());
    WaitForInkThread(*t.ui);
    EXPECT_EQ(0, settings.InkModel()) << "the thread kept its own reply";
    EXPECT_EQ("~H(IMM,I\x02^HWE:*.*,c\x03", querytest::FakeLog("late").substr(before));
}
