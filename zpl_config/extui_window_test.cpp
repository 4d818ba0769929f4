// Printer actions from a page with a real window (on the test display), on a UI thread of
// their own, whose boxes, dialogs and sheets the page harness's script drives: the erasing
// actions' box asks first ("No" sends nothing, "Yes" the action's job); the framework's cutter
// dialogs and the EPC Gen2 tab store what their OK confirms where the next job reads it.
#include "extui_test_support.h"

#include "FrameworkDialogIds.h"
#include "JobDialect.h"
#include "PrinterActions.h"
#include "PrinterSetup.h"
#include "RFIDSettings.h"
#include "extconfig.h"
#include "page_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace uitest;

namespace {

// A page with a top-level window of its own, made on the thread that runs the action.
class WindowPage : public prtpage {
public:
    explicit WindowPage(prtui* ui) : prtpage(ui) {
        m_hwnd = CreateWindowExW(0, L"STATIC", L"Printer page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                 0, 300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~WindowPage() override { DestroyWindow(m_hwnd); }
};

// A printer action run from a window page on a UI thread of its own; the body answers whether
// the page had its window.
struct ActionOnWindow {
    ActionOnWindow(TestUi& t, uint32_t action)
        : ui([&t, action]() -> INT_PTR {
              WindowPage page(t.ui.get());
              if (!page.GetWindow())
                  return 0;
              t.ui->PrinterAction(&page, action);
              return 1;
          }) {}
    pagetest::UiThread ui;
};

}  // namespace

TEST(ExtUiWindow, ErasingActionsSendNothingOnNoAndTheirJobOnYes) {
    const struct {
        uint32_t action;
        int answer;
        const char* bytes;  // null: no job
    } cases[] = {
        {PA_FACTORY_DEFAULTS, IDNO, nullptr},
        {PA_FACTORY_DEFAULTS, IDYES, "^XA\r\n^JUF^XZ\r\n"},
        {PA_RESET, IDNO, nullptr},
        {PA_RESET, IDYES, "~JR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + (c.answer == IDYES ? " yes" : " no"));
        MemorySpooler sink;
        TestUi t(L"QZ Default ZPL", &sink);
        std::wstring caption;  // of the box, written by the script's handler before the action ends
        ActionOnWindow run(t, c.action);
        pagetest::Script script(run.ui, t.ui->GetLocale());
        script.Roots();  // as the action makes them, owned or not
        script.AnyWindow([&](HWND box) {
            caption = dialogdriver::Caption(box);
            return c.answer;
        });
        ASSERT_TRUE(run.ui.Wait());
        ASSERT_EQ(1, run.ui.Result()) << "the page has its window";
        EXPECT_EQ(1u, script.Seen().size());
        EXPECT_EQ(t.ui->PrinterActionName(c.action).str(), caption);
        EXPECT_THAT(script.Failures(), testing::IsEmpty());
        if (!c.bytes) {
            EXPECT_TRUE(sink.Jobs().empty());
            EXPECT_TRUE(t.ui->GetCommandStream().GetCacheActions().empty());
            continue;
        }
        ASSERT_EQ(1u, sink.Jobs().size());
        EXPECT_EQ(c.bytes, sink.Jobs()[0].Bytes);
    }
}

namespace {

// Chooses the rotary cutter in a cutter dialog (its list or its radio button) and confirms it.
int ChooseRotary(HWND dialog) {
    if (GetDlgItem(dialog, IDC_CUTTER_TYPE))
        pagetest::Select(dialog, IDC_CUTTER_TYPE, 1);  // guillotine, rotary
    if (HWND rotary = GetDlgItem(dialog, IDC_ARGOX_ROTARY)) {
        CheckRadioButton(dialog, IDC_ARGOX_GUILLOTINE, IDC_ARGOX_ROTARY, IDC_ARGOX_ROTARY);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_ARGOX_ROTARY, BN_CLICKED),
                     reinterpret_cast<LPARAM>(rotary));
    }
    return IDOK;
}

const char kBothCutters[] = R"({"Argox Both Cutters": {"Model": {
    "ResolutionX": 203, "ResolutionY": 203, "~ArgoxPPLZ": true, "~Cutter": true,
    "Argox.GuillotineCutter": true, "Argox.RotaryCutter": true, "Argox.CutterType.Default": 1,
    "~Cutter.Fabulous": true},
    "Features": {}}})";

}  // namespace

