// The printer information page, the memory dialog and the clean print head dialog on real
// windows under Xvfb, opened through their printer actions (and the memory dialog through
// the printer file system's format operation), beside the fake printer on loopback: what the
// information page shows of each reply, the bytes each memory button and each cleaning level
// send (and that the erasing ones ask first), and what OK and Cancel leave in the settings.
#include "extui_test_support.h"
#include "ppPrinterInformation.h"

#include "FileSystem_ZPL.h"
#include "FrameworkDialogIds.h"
#include "FrameworkStrings.h"
#include "InfoPageIds.h"
#include "PrinterActions.h"
#include "ZplSettings.h"
#include "extconfig.h"
#include "fake_printer_log.h"
#include "page_harness.h"
#include "test_env.h"

#include "SpoolerInterface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {
const wchar_t kZplModel[] = L"QZ Default ZPL";           // locations E and R, ^HH
const wchar_t kCardModel[] = L"QZ Industrial 300 RFID";  // locations E, B and R
const wchar_t kRamOnlyModel[] = L"Argox PPLZ 203";       // R alone
const wchar_t kWithoutListingModel[] = L"QZ Kiosk 203";  // no ^HH
const wchar_t kKorrandModel[] = L"Korrand ZPL 203";      // no formats and images
const wchar_t kCwc4000Model[] = L"Epson CW-C4000";       // ink model, ink-jet, clean head
const wchar_t kEscFlashModel[] = L"ESC with flash";      // ESC/Label with location E
const char kEscFlashModels[] = R"({"ESC with flash": {"Model": {},
    "Features": {"~Language.ESCLabel": true, "~Memory.Options": ["E"]}}})";
const uint8_t kUnsetInkModel = 7;  // a value the page never stores

std::vector<std::string> Fresh(const char* set, size_t before) {
    const std::vector<std::string> all = fakeprinter::Connections(set);
    return before < all.size()
               ? std::vector<std::string>(all.begin() + static_cast<long>(before), all.end())
               : std::vector<std::string>{};
}

// Jobs go on to the fake printer as they would through the port; their names stay here.
// Written on the UI thread; read by the test's thread once the UI thread has handled the
// input that sent them.
class NamingSink : public SpoolerInterface {
public:
    explicit NamingSink(const char* set)
        : m_printer(TcpSpooler::FromAddress(OString(fakeprinter::Port(set)))) {}
    bool StartDocument(const OString& jobName) override {
        m_names.push_back(jobName.ToUtf8());
        return m_printer->StartDocument(jobName);
    }
    bool WriteData(const void* data, size_t length) override {
        return m_printer->WriteData(data, length);
    }
    bool EndDocument() override { return m_printer->EndDocument(); }
    void AbortDocument() override { m_printer->AbortDocument(); }
    std::vector<std::string> Names() const { return m_names; }

private:
    std::unique_ptr<TcpSpooler> m_printer;
    std::vector<std::string> m_names;
};

// The UI thread's message box once it shows (null after the harness's wait).
HWND WaitBox(const pagetest::UiThread& ui) {
    for (DWORD waited = 0; waited < pagetest::kWaitMs; waited += 20) {
        for (HWND window : pagetest::ThreadDialogs(ui.Id()))
            if (!pagetest::BoxText(window).IsEmpty())
                return window;
        Sleep(20);
    }
    return nullptr;
}

// --- information -------------------------------------------------------------------------

struct Information {
    std::vector<std::string> titles;
    std::vector<std::string> lines;  // of every tab
    std::string panel;
};

// Opens the information page through its printer action, reads what it shows and closes it.
Information OpenInformation(uitest::TestUi& t, const std::string& shot) {
    Information shown;
    pagetest::UiThread thread([&]() -> INT_PTR {
        t.ui->PrinterAction(t.page.get(), PA_INFORMATION);
        return 0;
    });
    HWND dialog = thread.WaitDialog(ppInformation::kTemplate);
    EXPECT_TRUE(dialog);
    if (!dialog)
        return shown;
    SendMessageW(dialog, WM_NULL, 0, 0);  // the page has been filled
    const auto* page = dynamic_cast<const ppInformation*>(prtpage::FromWindow(dialog));
    EXPECT_TRUE(page);
    if (page) {
        for (const ppInformation::Tab& tab : page->GetTabs()) {
            shown.titles.push_back(tab.Title.ToUtf8());
            for (const OString& line : tab.Lines)
                shown.lines.push_back(line.ToUtf8());
        }
    }
    shown.panel = pagetest::Text(dialog, IDC_INFO_PANEL).ToUtf8();
    EXPECT_EQ("", pagetest::Shot(dialog, "zplinfo_" + shot));
    pagetest::Ok(dialog);
    EXPECT_TRUE(thread.Wait());
    EXPECT_EQ("", thread.Error());
    return shown;
}
}  // namespace

