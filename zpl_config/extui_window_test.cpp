// Printer actions from a page with a real window (on the test display), driven by hooks on
// this thread's window activations: the erasing actions' box asks first ("No" sends nothing,
// "Yes" the action's job); the framework's cutter dialogs and the EPC Gen2 tab store what
// their OK confirms where the next job reads it.
#include "extui_test_support.h"

#include "FrameworkDialogIds.h"
#include "JobDialect.h"
#include "PrinterActions.h"
#include "RFIDSettings.h"
#include "extconfig.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

using namespace uitest;

namespace {

// Answers the next message box this thread shows with one button, and keeps its caption.
class BoxAnswerer {
public:
    explicit BoxAnswerer(int answer) {
        s_answer = answer;
        s_caption.clear();
        s_boxes = 0;
        m_hook = SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
    }
    ~BoxAnswerer() { UnhookWindowsHookEx(m_hook); }
    static int Boxes() { return s_boxes; }
    static const std::wstring& Caption() { return s_caption; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE) {
            HWND window = reinterpret_cast<HWND>(wParam);
            wchar_t className[32] = {};
            GetClassNameW(window, className, 32);
            if (std::wstring(className) == L"#32770") {
                wchar_t caption[128] = {};
                GetWindowTextW(window, caption, 128);
                s_caption = caption;
                ++s_boxes;
                PostMessageW(window, WM_COMMAND, MAKEWPARAM(s_answer, BN_CLICKED), 0);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK m_hook;
    static int s_answer;
    static int s_boxes;
    static std::wstring s_caption;
};
int BoxAnswerer::s_answer = IDNO;
int BoxAnswerer::s_boxes = 0;
std::wstring BoxAnswerer::s_caption;

// A page with a top-level window of its own.
class WindowPage : public prtpage {
public:
    explicit WindowPage(prtui* ui) : prtpage(ui) {
        m_hwnd = CreateWindowExW(0, L"STATIC", L"Printer page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                 0, 300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~WindowPage() override { DestroyWindow(m_hwnd); }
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
        WindowPage page(t.ui.get());
        ASSERT_NE(nullptr, page.GetWindow());
        BoxAnswerer answerer(c.answer);
        t.ui->PrinterAction(&page, c.action);
        EXPECT_EQ(1, BoxAnswerer::Boxes());
        EXPECT_EQ(t.ui->PrinterActionName(c.action).str(), BoxAnswerer::Caption());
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

// Makes the next dialog this thread shows choose the rotary cutter (its list or its radio
// button) and confirm with OK, from the dialog's own message loop.
class RotaryChooser {
public:
    RotaryChooser() {
        s_dialogs = 0;
        m_hook = SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
    }
    ~RotaryChooser() { UnhookWindowsHookEx(m_hook); }
    static int Dialogs() { return s_dialogs; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE) {
            wchar_t className[32] = {};
            GetClassNameW(reinterpret_cast<HWND>(wParam), className, 32);
            if (std::wstring(className) == L"#32770") {
                s_dialog = reinterpret_cast<HWND>(wParam);
                ++s_dialogs;
                SetTimer(nullptr, 0, 50, &Choose);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static void CALLBACK Choose(HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        if (HWND list = GetDlgItem(s_dialog, IDC_CUTTER_TYPE)) {
            SendMessageW(list, CB_SETCURSEL, 1, 0);  // guillotine, rotary
            SendMessageW(s_dialog, WM_COMMAND, MAKEWPARAM(IDC_CUTTER_TYPE, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list));
        }
        if (HWND rotary = GetDlgItem(s_dialog, IDC_ARGOX_ROTARY)) {
            CheckRadioButton(s_dialog, IDC_ARGOX_GUILLOTINE, IDC_ARGOX_ROTARY, IDC_ARGOX_ROTARY);
            SendMessageW(s_dialog, WM_COMMAND, MAKEWPARAM(IDC_ARGOX_ROTARY, BN_CLICKED),
                         reinterpret_cast<LPARAM>(rotary));
        }
        PostMessageW(s_dialog, WM_COMMAND, IDOK, 0);
    }
    HHOOK m_hook;
    static HWND s_dialog;
    static int s_dialogs;
};
HWND RotaryChooser::s_dialog = nullptr;
int RotaryChooser::s_dialogs = 0;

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
            RotaryChooser chooser;
            t.ui->PrinterAction(&page, action);
            EXPECT_EQ(1, RotaryChooser::Dialogs());
        }
        EXPECT_EQ(2, t.ui->GetModel()->ArgoxGetSelectedCutterType());
        // The next job's setup of a cut: the rotary cutter takes no partial-cut parameters.
        extconfig& record = *static_cast<extconfig*>(t.ui->GetConfig());
        record.FeedMode = extconfig::kFeedCut;
        extstream& stream = t.ui->GetCommandStream();
        stream.StartJob(L"Cut label", 0);
        record.WriteZPLSetup(stream, *t.ui->GetExtModel(), ReadJobDialect(*t.ui->GetExtModel()),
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

EpcEntry g_entry;
HWND g_sheet = nullptr;
int g_tabs = 0;
int g_boxes = 0;

void CALLBACK CancelTheSheet(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (IsWindow(g_sheet))
        PostMessageW(g_sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
}

void CALLBACK FillTheEpcTab(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(g_sheet, PSM_GETTABCONTROL, 0, 0));
    g_tabs = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    SendMessageW(g_sheet, PSM_SETCURSEL, g_tabs - 1, 0);  // the EPC Gen2 tab comes last
    HWND page = reinterpret_cast<HWND>(SendMessageW(g_sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    CheckDlgButton(page, IDC_EPC_LOCK_TAG, BST_CHECKED);
    SetDlgItemTextW(page, IDC_EPC_ACCESS_PASSWORD, g_entry.access);
    SetDlgItemTextW(page, IDC_EPC_KILL_PASSWORD, g_entry.kill);
    PostMessageW(g_sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    // Only for a sheet that neither closes nor shows its refusal; a loaded machine may take
    // well over a second for either.
    SetTimer(nullptr, 0, 10000, &CancelTheSheet);
}

LRESULT CALLBACK OnEpcWindows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t className[32] = {};
        GetClassNameW(window, className, 32);
        if (std::wstring(className) == L"#32770") {
            if (SendMessageW(window, PSM_GETTABCONTROL, 0, 0)) {
                if (window != g_sheet) {
                    g_sheet = window;
                    SetTimer(nullptr, 0, 50, &FillTheEpcTab);
                }
            } else {
                ++g_boxes;
                PostMessageW(window, WM_COMMAND, IDOK, 0);
                SetTimer(nullptr, 0, 100, &CancelTheSheet);  // the refused sheet stays open
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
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
        WindowPage page(t.ui.get());
        g_entry = c.entry;
        g_sheet = nullptr;
        g_boxes = 0;
        HHOOK hook = SetWindowsHookExW(WH_CBT, &OnEpcWindows, nullptr, GetCurrentThreadId());
        t.ui->PrinterAction(&page, PA_RFID_OPTIONS);
        UnhookWindowsHookEx(hook);
        ASSERT_NE(nullptr, g_sheet);
        ASSERT_EQ(3, g_tabs) << "general, error handling, EPC Gen2";
        RFIDSettings stored;
        stored.Load(t.Registry());
        const RFIDSettings& held = t.ui->GetRFIDSettings();
        if (c.taken) {
            EXPECT_EQ(0, g_boxes);
            EXPECT_TRUE(stored.EPCGen2_GetAccess(RFIDSettings::BankEPC) & RFIDSettings::AccessLock);
            EXPECT_EQ("1A2B3C4D", held.EPCGen2_GetLockPassword());
            EXPECT_EQ("1A2B3C4D", held.EPCGen2_GetUnlockPassword());
            EXPECT_EQ("DEADBEEF", held.EPCGen2_GetKillPassword());
            EXPECT_TRUE(held.EPCGen2_GetChangeKillPassword());
            EXPECT_TRUE(stored.EPCGen2_GetLockPassword().empty()) << "passwords are not stored";
        } else {
            EXPECT_EQ(1, g_boxes) << "the refusal is shown";
            EXPECT_EQ(0u, stored.EPCGen2_GetAccess(RFIDSettings::BankEPC));
            EXPECT_TRUE(held.EPCGen2_GetLockPassword().empty());
        }
    }
}
