// The dialog driver of the window tests (and of the configuration host's shots): real dialogs,
// boxes and sheets on a UI thread, driven from another thread as a user would drive them.
// Plain Win32: it knows nothing of the framework (page_harness.h adds the framework's template
// names, string ids and records) and nothing of GoogleTest.
//
// Threads: UiThread runs the body that opens the root dialog or sheet (its modal loop); the
// caller's thread reads and drives the windows through SendMessage, so each call returns once
// the UI thread has handled it. Script's watcher thread answers the windows that open on a UI
// thread meanwhile, each on a handler thread of its own, and keeps what it saw and any window
// it did not expect under its mutex for the caller's thread to read.
//
// Input that cannot be given (an item missing, hidden or disabled) is a failure: on a script's
// handler thread it joins the script's failures, elsewhere it goes to ReportFailuresTo's
// reporter (the test programs' main makes it a test failure; by default it is printed).
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace dialogdriver {

const DWORD kWaitMs = 20000;

// Where failures of threads outside a script's handlers go.
void ReportFailuresTo(std::function<void(const std::string&)> reporter);

// Common controls (tabs, trackbars, list views) registered once per process.
void InitControls();

// Polls until done answers true (true) or ms have passed (false).
bool WaitUntil(const std::function<bool()>& done, DWORD ms = kWaitMs);

// The thread the windows live on. The body opens a dialog or a sheet and returns its
// result; an exception it throws is kept as its text.
class UiThread {
public:
    explicit UiThread(std::function<INT_PTR()> body);
    // Closes whatever the body left open (a failure), then joins.
    ~UiThread();
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    DWORD Id() const { return m_id; }
    // Whether the body has returned (within ms).
    bool Wait(DWORD ms = kWaitMs);
    // Signalled once the body has returned (to wait on beside other handles).
    HANDLE Ended() const { return m_done; }
    // The body's result once it returned (Wait first); -2 while it runs.
    INT_PTR Result();
    // What the body threw ("" for nothing).
    std::string Error();

    // The root dialog (no owner) that match accepts, null after ms.
    HWND WaitRoot(const std::function<bool(HWND)>& match, DWORD ms = kWaitMs);
    // The root property sheet, null after ms.
    HWND WaitSheet(DWORD ms = kWaitMs);

    // Posts the messages and returns once the UI thread has taken them from its queue (and
    // handled or swallowed them), so that what they did can be read: a marker posted to
    // window (one of the thread's) after them is seen leaving the queue (within ms).
    void PostAndDrain(HWND window, const std::vector<MSG>& messages, DWORD ms = kWaitMs);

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

// The top-level dialog windows of the thread, in z order.
std::vector<HWND> ThreadDialogs(DWORD threadId);
// A window's caption.
std::wstring Caption(HWND window);
// The message box's text, "" for a window that is no message box.
std::wstring MessageBoxText(HWND window);
// Whether the window is a property sheet.
bool IsSheet(HWND window);

// Input, as the user gives it. Each fails when the item is missing, hidden or disabled (a
// click on a disabled button still arrives under wine).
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
int SheetTabCount(HWND sheet);
// OK of a sheet: true when the sheet ended (the UI thread's body returned); when it stays
// open (a page refused), false, and the sheet is cancelled.
bool SheetOkCloses(UiThread& ui, HWND sheet);
HWND SheetCurrentPage(HWND sheet);
// A slider moved by the user to position.
void Slide(HWND dialog, int id, int position);

// Reading items.
std::wstring ItemWindowText(HWND dialog, int id);
bool Enabled(HWND dialog, int id);
bool Visible(HWND dialog, int id);
bool Checked(HWND dialog, int id);
int Selection(HWND dialog, int id);
int ItemCount(HWND dialog, int id);
std::wstring ComboItemText(HWND dialog, int id, int index);

// Answers the windows that open on a UI thread: boxes by their text, dialogs by their name
// (what the name function given makes of a window; without one no dialog has a name),
// everything else by the catch-all. Owned windows only, unless Roots() is asked for (an
// action without a window of its own opens its dialogs as roots). Anything nobody answers is
// a failure at once (it is noted and closed with Cancel).
//
// A drive runs with the window on a handler thread (reading and driving it as the caller's
// thread would) and names the button that ends it (IDOK, IDCANCEL, IDYES...); 0 when the
// drive ended the window itself.
class Script {
public:
    using Drive = std::function<int(HWND)>;
    using NameOf = std::function<std::wstring(HWND)>;

    explicit Script(DWORD uiThread, NameOf nameOf = nullptr);
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // A box showing exactly text is answered with answer; it is seen as seenAs ("box
    // \"<text>\"" when empty).
    Script& BoxSaying(const std::wstring& text, int answer, const std::string& seenAs = "");
    // A dialog of that name is driven by drive; it is seen as "dialog <name>".
    Script& Dialog(const std::wstring& name, Drive drive);
    // Every named dialog without a drive of its own name is driven by this one.
    Script& AnyDialog(Drive drive);
    // Every other window (a box of another text, a sheet, a dialog without a name) is driven
    // by this one; it is seen as "window \"<caption>\"".
    Script& AnyWindow(Drive drive);
    // Root windows are answered too.
    Script& Roots();
    // What opened so far, in order.
    std::vector<std::string> Seen();
    // Windows nobody expected, and drive failures.
    std::vector<std::string> Failures();

private:
    struct Box {
        int answer;
        std::string seenAs;
    };
    void Watch();
    void Handle(HWND window);
    void Run(HWND window, const std::string& what, Drive drive);  // with m_mutex held

    DWORD m_thread;
    NameOf m_nameOf;
    std::mutex m_mutex;  // guards everything below
    std::map<std::wstring, Box> m_boxes;
    std::map<std::wstring, Drive> m_dialogs;
    Drive m_anyDialog;
    Drive m_anyWindow;
    bool m_roots = false;
    std::set<HWND> m_handled;
    std::vector<std::string> m_seen;
    std::vector<std::string> m_failures;
    std::vector<std::thread> m_handlers;
    std::atomic<bool> m_stop{false};
    std::thread m_watcher;
};

}  // namespace dialogdriver
