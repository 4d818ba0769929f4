// The module's dialog actions through device access with UI, over a real window on Xvfb: a
// page whose template is there opens over the window, any other shows the base's box naming
// the missing template. A CBT hook on this thread sees every dialog and box as it becomes
// active, records it and closes it. Through device access and through the proxy, the
// printer-options and configure-printer dialogs show every list filled and store a changed
// choice at OK.
#include "ConfigModuleHost.h"

#include "DialogService.h"
#include "FrameworkStrings.h"
#include "KestrionSpool.h"
#include "ORegistry.h"
#include "prtpage.h"
#include "prtui.h"

#include "test_env.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace {

ConfigModuleHost& Host() {
    static ConfigModuleHost host;
    return host;
}

// One window that became active: its caption, for a box its text, and its owner.
struct Shown {
    std::wstring caption;
    std::wstring text;
    HWND owner;
    bool ownerVisible;
};
std::vector<Shown> g_shown;
std::set<HWND> g_closing;

LRESULT CALLBACK CloseWhatOpens(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t className[64] = {};
        GetClassNameW(window, className, 64);
        if (std::wstring(className) == L"#32770" && g_closing.insert(window).second) {
            wchar_t caption[256] = {}, text[512] = {};
            GetWindowTextW(window, caption, 256);
            GetDlgItemTextW(window, 0xFFFF, text, 512);  // a message box's text
            HWND owner = GetWindow(window, GW_OWNER);
            g_shown.push_back(Shown{caption, text, owner, owner && IsWindowVisible(owner)});
            // Cancel ends a page whatever its items hold (OK may be refused and keep it
            // open), and a box with one OK button as well.
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct Hooked {
    Hooked() {
        g_shown.clear();
        g_closing.clear();
        hook = SetWindowsHookExW(WH_CBT, CloseWhatOpens, nullptr, GetCurrentThreadId());
        owner =
            CreateWindowExW(0, L"STATIC", L"Printer properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            40, 40, 400, 300, nullptr, nullptr, nullptr, nullptr);
    }
    ~Hooked() {
        DestroyWindow(owner);
        UnhookWindowsHookEx(hook);
    }
    HHOOK hook;
    HWND owner;
};

bool TemplateIsThere(const wchar_t* name) {
    for (HMODULE module : {Host().Module(), GetModuleHandleW(L"Pellmar_ConfigBase.dll")})
        if (module && FindResourceW(module, name, RT_DIALOG))
            return true;
    return false;
}

INT_PTR CALLBACK PresentPage(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

TEST(ConfigHostUi, APageWhoseTemplateIsInItsProceduresModuleOpensOverTheWindow) {
    Hooked hooked;
    ASSERT_NE(nullptr, hooked.owner);
    prtui ui;
    prtpage page(&ui);
    DialogService::ClearMissingTemplate();
    EXPECT_EQ(IDCANCEL, page.DialogModal(L"TEST_PRESENT_PAGE", &PresentPage));
    ASSERT_EQ(1u, g_shown.size());
    EXPECT_EQ(L"Present page", g_shown[0].caption);
    EXPECT_TRUE(DialogService::LastMissingTemplate().IsEmpty());
}

TEST(ConfigHostUi, EveryDialogActionOpensItsPageOrNamesTheMissingTemplate) {
    const struct {
        const wchar_t* model;
        uint32_t action;
        const wchar_t* templateName;
    } cases[] = {
        {L"QZ Industrial 300 RFID", 12, L"DLG_MEMORYFORMAT"},
        {L"QZ Industrial 300 RFID", 13, L"RFIDOPTIONS_GENERAL"},
        {L"QZ Industrial 300 RFID", 15, L"*:^INFORMATION"},
        {L"QZ Industrial 300 RFID", 17, L"DLG_CONFIGURE"},
        {L"QZ Industrial 300 RFID", 1016, L"DLG_PRINTEROPTIONS"},
        {L"QZ Industrial 300 RFID", 1018, L"*:TOOLS/^CONFIGURE/DLG_HEATRATEADJUSTMENT"},
        {L"QZ Industrial 300 RFID", 1049, L"*:TOOLS/^CONFIGURE/DLG_SETCUTTERTYPE"},
        // Handed back to the framework, which opens its own.
        {L"QZ Industrial 300 RFID", 1025, L"*:TOOLS/DLG_PRINTERTOOLS"},
        {L"Citizen CPLZ 203", 1019, L"*:TOOLS/^CONFIGURE/DLG_SENSORADJUSTMENT"},
        {L"Epson CW-C4000", 1016, L"DLG_EPSON_PRINTEROPTIONS"},
        {L"Epson CW-C4000", 1047, L"DLG_CLEANPRINTHEAD"},
        {L"Epson CW-C4000", 1048, L"DLG_EPSON_PRINT_SAMPLES"},
    };
    const std::wstring port = L"127.0.0.1:" + std::to_wstring(testenv::UnusedLoopbackPort());
    for (const auto& c : cases) {
        const std::wstring what = std::wstring(c.model) + L" action " + std::to_wstring(c.action);
        const std::wstring name = testenv::UniqueName(L"UI printer");
        ASSERT_EQ(0u, kestrion::InstallPrinter(name, c.model, port, false));
        PrinterInfo info;
        info.PrinterName = name;
        prtui* ui = Host().DAL_Printer_Open(&info);
        ASSERT_NE(nullptr, ui);
        ASSERT_NE(0u, Host().DAL_Printer_ActionFlag(ui, c.action)) << OString(what).ToUtf8();
        Hooked hooked;
        const bool opened = Host().DAL_Printer_ActionUI(ui, hooked.owner, c.action);
        ASSERT_FALSE(g_shown.empty()) << OString(what).ToUtf8();
        if (TemplateIsThere(c.templateName)) {
            EXPECT_TRUE(opened) << OString(what).ToUtf8();
            EXPECT_TRUE(g_shown[0].text.empty()) << "a page, not a box";
        } else {
            EXPECT_FALSE(opened) << OString(what).ToUtf8();
            EXPECT_EQ(DialogService::MissingPageText(c.templateName).str(), g_shown[0].text)
                << OString(what).ToUtf8();
        }
        Host().DAL_Printer_Close(ui);
        kestrion::RemovePrinter(name);
    }
}

// The framework's own callers of device access may have no window: what the module tells the
// user is shown all the same (here the media query's failure on a printer that is not there).
TEST(ConfigHostUi, ABoxOfADeviceAccessActionWithoutAWindowIsShownOverAHiddenWindow) {
    const std::wstring port = L"127.0.0.1:" + std::to_wstring(testenv::UnusedLoopbackPort());
    const std::wstring name = testenv::UniqueName(L"UI printer");
    ASSERT_EQ(0u, kestrion::InstallPrinter(name, L"Epson CW-C6000", port, false));
    PrinterInfo info;
    info.PrinterName = name;
    prtui* ui = Host().DAL_Printer_Open(&info);
    ASSERT_NE(nullptr, ui);
    {
        Hooked hooked;
        EXPECT_TRUE(Host().DAL_Printer_ActionUI(ui, nullptr, 17));
        ASSERT_EQ(1u, g_shown.size());
        EXPECT_EQ(ui->GetString(IDS_MEDIA_CONFIGURATION_FAILED).str(), g_shown[0].text);
        EXPECT_NE(nullptr, g_shown[0].owner);
        EXPECT_FALSE(g_shown[0].ownerVisible);
    }
    Host().DAL_Printer_Close(ui);
    kestrion::RemovePrinter(name);
}

namespace {

// A dialog met by ChooseAndConfirm: its caption and the item count of each of its lists, in
// the order of its items.
struct Met {
    std::wstring caption;
    std::vector<int> listCounts;
    bool refused = false;  // still open after OK
};
std::vector<Met> g_met;
int g_moveList = 0;  // the list moved to its next item before OK
HWND g_dialog = nullptr;

void CALLBACK CancelARefusedDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (g_dialog && IsWindow(g_dialog)) {
        g_met.back().refused = true;
        PostMessageW(g_dialog, WM_COMMAND, IDCANCEL, 0);
    }
}

// Runs from the dialog's own message loop, once its items are filled.
void CALLBACK CountMoveAndConfirm(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND dialog = g_dialog;
    Met met;
    wchar_t caption[256] = {};
    GetWindowTextW(dialog, caption, 256);
    met.caption = caption;
    for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
        wchar_t className[32] = {};
        GetClassNameW(item, className, 32);
        if (_wcsicmp(className, L"ComboBox") != 0)
            continue;
        const int count = static_cast<int>(SendMessageW(item, CB_GETCOUNT, 0, 0));
        met.listCounts.push_back(count);
        const int id = GetDlgCtrlID(item);
        if (id == g_moveList && count > 1) {
            const int current = static_cast<int>(SendMessageW(item, CB_GETCURSEL, 0, 0));
            SendMessageW(item, CB_SETCURSEL, (current + 1) % count, 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(item));
        }
    }
    g_met.push_back(met);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    SetTimer(nullptr, 0, 3000, &CancelARefusedDialog);
}

LRESULT CALLBACK ChooseAndConfirm(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t className[64] = {};
        GetClassNameW(window, className, 64);
        if (std::wstring(className) == L"#32770" && g_closing.insert(window).second) {
            g_dialog = window;
            SetTimer(nullptr, 0, 50, &CountMoveAndConfirm);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct Confirming {
    explicit Confirming(int moveList) {
        g_met.clear();
        g_closing.clear();
        g_moveList = moveList;
        g_dialog = nullptr;
        hook = SetWindowsHookExW(WH_CBT, ChooseAndConfirm, nullptr, GetCurrentThreadId());
    }
    ~Confirming() { UnhookWindowsHookEx(hook); }
    HHOOK hook;
};

}  // namespace

TEST(ConfigHostUi, DeviceAccessAndTheProxyShowFilledListsAndCommitAChoiceAtOk) {
    const struct {
        uint32_t action;
        const wchar_t* caption;
        size_t lists;
        int moved;
        const wchar_t* key;
        bool jobAtOk;  // OK sends a job, which the refusing port does not take
    } dialogs[] = {
        {1016, L"Printer Options", 5, 1254, L"Settings:Firmware Version", false},      // firmware
        {17, L"Configure Printer", 2, 1109, L"Settings:Media Feed (Power Up)", true},  // power up
    };
    const std::wstring port = L"127.0.0.1:" + std::to_wstring(testenv::UnusedLoopbackPort());
    for (const bool proxy : {false, true}) {
        for (const auto& d : dialogs) {
            const std::string what = std::string(proxy ? "proxy" : "device access") + " action " +
                                     std::to_string(d.action);
            const std::wstring name = testenv::UniqueName(L"Options printer");
            ASSERT_EQ(0u, kestrion::InstallPrinter(name, L"QZ Industrial 300 RFID", port, false));
            PrinterRegistry registry{OString(name)};
            uint32_t type = 0;
            std::string before;
            registry.GetRaw(d.key, type, before);
            {
                Confirming confirming(d.moved);
                if (proxy) {
                    const std::wstring line = L"\"" + name + L"\" " + std::to_wstring(d.action);
                    Host().DAL_ProxyW(nullptr, nullptr, line.c_str(), SW_SHOWNORMAL);
                } else {
                    PrinterInfo info;
                    info.PrinterName = name;
                    prtui* ui = Host().DAL_Printer_Open(&info);
                    ASSERT_NE(nullptr, ui);
                    OStringArray events;
                    ui->GetPrtUILog()->GetEvents(events);
                    const int logged = events.GetCount();
                    EXPECT_EQ(!d.jobAtOk, Host().DAL_Printer_ActionUI(ui, nullptr, d.action))
                        << what;
                    ui->GetPrtUILog()->GetEvents(events);
                    EXPECT_EQ(logged + (d.jobAtOk ? 1 : 0), events.GetCount()) << what;
                    if (d.jobAtOk && events.GetCount() > logged) {
                        EXPECT_NE(-1, events[logged].Find(L"refused")) << events[logged].ToUtf8();
                    }
                    Host().DAL_Printer_Close(ui);
                }
            }
            ASSERT_FALSE(g_met.empty()) << what;
            const Met& met = g_met[0];
            EXPECT_EQ(d.caption, met.caption) << what;
            EXPECT_FALSE(met.refused) << what << ": OK kept the dialog open";
            ASSERT_EQ(d.lists, met.listCounts.size()) << what;
            for (size_t i = 0; i < met.listCounts.size(); ++i)
                EXPECT_GT(met.listCounts[i], 1) << what << ": list " << i << " holds no choice";
            std::string after;
            EXPECT_TRUE(registry.GetRaw(d.key, type, after)) << what << ": nothing stored";
            EXPECT_NE(before, after) << what << ": the changed choice was not stored";
            registry.DeletePattern(L"Settings:");
            kestrion::RemovePrinter(name);
        }
    }
}
