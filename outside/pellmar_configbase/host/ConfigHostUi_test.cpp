// The module's dialog actions through device access with UI, over a real window on Xvfb: a
// page whose template is there opens over the window, any other shows the base's box naming
// the missing template. A CBT hook on this thread sees every dialog and box as it becomes
// active, records it and closes it.
#include "ConfigModuleHost.h"

#include "DialogService.h"
#include "KestrionSpool.h"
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

// One window that became active: its caption and, for a box, its text.
struct Shown {
    std::wstring caption;
    std::wstring text;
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
            g_shown.push_back(Shown{caption, text});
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