TEST(ExtUiWindow, TheCutterDialogsStoreTheChoiceThatTheNextJobsSetupSends) {
    for (uint32_t action : {PA_ARGOX_CUTTER_SETUP, PA_SET_CUTTER_TYPE}) {
        SCOPED_TRACE(std::to_string(action));
        MemorySpooler sink;
        TestUi t(L"Argox Both Cutters", &sink, L"USB001", Inline(kBothCutters));
        WindowPage page(t.ui.get());
        ASSERT_EQ(1, t.ui->GetModel()->ArgoxGetSelectedCutterType()) << "the model's default";
        ASSERT_NE(0u, t.ui->PrinterActionSupported(&page, action));
        {
            ActionOnWindow run(t, action);
            pagetest::Script script(run.ui, t.ui->GetLocale());
            script.Roots();  // as the action makes them, owned or not
            script.AnyDialog(&ChooseRotary);
            ASSERT_TRUE(run.ui.Wait());
            ASSERT_EQ(1, run.ui.Result()) << "the page has its window";
            EXPECT_EQ(1u, script.Seen().size());
            EXPECT_THAT(script.Failures(), testing::IsEmpty());
        }
        EXPECT_EQ(2, t.ui->GetModel()->ArgoxGetSelectedCutterType());
        // The next job's setup of a cut: the rotary cutter takes no partial-cut parameters.
        extconfig& record = *static_cast<extconfig*>(t.ui->GetConfig());
        record.FeedMode = extconfig::kFeedCut;
        extstream& stream = t.ui->GetCommandStream();
        stream.StartJob(L"Cut label", 0);
        WriteZPLSetup(record, stream, *t.ui->GetExtModel(), ReadJobDialect(*t.ui->GetExtModel()),
                      812, 400);
        stream.EndJob();
        ASSERT_EQ(1u, sink.Jobs().size());
        EXPECT_NE(std::string::npos, sink.Jobs()[0].Bytes.find("\x1BKIL0\r\n"))
            << sink.Jobs()[0].Bytes;
        EXPECT_EQ(std::string::npos, sink.Jobs()[0].Bytes.find("KIL1"));
    }
}

namespace {

// On the RFID options sheet: the EPC Gen2 tab gets the lock and two passwords, then OK; a
// box that opens (a refused entry) is confirmed and the sheet cancelled.
struct EpcEntry {
    const wchar_t* access;
    const wchar_t* kill;
};
// An EPC Gen2 reader and writer.
const char kUhfModel[] = R"({"UHF RFID": {"Model": {"RFID": true}, "Features": {},
    "RFID": {"Capabilities": 135168}}})";

// What the sheet's drive met: the sheet and its tab count, and the boxes that opened over it.
struct EpcRun {
    HWND sheet = nullptr;
    int tabs = 0;
    int boxes = 0;
};

// The EPC Gen2 tab (it comes last) filled and OK pressed; a sheet that stays open (a page
// refused) is cancelled.
int FillTheEpcTab(HWND sheet, const EpcEntry& entry, pagetest::UiThread& ui, EpcRun& run) {
    run.sheet = sheet;
    run.tabs = dialogdriver::SheetTabCount(sheet);
    pagetest::SheetTab(sheet, run.tabs - 1);
    HWND page = pagetest::SheetCurrentPage(sheet);
    CheckDlgButton(page, IDC_EPC_LOCK_TAG, BST_CHECKED);
    SetDlgItemTextW(page, IDC_EPC_ACCESS_PASSWORD, entry.access);
    SetDlgItemTextW(page, IDC_EPC_KILL_PASSWORD, entry.kill);
    pagetest::SheetOkCloses(ui, sheet);
    return 0;
}

}  // namespace

TEST(ExtUiWindow, TheEpcGen2TabStoresTheLockAndKeepsOnlyHexPasswordsAtOk) {
    const struct {
        EpcEntry entry;
        bool taken;
    } cases[] = {
        {{L"1A2B3C4D", L"DEADBEEF"}, true},
        {{L"^XA^FD", L""}, false},  // would end up in the encoding commands
        {{L"123456789", L""}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OString(c.entry.access).ToUtf8());
        MemorySpooler sink;
        TestUi t(L"UHF RFID", &sink, L"USB001", Inline(kUhfModel));
        EpcRun met;
        {
            ActionOnWindow run(t, PA_RFID_OPTIONS);
            pagetest::Script script(run.ui, t.ui->GetLocale());
            script.Roots();  // as the action makes them, owned or not
            // The sheet is filled; a box over it (a refused entry) is confirmed.
            script.AnyWindow([&](HWND window) {
                if (dialogdriver::IsSheet(window))
                    return FillTheEpcTab(window, c.entry, run.ui, met);
                ++met.boxes;
                return IDOK;
            });
            ASSERT_TRUE(run.ui.Wait());
            ASSERT_EQ(1, run.ui.Result()) << "the page has its window";
            EXPECT_THAT(script.Failures(), testing::IsEmpty());
        }
        ASSERT_NE(nullptr, met.sheet);
        ASSERT_EQ(3, met.tabs) << "general, error handling, EPC Gen2";
        RFIDSettings stored;
        stored.Load(t.Registry());
        const RFIDSettings& held = t.ui->GetRFIDSettings();
        if (c.taken) {
            EXPECT_EQ(0, met.boxes);
            EXPECT_TRUE(stored.EPCGen2_GetAccess(RFIDSettings::BankEPC) & RFIDSettings::AccessLock);
            EXPECT_EQ("1A2B3C4D", held.EPCGen2_GetLockPassword());
            EXPECT_EQ("1A2B3C4D", held.EPCGen2_GetUnlockPassword());
            EXPECT_EQ("DEADBEEF", held.EPCGen2_GetKillPassword());
            EXPECT_TRUE(held.EPCGen2_GetChangeKillPassword());
            EXPECT_TRUE(stored.EPCGen2_GetLockPassword().empty()) << "passwords are not stored";
        } else {
            EXPECT_EQ(1, met.boxes) << "the refusal is shown";
            EXPECT_EQ(0u, stored.EPCGen2_GetAccess(RFIDSettings::BankEPC));
            EXPECT_TRUE(held.EPCGen2_GetLockPassword().empty());
        }
    }
}
