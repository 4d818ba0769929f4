// Harness of the property-page tests: real dialogs and sheets on a UI thread of their own
// under Xvfb, driven from the test's thread as a user would drive them.
//
// Threads: UiThread runs the body that opens the root dialog or sheet (its modal loop);
// the test's thread reads and drives the windows through SendMessage, so each call returns
// once the UI thread has handled it; Script's watcher thread answers the boxes and nested
// dialogs that open meanwhile, each on a handler thread of its own, and keeps what it saw
// and any window it did not expect under its mutex for the test's thread to read.
//
// A short test of one page:
//   pagetest::UiThread ui([&] { return page.DialogModal(L"DLG_X", &PageProcedure<ppX>); });
//   pagetest::Script script(ui, ui_object.GetLocale());
//   script.Box(IDS_SURE, IDYES);
//   HWND dlg = ui.WaitDialog(L"DLG_X");
//   pagetest::Select(dlg, IDC_LIST, 2);
//   pagetest::Ok(dlg);
//   EXPECT_EQ(IDOK, ui.Result());
//   EXPECT_THAT(script.Failures(), testing::IsEmpty());
#pragma once
#include <windows.h>

#include "OString.h"
#include "ULocale.h"
#include "prtui.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pagetest {

const DWORD kWaitMs = 20000;

// Common controls (tabs, trackbars, list views) registered once per process.
void InitControls();

// The thread the windows live on. The body opens a dialog or a sheet and returns its
// result; an exception it throws is kept as its text.
class UiThread {
public:
    explicit UiThread(std::function<INT_PTR()> body);
    // Closes whatever the body left open, then joins.
    ~UiThread();
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    DWORD Id() const { return m_id; }
    // Whether the body has returned (within ms).
    bool Wait(DWORD ms = kWaitMs);
    // The body's result once it returned (Wait first); -2 while it runs.
    INT_PTR Result();
    // What the body threw ("" for nothing).
    std::string Error();

    // The root dialog made from the template (no owner), null after ms.
    HWND WaitDialog(const OString& templateName, DWORD ms = kWaitMs);
    // The root property sheet, null after ms.
    HWND WaitSheet(DWORD ms = kWaitMs);

private:
    std::function<INT_PTR()> m_body;
    std::thread m_thread;
    std::atomic<DWORD> m_id{0};
    HANDLE m_started;
    HANDLE m_done;
    std::mutex m_mutex;  // guards m_result and m_error
    INT_PTR m_result = -2;
    std::string m_error;
};

// The template a page window was made from ("" for other windows).
OString TemplateOf(HWND window);
// The message box's text, "" for a window that is no message box.
OString BoxText(HWND window);
// The top-level dialog windows of the thread, in z order.
std::vector<HWND> ThreadDialogs(DWORD threadId);

// Input, as the user gives it. Each fails the test when the item is missing, hidden or
// disabled (a click on a disabled button still arrives under wine).
void Click(HWND dialog, int id);                           // BM_CLICK
void Select(HWND dialog, int id, int index);               // CB_SETCURSEL, CBN_SELCHANGE
void Type(HWND dialog, int id, const std::wstring& text);  // focus, one WM_CHAR per key
void Focus(HWND dialog, int id);                           // WM_NEXTDLGCTL
void Key(HWND dialog, int id, UINT virtualKey);            // WM_KEYDOWN, WM_KEYUP
// A key pressed where the focus is, through the dialog's own message loop (posted: Enter and
// Escape reach the dialog manager as the user's keys do, and the dialog may end after this).
void Press(HWND dialog, UINT virtualKey);
// OK and Cancel of a dialog (posted: the dialog ends after the call returns).
void Ok(HWND dialog);
void Cancel(HWND dialog);
// OK of a dialog, handled before this returns: true when the dialog ended; when it stays
// open (its page refused), false, and the dialog is cancelled.
bool OkCloses(HWND dialog);
// Buttons and tabs of a sheet.
void SheetApply(HWND sheet);
void SheetOk(HWND sheet);
void SheetCancel(HWND sheet);
void SheetTab(HWND sheet, int index);
// OK of a sheet: true when the sheet ended (the UI thread's body returned); when it stays
// open (a page refused), false, and the sheet is cancelled.
bool SheetOkCloses(UiThread& ui, HWND sheet);
HWND SheetCurrentPage(HWND sheet);
// A slider moved by the user to position.
void Slide(HWND dialog, int id, int position);

// Reading items.
OString Text(HWND dialog, int id);
bool Enabled(HWND dialog, int id);
bool Visible(HWND dialog, int id);
bool Checked(HWND dialog, int id);
int Selection(HWND dialog, int id);
int ItemCount(HWND dialog, int id);
OString ItemText(HWND dialog, int id, int index);

// Answers the boxes and nested dialogs that open on the UI thread: boxes by the string id
// of their text, dialogs by their template. Anything else is a failure at once (it is
// noted and closed with Cancel).
class Script {
public:
    Script(const UiThread& ui, const ULocale& texts);
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // A box showing string textId is answered with answer (IDYES, IDOK, ...).
    Script& Box(uint32_t textId, int answer);
    // A box showing exactly text (a string with values filled in) is answered with answer;
    // it is seen as "box \"<text>\"".
    Script& BoxSaying(const OString& text, int answer);
    // A dialog from the template: drive runs with its window (reading and driving it as
    // the test's thread would) and names the button that ends it: IDOK or IDCANCEL.
    Script& Dialog(const OString& templateName, std::function<int(HWND)> drive);
    // Every dialog without a drive of its own template is driven by this one.
    Script& AnyDialog(std::function<int(HWND)> drive);
    // What opened so far: "box <id>" or "dialog <template>", in order.
    std::vector<std::string> Seen();
    // Windows nobody expected, and drive failures.
    std::vector<std::string> Failures();

private:
    void Watch();
    void Handle(HWND window);

    DWORD m_thread;
    const ULocale& m_texts;
    std::mutex m_mutex;  // guards everything below
    std::map<uint32_t, int> m_boxes;
    std::map<std::wstring, int> m_textBoxes;
    std::map<std::wstring, std::function<int(HWND)>> m_dialogs;
    std::function<int(HWND)> m_anyDialog;
    std::set<HWND> m_handled;
    std::vector<std::string> m_seen;
    std::vector<std::string> m_failures;
    std::vector<std::thread> m_handlers;
    std::atomic<bool> m_stop{false};
    std::thread m_watcher;
};

// Saves a screenshot of the window as <artifacts>\<name>.bmp; "" when it is saved and not
// blank, else what went wrong.
std::string Shot(HWND window, const std::string& name);

// The lines of a UI object's log, in order.
std::vector<std::string> UiLog(prtui& ui);

// The bytes of a configuration record and every "Settings:" and "UserSettings:" value of a
// printer (type and data per value path).
struct Snapshot {
    std::string Record;
    std::map<std::wstring, std::string> Values;
    bool operator==(const Snapshot& other) const {
        return Record == other.Record && Values == other.Values;
    }
};
Snapshot TakeSnapshot(const void* record, size_t recordSize, const OString& printerName);
// What differs, one line each ("" when nothing does).
std::string Differences(const Snapshot& before, const Snapshot& after);

}  // namespace pagetest