TEST(InfoPages, TheInformationPageShowsEachReplyUnderItsTabAndNeverThePassword) {
    const std::vector<std::string> everyTab = {"Printer",     "Memory Status",
                                               "Media",       "Printer Configuration",
                                               "Host Status", "Directory Listing"};
    const std::vector<std::string> withoutListing = {"Printer", "Memory Status", "Media",
                                                     "Host Status", "Directory Listing"};
    const std::vector<std::string> zplQueries = {"~HI", "~HS", "~HM", "^XA^HW*:*.*^XZ",
                                                 "^XA^HH^XZ"};
    const std::vector<std::string> escQueries = {"~HI", "~HS", "~HM", "^XA^HW*:*.*,c^XZ",
                                                 "~H(IMM,I"};
    const struct {
        const char* what;
        const wchar_t* model;
        const char* set;  // null: nobody listens
        bool restricted;
        std::vector<std::string> titles;
        std::vector<std::string> queries;
        std::vector<std::string> shows;       // whole lines
        std::vector<std::string> neverShows;  // parts of any line
        uint8_t inkModel;                     // stored afterwards
    } cases[] = {
        {"a ZPL printer with its configuration listing",
         kZplModel,
         "normal",
         false,
         everyTab,
         zplQueries,
         {"Model:\tZT410-200dpi", "Resolution:\t8 dots/mm", "Firmware:\tV75.19.15Z", "Security",
          "Password:\t********", "Installed options", "RFID-OPTION", "Total:\t8192",
          "Available:\t7800", "In use:\t800", "Static RAM:\tInstalled", "Formats:\t2", "Images:\t5",
          "Print method:\tThermal Transfer", "Print mode:\tTear-Off", "Media type:\tNon-Continuous",
          "Label length:\t1245 dots", "Baud rate:\t9600", "Parity:\tNone", "DARKNESS\t+10.0",
          "NONRESET CNTR\t1,234 LABELS", "Paper out:\tNo", "Ribbon out:\tNo", "Paused:\tYes",
          "Head open:\tYes", "Head temperature:\tOver Temperature", "Receive buffer:\tFull",
          "Communication diagnostics:\tOff", "File\tSize (bytes)",
          // Z:LOGO.GRF stands for R:LOGO.GRF; every file counts.
          "Z:LOGO.GRF\t4321", "E:FORMAT1.ZPL\t567", "E:ARIAL.TTF\t65432", "E:SWISS.FNT\t20000",
          "Z:0.FNT\t12345", "Files:\t5", "Bytes:\t102665"},
         {"R:LOGO.GRF", "Ink set"},
         kUnsetInkModel},
        {"a restricted page",
         kZplModel,
         "normal",
         true,
         everyTab,
         zplQueries,
         {"Model:\tZT410-200dpi"},
         {"Security", "Password"},
         kUnsetInkModel},
        {"a model without the configuration listing",
         kWithoutListingModel,
         "normal",
         false,
         withoutListing,
         {"~HI", "~HS", "~HM", "^XA^HW*:*.*^XZ"},
         {"Model:\tZT410-200dpi", "Files:\t5"},
         {"DARKNESS"},
         kUnsetInkModel},
        {"listing lines named by fewer than two characters, and a single file",
         kZplModel,
         "information",
         false,
         everyTab,
         zplQueries,
         {"DARKNESS\t+10.0", "AB\tON", "Password:\t********", "E:FORMAT1.ZPL\t567", "Files:\t1",
          "Bytes:\t567"},
         {"7319", "ORPHAN", "X\t12", "No files"},
         kUnsetInkModel},
        {"a Korrand printer, which counts no formats or images",
         kKorrandModel,
         "korrand",
         false,
         withoutListing,
         {"~HI", "~HS", "~HM", "^XA^HW*:*.*^XZ"},
         {"Model:\tKR-200", "Resolution:\t8 dots/mm", "In use:\t800"},
         {"Formats:", "Images:"},
         kUnsetInkModel},
        {"a CW-C printer naming its ink model",
         kCwc4000Model,
         "inkother",
         false,
         withoutListing,
         escQueries,
         {"Ink set:\tMatte", "Print method:\tInkjet", "Paper out:\tNo"},
         {"Ribbon out", "Head temperature"},
         1},
        {"a CW-C printer silent to the ink query",
         kCwc4000Model,
         "normal",
         false,
         withoutListing,
         escQueries,
         {"Model:\tZT410-200dpi"},
         {"Ink set"},
         kUnsetInkModel},
        {"nobody listening", kZplModel, nullptr, false, {}, {}, {}, {"Model"}, kUnsetInkModel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OString port = c.set
                                 ? OString(fakeprinter::Port(c.set))
                                 : L"127.0.0.1:" + OString::FromInt(testenv::UnusedLoopbackPort());
        uitest::TestUi t(c.model, nullptr, port);
        t.ui->GetCommandStream().SetQueryTimeout(2000);  // a silent query waits for all of it
        t.ui->SetRestricted(c.restricted);
        ZplSettings(t.Registry()).SetInkModel(kUnsetInkModel);
        const size_t before = c.set ? fakeprinter::Connections(c.set).size() : 0;
        const Information shown =
            OpenInformation(t, std::to_string(&c - cases) + "_" + (c.set ? c.set : "none"));
        EXPECT_EQ(c.titles, shown.titles);
        if (c.set) {
            EXPECT_THAT(Fresh(c.set, before), ElementsAreArray(c.queries));
        }
        for (const std::string& line : c.shows)
            EXPECT_THAT(shown.lines, testing::Contains(line));
        for (const std::string& part : c.neverShows)
            for (const std::string& line : shown.lines)
                EXPECT_EQ(std::string::npos, line.find(part)) << line;
        EXPECT_EQ(c.inkModel, ZplSettings(t.Registry()).InkModel());
        if (!c.set) {
            EXPECT_EQ(t.ui->GetString(IDS_INFORMATION_FAILED).ToUtf8(), shown.panel);
        }
        for (const std::string& logged : pagetest::UiLog(*t.ui))
            EXPECT_EQ(std::string::npos, logged.find("7319")) << logged;
    }
}

TEST(InfoPages, AQueryWithoutItsWholeReplyShowsTheFailureAndNoEmptyFields) {
    // Silent to the status query, every reply cut by the close, the status in the wrong shape.
    for (const char* set : {"silent", "cut", "shape"}) {
        SCOPED_TRACE(set);
        uitest::TestUi t(kZplModel, nullptr, OString(fakeprinter::Port(set)));
        t.ui->GetCommandStream().SetQueryTimeout(1000);
        const Information shown = OpenInformation(t, std::string("failed_") + set);
        EXPECT_TRUE(shown.titles.empty());
        EXPECT_TRUE(shown.lines.empty());
        EXPECT_EQ(t.ui->GetString(IDS_INFORMATION_FAILED).ToUtf8(), shown.panel);
    }
}

TEST(InfoPages, SixtyFourBitSizesAtTheirLimitsAddUpWithoutWrapping) {
    // Memory in use from available and free at the ends of the range, and two files of the
    // largest size.
    uitest::TestUi t(kZplModel, nullptr, OString(fakeprinter::Port("limits")));
    const Information shown = OpenInformation(t, "limits");
    EXPECT_THAT(shown.lines, testing::Contains("In use:\t9223372036854775807"));
    EXPECT_THAT(shown.lines, testing::Contains("Files:\t2"));
    EXPECT_THAT(shown.lines, testing::Contains("Bytes:\t9223372036854775807"));
}

// --- memory --------------------------------------------------------------------------------

namespace {
// The memory dialog opened through its printer action, on the UI thread of its own.
struct MemoryDialog {
    explicit MemoryDialog(uitest::TestUi& t)
        : thread([&t]() -> INT_PTR {
              t.ui->PrinterAction(t.page.get(), PA_MEMORY);
              return 0;
          }),
          window(thread.WaitDialog(L"DLG_MEMORYFORMAT")) {}
    pagetest::UiThread thread;
    HWND window;
};

struct ButtonStates {
    bool format, directory, deleteAll, reset;
    bool operator==(const ButtonStates& o) const {
        return format == o.format && directory == o.directory && deleteAll == o.deleteAll &&
               reset == o.reset;
    }
};
std::ostream& operator<<(std::ostream& out, const ButtonStates& b) {
    return out << "format " << b.format << ", directory " << b.directory << ", delete all "
               << b.deleteAll << ", reset " << b.reset;
}
std::string SelectedLocation(HWND dialog) {
    const int index = pagetest::Selection(dialog, IDC_MEMORY_LOCATION);
    return index < 0 ? "" : pagetest::ItemText(dialog, IDC_MEMORY_LOCATION, index).ToUtf8();
}
ButtonStates Buttons(HWND dialog) {
    return {pagetest::Enabled(dialog, IDC_MEMORY_FORMAT),
            pagetest::Enabled(dialog, IDC_MEMORY_DIRECTORY),
            pagetest::Enabled(dialog, IDC_MEMORY_DELETE_ALL),
            pagetest::Enabled(dialog, IDC_MEMORY_RESET)};
}

// The question a memory button asks about the flash memory.
OString FlashQuestion(const extui& ui, uint32_t textId) {
    return OString::Format(ui.GetString(textId).c_str(), ui.GetString(IDS_LOCATION_FLASH).c_str(),
                           L"E:");
}
}  // namespace

TEST(InfoPages, EachMemoryButtonSendsItsJobAfterAYesAndTellsTheCacheWhatIsGone) {
    const std::string formatE = "^XA\r\n^JBE\r\n^XZ\r\n";
    const struct {
        const char* what;
        int button;
        uint32_t question;  // 0: none asked
        int answer;
        bool framing;
        std::vector<std::string> sent;
        std::vector<std::string> jobs;
        bool cacheNotice;
    } cases[] = {
        {"format",
         IDC_MEMORY_FORMAT,
         IDS_MEMORY_CONFIRM_FORMAT,
         IDYES,
         true,
         {formatE},
         {"Format Flash Memory"},
         true},
        {"format refused", IDC_MEMORY_FORMAT, IDS_MEMORY_CONFIRM_FORMAT, IDNO, true, {}, {}, false},
        {"directory",
         IDC_MEMORY_DIRECTORY,
         0,
         0,
         true,
         {"^XA\r\n^WDE:*.*\r\n^XZ\r\n"},
         {"Print Memory Contents"},
         false},
        {"delete all",
         IDC_MEMORY_DELETE_ALL,
         IDS_MEMORY_CONFIRM_DELETE_ALL,
         IDYES,
         true,
         {"^XA\r\n^IDE:*.*\r\n^XZ\r\n"},
         {"Print Memory Contents"},
         true},
        {"delete all refused",
         IDC_MEMORY_DELETE_ALL,
         IDS_MEMORY_CONFIRM_DELETE_ALL,
         IDNO,
         true,
         {},
         {},
         false},
        {"reset",
         IDC_MEMORY_RESET,
         IDS_MEMORY_CONFIRM_RESET,
         IDYES,
         true,
         {"~JB"},
         {"Reset Optional Memory"},
         true},
        {"reset refused", IDC_MEMORY_RESET, IDS_MEMORY_CONFIRM_RESET, IDNO, true, {}, {}, false},
        {"format without ZPL framing",
         IDC_MEMORY_FORMAT,
         IDS_MEMORY_CONFIRM_FORMAT,
         IDYES,
         false,
         {"\x02^JBE\r\n\x03"},
         {"Format Flash Memory"},
         true},
    };
    NamingSink sink("normal");
    uitest::TestUi t(kZplModel, &sink);
    MemoryDialog memory(t);
    ASSERT_TRUE(memory.window);
    EXPECT_EQ("Flash Memory", SelectedLocation(memory.window));
    EXPECT_EQ("", pagetest::Shot(memory.window, "zplinfo_memory"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t.ui->GetCommandStream().SetZPLFraming(c.framing);
        const size_t connections = fakeprinter::Connections("normal").size();
        const size_t jobs = sink.Names().size();
        const size_t notices = t.ui->GetCommandStream().GetCacheActions().size();
        pagetest::Script script(memory.thread, t.ui->GetLocale());
        if (c.question)
            script.BoxSaying(FlashQuestion(*t.ui, c.question), c.answer);
        pagetest::Click(memory.window, c.button);
        EXPECT_THAT(Fresh("normal", connections), ElementsAreArray(c.sent));
        const std::vector<std::string> names = sink.Names();
        EXPECT_THAT(std::vector<std::string>(names.begin() + static_cast<long>(jobs), names.end()),
                    ElementsAreArray(c.jobs));
        const std::vector<CacheActionRecord>& actions = t.ui->GetCommandStream().GetCacheActions();
        ASSERT_EQ(notices + (c.cacheNotice ? 1 : 0), actions.size());
        if (c.cacheNotice) {
            EXPECT_EQ(extui::kCacheActionClearDrive, actions.back().Kind);
            EXPECT_EQ(static_cast<uint32_t>('E'), actions.back().Value);
        }
        EXPECT_EQ(c.question
                      ? std::vector<std::string>{"box \"" +
                                                 FlashQuestion(*t.ui, c.question).ToUtf8() + "\""}
                      : std::vector<std::string>{},
                  script.Seen());
        EXPECT_THAT(script.Failures(), IsEmpty());
    }
    pagetest::Cancel(memory.window);
    ASSERT_TRUE(memory.thread.Wait());
}

TEST(InfoPages, TheMemoryDialogOffersTheModelsLocationsAndOnlyTheButtonsThatFitTheChoice) {
    const struct {
        const char* what;
        const wchar_t* model;
        uint8_t stored;     // "UserSettings:Memory Type", 0: none
        uint8_t fromFiles;  // the file system's drive, 0: none
        std::vector<std::string> offered;
        bool listEnabled;
        std::string selected;
        ButtonStates buttons;
    } cases[] = {
        {"flash by default",
         kZplModel,
         0,
         0,
         {"Flash Memory", "RAM"},
         true,
         "Flash Memory",
         {true, true, true, true}},
        {"RAM cannot be formatted or reset",
         kZplModel,
         'R',
         0,
         {"Flash Memory", "RAM"},
         true,
         "RAM",
         {false, true, true, false}},
        {"flash cannot be reset on ESC/Label",
         kEscFlashModel,
         0,
         0,
         {"Flash Memory", "RAM"},
         true,
         "Flash Memory",
         {true, true, true, false}},
        {"a single location is chosen whatever was stored",
         kRamOnlyModel,
         'E',
         0,
         {"RAM"},
         false,
         "RAM",
         {false, true, true, false}},
        {"the file system's drive wins over the stored one",
         kCardModel,
         'E',
         'B',
         {"Flash Memory", "Memory Card B", "RAM"},
         true,
         "Memory Card B",
         {true, true, true, true}},
        {"a drive the model lacks leaves nothing chosen and nothing to send",
         kCardModel,
         'E',
         'A',
         {"Flash Memory", "Memory Card B", "RAM"},
         true,
         "",
         {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uitest::TestUi t(c.model, nullptr, L"USB001",
                         std::wstring(c.model) == kEscFlashModel ? uitest::Inline(kEscFlashModels)
                                                                 : nullptr);
        if (c.stored)
            ZplSettings(t.Registry()).SetMemoryType(c.stored);
        if (c.fromFiles)
            t.ui->SetUserData(FileSystem_ZPL::kDefaultMemoryLocation, c.fromFiles);
        MemoryDialog memory(t);
        ASSERT_TRUE(memory.window);
        std::vector<std::string> offered;
        for (int i = 0; i < pagetest::ItemCount(memory.window, IDC_MEMORY_LOCATION); ++i)
            offered.push_back(pagetest::ItemText(memory.window, IDC_MEMORY_LOCATION, i).ToUtf8());
        EXPECT_EQ(c.offered, offered);
        EXPECT_EQ(c.listEnabled, pagetest::Enabled(memory.window, IDC_MEMORY_LOCATION));
        EXPECT_EQ(c.selected, SelectedLocation(memory.window));
        EXPECT_EQ(c.buttons, Buttons(memory.window));
        pagetest::Cancel(memory.window);
        ASSERT_TRUE(memory.thread.Wait());
    }
}

TEST(InfoPages, OkRemembersTheChosenLocationAndCancelLeavesTheSettingsAsTheyWere) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        uitest::TestUi t(kZplModel, nullptr);
        const pagetest::Snapshot before =
            pagetest::TakeSnapshot(t.ui->GetConfig(), GetDriverConfigSize(), t.printer.Name());
        MemoryDialog memory(t);
        ASSERT_TRUE(memory.window);
        pagetest::Select(memory.window, IDC_MEMORY_LOCATION, 1);
        EXPECT_EQ("RAM", SelectedLocation(memory.window));
        EXPECT_EQ((ButtonStates{false, true, true, false}), Buttons(memory.window));
        if (ok)
            EXPECT_TRUE(pagetest::OkCloses(memory.window));
        else
            pagetest::Cancel(memory.window);
        ASSERT_TRUE(memory.thread.Wait());
        const pagetest::Snapshot after =
            pagetest::TakeSnapshot(t.ui->GetConfig(), GetDriverConfigSize(), t.printer.Name());
        if (ok)
            EXPECT_EQ('R', ZplSettings(t.Registry()).MemoryType());
        else
            EXPECT_EQ("", pagetest::Differences(before, after));
    }
}

TEST(InfoPages, TheFileSystemsFormatOpensTheDialogOnItsDriveAndEachJobTakesThePrintersPrefixes) {
    uitest::TestUi t(kCardModel, nullptr, OString(fakeprinter::Port("normal")));
    // Stored after the UI object started: only a fresh load of the settings sees them.
    ZplSettings settings(t.Registry());
    settings.SetControlPrefix('#');
    settings.SetFormatPrefix('$');
    FileSystem* files = t.ui->GetPrinterFileSystem();
    ASSERT_TRUE(files);
    pagetest::UiThread thread([&]() -> INT_PTR { return files->FormatDrive(L"B:"); });
    HWND dialog = thread.WaitDialog(L"DLG_MEMORYFORMAT");
    ASSERT_TRUE(dialog);
    EXPECT_EQ("Memory Card B", SelectedLocation(dialog));
    pagetest::Script script(thread, t.ui->GetLocale());
    script.BoxSaying(OString::Format(t.ui->GetString(IDS_MEMORY_CONFIRM_RESET).c_str(),
                                     t.ui->GetString(IDS_LOCATION_CARD_B).c_str(), L"B:"),
                     IDYES);
    const size_t before = fakeprinter::Connections("normal").size();
    pagetest::Click(dialog, IDC_MEMORY_DIRECTORY);
    pagetest::Click(dialog, IDC_MEMORY_RESET);
    EXPECT_THAT(Fresh("normal", before), ElementsAre("$XA\r\n$WDB:*.*\r\n$XZ\r\n", "#JB"));
    EXPECT_THAT(script.Failures(), IsEmpty());
    pagetest::Cancel(dialog);
    ASSERT_TRUE(thread.Wait());
    uintptr_t drive = 0;
    EXPECT_FALSE(t.ui->GetUserData(FileSystem_ZPL::kDefaultMemoryLocation, drive));
}

// --- clean print head --------------------------------------------------------------------

TEST(InfoPages, CleaningSendsItsLevelAndHeavyCleaningAsksInABoxTheDialogOwns) {
    const struct {
        const char* what;
        bool heavy;
        int answer;  // of the warning; 0: none shown
        std::vector<std::string> sent;
        bool closes;
    } cases[] = {
        {"normal cleaning asks nothing", false, 0, {"~J(MCL,A"}, true},
        {"heavy cleaning cancelled in the warning", true, IDCANCEL, {}, false},
        {"heavy cleaning confirmed", true, IDOK, {"~J(MCL,H"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NamingSink sink("normal");
        uitest::TestUi t(kCwc4000Model, &sink);
        const size_t before = fakeprinter::Connections("normal").size();
        pagetest::UiThread thread([&]() -> INT_PTR {
            t.ui->PrinterAction(t.page.get(), PA_CLEAN_HEAD);
            return 0;
        });
        HWND dialog = thread.WaitDialog(L"DLG_CLEANPRINTHEAD");
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(pagetest::Checked(dialog, IDC_CLEAN_NORMAL));
        if (c.heavy)
            pagetest::Click(dialog, IDC_CLEAN_HEAVY);
        EXPECT_EQ("", pagetest::Shot(dialog, std::string("zplinfo_clean_") +
                                                 (c.heavy ? "heavy" : "normal")));
        pagetest::Ok(dialog);
        if (c.answer) {
            HWND box = WaitBox(thread);
            ASSERT_TRUE(box);
            EXPECT_EQ(t.ui->GetString(IDS_CLEAN_HEAVY_WARNING), pagetest::BoxText(box));
            // Owned by the dialog, which waits beneath it.
            EXPECT_EQ(dialog, GetWindow(box, GW_OWNER));
            EXPECT_FALSE(IsWindowEnabled(dialog));
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(c.answer, BN_CLICKED), 0);
        }
        EXPECT_EQ(c.closes, thread.Wait(c.closes ? pagetest::kWaitMs : 2000));
        if (!c.closes) {
            EXPECT_TRUE(IsWindow(dialog));
            pagetest::Cancel(dialog);
            ASSERT_TRUE(thread.Wait());
        }
        EXPECT_THAT(Fresh("normal", before), ElementsAreArray(c.sent));
        EXPECT_EQ(c.sent.empty() ? std::vector<std::string>{}
                                 : std::vector<std::string>{"Clean Print Head"},
                  sink.Names());
    }
}
