// The module's dialog actions through device access with UI, over a real window on Xvfb: a
// page whose template is there opens over the window, any other shows the base's box naming
// the missing template. Each action runs on a UI thread of its own, and the page harness's
// script sees every dialog and box that opens, records it and closes it. Through device
// access and through the proxy, the printer-options and configure-printer dialogs show every
// list filled and store a changed choice at OK.
#include "ConfigModuleHost.h"

#include "DialogService.h"
#include "KestrionSpool.h"
#include "ORegistry.h"
#include "prtpage.h"
#include "prtui.h"

#include "page_harness.h"
#include "test_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

using testing::IsEmpty;

namespace {

ConfigModuleHost& Host() {
    static ConfigModuleHost host;
    return host;
}

// One window that opened: its caption and, for a box, its text.
struct Shown {
    std::wstring caption;
    std::wstring text;
};

// Records every window the script meets, in order, and closes it: Cancel ends a page whatever
// its items hold (OK may be refused and keep it open), and a box with one OK button as well.
class ShownWindows {
public:
    dialogdriver::Script::Drive Recorder() {
        return [this](HWND window) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_shown.push_back(
                Shown{dialogdriver::Caption(window), dialogdriver::MessageBoxText(window)});
            return IDCANCEL;
        };
    }
    std::vector<Shown> All() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_shown;
    }

private:
    std::mutex m_lock;  // guards m_shown (written by the script's handlers)
    std::vector<Shown> m_shown;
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
    prtui ui;
    prtpage page(&ui);
    DialogService::ClearMissingTemplate();
    pagetest::UiThread thread(
        [&]() -> INT_PTR { return page.DialogModal(L"TEST_PRESENT_PAGE", &PresentPage); });
    // Nothing else opens: the script takes no window.
    pagetest::Script script(thread, ui.GetLocale());
    HWND dialog = thread.WaitRoot([](HWND) { return true; });
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(L"Present page", dialogdriver::Caption(dialog));
    pagetest::Cancel(dialog);
    ASSERT_TRUE(thread.Wait());
    EXPECT_EQ(IDCANCEL, thread.Result());
    EXPECT_THAT(script.Failures(), IsEmpty());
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
        ShownWindows shown;
        {
            pagetest::UiThread thread([&]() -> INT_PTR {
                HWND owner = CreateWindowExW(0, L"STATIC", L"Printer properties",
                                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300,
                                             nullptr, nullptr, nullptr, nullptr);
                if (!owner)
                    return -1;
                const bool opened = Host().DAL_Printer_ActionUI(ui, owner, c.action);
                DestroyWindow(owner);
                return opened ? 1 : 0;
            });
            pagetest::Script script(thread, ui->GetLocale());
            script.AnyDialog(shown.Recorder());
            script.AnyWindow(shown.Recorder());
            ASSERT_TRUE(thread.Wait());
            ASSERT_NE(-1, thread.Result()) << "no window to open the action over";
            EXPECT_THAT(script.Failures(), IsEmpty());
            const bool opened = thread.Result() == 1;
            ASSERT_FALSE(shown.All().empty()) << OString(what).ToUtf8();
            if (TemplateIsThere(c.templateName)) {
                EXPECT_TRUE(opened) << OString(what).ToUtf8();
                EXPECT_TRUE(shown.All()[0].text.empty()) << "a page, not a box";
            } else {
                EXPECT_FALSE(opened) << OString(what).ToUtf8();
                EXPECT_EQ(DialogService::MissingPageText(c.templateName).str(), shown.All()[0].text)
                    << OString(what).ToUtf8();
            }
        }
        Host().DAL_Printer_Close(ui);
        kestrion::RemovePrinter(name);
    }
}

namespace {

// A dialog an action showed: its caption and the item count of each of its lists, in the
// order of its items.
struct Met {
    std::wstring caption;
    std::vector<int> listCounts;
    bool refused = false;  // still open after OK
};

// Counts the lists of every dialog that opens, moves one of them to its next item and
// confirms with OK; a dialog that stays open (its page refused) is cancelled.
class Confirming {
public:
    explicit Confirming(int moveList) : m_moveList(moveList) {}
    dialogdriver::Script::Drive Drive() {
        return [this](HWND dialog) {
            Met met;
            met.caption = dialogdriver::Caption(dialog);
            for (HWND item = GetWindow(dialog, GW_CHILD); item;
                 item = GetWindow(item, GW_HWNDNEXT)) {
                wchar_t className[32] = {};
                GetClassNameW(item, className, 32);
                if (_wcsicmp(className, L"ComboBox") != 0)
                    continue;
                const int count = pagetest::ItemCount(dialog, GetDlgCtrlID(item));
                met.listCounts.push_back(count);
                const int id = GetDlgCtrlID(item);
                if (id == m_moveList && count > 1)
                    pagetest::Select(dialog, id, (pagetest::Selection(dialog, id) + 1) % count);
            }
            met.refused = !pagetest::OkCloses(dialog);
            std::lock_guard<std::mutex> hold(m_lock);
            m_met.push_back(met);
            return 0;  // ended here
        };
    }
    std::vector<Met> All() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_met;
    }

private:
    const int m_moveList;  // the list moved to its next item before OK
    std::mutex m_lock;     // guards m_met (written by the script's handlers)
    std::vector<Met> m_met;
};

}  // namespace

TEST(ConfigHostUi, DeviceAccessAndTheProxyShowFilledListsAndCommitAChoiceAtOk) {
    const struct {
        uint32_t action;
        const wchar_t* caption;
        size_t lists;
        int moved;
        const wchar_t* key;
    } dialogs[] = {
        {1016, L"Printer Options", 5, 1254, L"Settings:Firmware Version"},  // the firmware list
        {17, L"Configure Printer", 2, 1109, L"Settings:Media Feed (Power Up)"},  // power up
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
            Confirming confirming(d.moved);
            {
                // Without a window of their own the action's dialogs open as roots.
                pagetest::UiThread thread([&]() -> INT_PTR {
                    if (proxy) {
                        const std::wstring line = L"\"" + name + L"\" " + std::to_wstring(d.action);
                        Host().DAL_ProxyW(nullptr, nullptr, line.c_str(), SW_SHOWNORMAL);
                        return 1;
                    }
                    PrinterInfo info;
                    info.PrinterName = name;
                    prtui* ui = Host().DAL_Printer_Open(&info);
                    if (!ui)
                        return -1;
                    const bool shown = Host().DAL_Printer_ActionUI(ui, nullptr, d.action);
                    Host().DAL_Printer_Close(ui);
                    return shown ? 1 : 0;
                });
                const ULocale texts;
                pagetest::Script script(thread, texts);
                script.Roots();
                script.AnyDialog(confirming.Drive());
                script.AnyWindow(confirming.Drive());
                ASSERT_TRUE(thread.Wait());
                ASSERT_NE(-1, thread.Result()) << what << ": no UI object";
                EXPECT_EQ(1, thread.Result()) << what;
                EXPECT_THAT(script.Failures(), IsEmpty()) << what;
            }
            ASSERT_FALSE(confirming.All().empty()) << what;
            const Met met = confirming.All()[0];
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
