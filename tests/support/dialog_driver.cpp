// The dialog driver: UI thread, input, reading, the script of windows.
#include "dialog_driver.h"

#include "poll.h"

#include <commctrl.h>

#include <cstdio>

namespace dialogdriver {

namespace {
using testsupport::kPollMs;
const int kMessageBoxTextId = 0xFFFF;  // the static that holds a message box's text
const int kSheetTabControlId = 0x3020;
// How long a sheet whose page refused OK is given to prove it stays open.
const DWORD kRefusedOkMs = 5000;  // closing a window can take wine two seconds
// Marks the end of what PostAndDrain posted.
const UINT kDrainMarker = WM_APP + 0x3E7;

std::string Narrow(const std::wstring& text) {
    if (text.empty())
        return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size,
                            nullptr, nullptr);
    return out;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

bool IsDialogClass(HWND window) {
    return ClassOf(window) == L"#32770";
}

template <class Pred>
HWND PollFor(Pred pred, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND found = pred())
            return found;
        if (GetTickCount() - start > ms)
            return nullptr;
        Sleep(kPollMs);
    }
}

std::mutex g_reporterLock;  // guards g_reporter
std::function<void(const std::string&)> g_reporter;

// Where a failure of a script's handler thread goes (the reporter belongs to the others).
thread_local std::vector<std::string>* t_failures = nullptr;

void Fail(const std::string& what) {
    if (t_failures) {
        t_failures->push_back(what);
        return;
    }
    std::function<void(const std::string&)> reporter;
    {
        std::lock_guard<std::mutex> lock(g_reporterLock);
        reporter = g_reporter;
    }
    if (reporter)
        reporter(what);
    else
        std::fprintf(stderr, "dialog driver: %s\n", what.c_str());
}

// The item, when a user could use it; a failure otherwise.
HWND UsableItem(HWND dialog, int id, const char* what) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        Fail(std::string(what) + ": no item " + std::to_string(id));
        return nullptr;
    }
    if (!IsWindowVisible(item) || !IsWindowEnabled(item)) {
        Fail(std::string(what) + ": item " + std::to_string(id) + " is hidden or disabled");
        return nullptr;
    }
    return item;
}

// Sees the drain marker leave a UI thread's queue: everything posted before it has been taken
// (and handled or swallowed) by then.
std::atomic<DWORD> g_markerTaken{0};  // the thread whose marker was taken last
LRESULT CALLBACK MarkerHook(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && msg->message == kDrainMarker)
        g_markerTaken = GetCurrentThreadId();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

void ReportFailuresTo(std::function<void(const std::string&)> reporter) {
    std::lock_guard<std::mutex> lock(g_reporterLock);
    g_reporter = std::move(reporter);
}

void InitControls() {
    static const bool done = [] {
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                               ICC_BAR_CLASSES |
                                                               ICC_LISTVIEW_CLASSES};
        return InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)done;
}

bool WaitUntil(const std::function<bool()>& done, DWORD ms) {
    return testsupport::WaitUntil(done, ms);
}

// --- the UI thread --------------------------------------------------------------------------

UiThread::UiThread(std::function<INT_PTR()> body)
    : m_body(std::move(body)), m_started(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    InitControls();
    m_thread = std::thread([this] {
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the thread's queue
        m_id = GetCurrentThreadId();
        SetEvent(m_started);
        INT_PTR result = -1;
        std::string error;
        try {
            result = m_body();
        } catch (const std::exception& e) {
            error = e.what()[0] ? e.what() : "exception";
        } catch (...) {
            error = "exception";
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_result = result;
            m_error = error;
        }
        SetEvent(m_done);
    });
    // The thread starts at once; its id is there before anyone looks for its windows.
    (void)WaitForSingleObject(m_started, INFINITE);
}

UiThread::~UiThread() {
    if (WaitForSingleObject(m_done, 0) != WAIT_OBJECT_0) {
        Fail("the UI thread's windows were still open at the end of the test");
        for (HWND window : ThreadDialogs(m_id))
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        if (WaitForSingleObject(m_done, kWaitMs) != WAIT_OBJECT_0)
            PostThreadMessageW(m_id, WM_QUIT, 0, 0);  // ends every modal loop
    }
    m_thread.join();
    CloseHandle(m_started);
    CloseHandle(m_done);
}

bool UiThread::Wait(DWORD ms) {
    return WaitForSingleObject(m_done, ms) == WAIT_OBJECT_0;
}

INT_PTR UiThread::Result() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_result;
}

std::string UiThread::Error() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

HWND UiThread::WaitRoot(const std::function<bool(HWND)>& match, DWORD ms) {
    return PollFor(
        [&]() -> HWND {
            for (HWND window : ThreadDialogs(m_id))
                if (!GetWindow(window, GW_OWNER) && IsWindowVisible(window) && match(window))
                    return window;
            return nullptr;
        },
        ms);
}

HWND UiThread::WaitSheet(DWORD ms) {
    return WaitRoot(&IsSheet, ms);
}

void UiThread::PostAndDrain(HWND window, const std::vector<MSG>& messages, DWORD ms) {
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &MarkerHook, nullptr, m_id);
    g_markerTaken = 0;
    for (const MSG& m : messages)
        PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
    // To a window of the thread: a thread message would be lost while a modal loop runs.
    PostMessageW(window, kDrainMarker, 0, 0);
    // A marker not seen in time: the SendMessage below still waits for the UI thread.
    (void)WaitUntil([this] { return g_markerTaken.load() == m_id.load(); }, ms);
    SendMessageW(window, WM_NULL, 0, 0);
    if (hook)
        UnhookWindowsHookEx(hook);
}

// --- windows ---------------------------------------------------------------------------------

namespace {
BOOL CALLBACK CollectDialog(HWND window, LPARAM param) {
    if (IsDialogClass(window))
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}
}  // namespace

std::vector<HWND> ThreadDialogs(DWORD threadId) {
    std::vector<HWND> windows;
    EnumThreadWindows(threadId, &CollectDialog, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::wstring Caption(HWND window) {
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, 256);
    return caption;
}

std::wstring MessageBoxText(HWND window) {
    HWND text = GetDlgItem(window, kMessageBoxTextId);
    if (!text)
        return std::wstring();
    wchar_t buffer[1024] = {};
    GetWindowTextW(text, buffer, 1024);
    return buffer;
}

bool IsSheet(HWND window) {
    HWND tabs = GetDlgItem(window, kSheetTabControlId);
    return tabs && ClassOf(tabs) == WC_TABCONTROLW;
}

// --- input -----------------------------------------------------------------------------------

void Click(HWND dialog, int id) {
    if (HWND item = UsableItem(dialog, id, "click"))
        SendMessageW(item, BM_CLICK, 0, 0);
}

void Select(HWND dialog, int id, int index) {
    if (HWND item = UsableItem(dialog, id, "select")) {
        SendMessageW(item, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(item));
    }
}

void Focus(HWND dialog, int id) {
    if (HWND item = UsableItem(dialog, id, "focus"))
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
}

void Type(HWND dialog, int id, const std::wstring& text) {
    HWND item = UsableItem(dialog, id, "type");
    if (!item)
        return;
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
    if (text.empty())
        SendMessageW(item, WM_CHAR, L'\b', 1);  // nothing typed over the selection: cleared
    for (wchar_t c : text)
        SendMessageW(item, WM_CHAR, c, 1);
}

void Key(HWND dialog, int id, UINT virtualKey) {
    if (HWND item = UsableItem(dialog, id, "key")) {
        SendMessageW(item, WM_KEYDOWN, virtualKey, 1);
        SendMessageW(item, WM_KEYUP, virtualKey, 0xC0000001);
    }
}

void Press(HWND dialog, UINT virtualKey) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    HWND target = dialog;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) && info.hwndFocus)
        target = info.hwndFocus;
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYDOWN, virtualKey, scan | 1);
    PostMessageW(target, WM_KEYUP, virtualKey, scan | 1 | 0xC0000000);
}

void Ok(HWND dialog) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

void Cancel(HWND dialog) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

bool OkCloses(HWND dialog) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    // EndDialog hides the dialog at once; one that stays open is still shown.
    if (!IsWindowVisible(dialog))
        return true;
    Cancel(dialog);
    return false;
}

bool SheetOkCloses(UiThread& ui, HWND sheet) {
    SheetOk(sheet);
    if (ui.Wait(kRefusedOkMs))
        return true;
    SheetCancel(sheet);
    return false;
}

void SheetApply(HWND sheet) {
    SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
}
// The sheet's loop notices its end at the next message it takes: one is posted.
void SheetOk(HWND sheet) {
    SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    PostMessageW(sheet, WM_NULL, 0, 0);
}
void SheetCancel(HWND sheet) {
    SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    PostMessageW(sheet, WM_NULL, 0, 0);
}
void SheetTab(HWND sheet, int index) {
    SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
}
int SheetTabCount(HWND sheet) {
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    return tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : 0;
}
HWND SheetCurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

void Slide(HWND dialog, int id, int position) {
    if (HWND item = UsableItem(dialog, id, "slide")) {
        SendMessageW(item, TBM_SETPOS, TRUE, position);
        const UINT message =
            (GetWindowLongPtrW(item, GWL_STYLE) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        SendMessageW(dialog, message, MAKEWPARAM(TB_THUMBPOSITION, position),
                     reinterpret_cast<LPARAM>(item));
    }
}

// --- reading ---------------------------------------------------------------------------------

std::wstring ItemWindowText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return std::wstring();
    const int length = static_cast<int>(SendMessageW(item, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = static_cast<int>(
        SendMessageW(item, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0])));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}
bool Enabled(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item && IsWindowEnabled(item);
}
bool Visible(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item && IsWindowVisible(item);
}
bool Checked(HWND dialog, int id) {
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
int Selection(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}
int ItemCount(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0));
}
std::wstring ComboItemText(HWND dialog, int id, int index) {
    const LRESULT length = SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, index, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(length));
    return text;
}

// --- the script ------------------------------------------------------------------------------

Script::Script(DWORD uiThread, NameOf nameOf) : m_thread(uiThread), m_nameOf(std::move(nameOf)) {
    m_watcher = std::thread([this] { Watch(); });
}

Script::~Script() {
    m_stop = true;
    m_watcher.join();
    for (std::thread& handler : m_handlers)
        handler.join();
}

Script& Script::BoxSaying(const std::wstring& text, int answer, const std::string& seenAs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_boxes[text] = Box{answer, seenAs.empty() ? "box \"" + Narrow(text) + "\"" : seenAs};
    return *this;
}

Script& Script::Dialog(const std::wstring& name, Drive drive) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dialogs[name] = std::move(drive);
    return *this;
}

Script& Script::AnyDialog(Drive drive) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_anyDialog = std::move(drive);
    return *this;
}

Script& Script::AnyWindow(Drive drive) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_anyWindow = std::move(drive);
    return *this;
}

Script& Script::Roots() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_roots = true;
    return *this;
}

std::vector<std::string> Script::Seen() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seen;
}

std::vector<std::string> Script::Failures() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failures;
}

void Script::Watch() {
    while (!m_stop) {
        bool roots = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_handled.begin(); it != m_handled.end();)
                it = IsWindow(*it) ? std::next(it) : m_handled.erase(it);
            roots = m_roots;
        }
        for (HWND window : ThreadDialogs(m_thread)) {
            if ((!roots && !GetWindow(window, GW_OWNER)) || !IsWindowVisible(window))
                continue;  // roots are the caller's unless asked for; hidden ones are not open yet
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_handled.insert(window).second)
                    continue;
            }
            Handle(window);
        }
        Sleep(kPollMs);
    }
}

void Script::Run(HWND window, const std::string& what, Drive drive) {
    m_seen.push_back(what);
    // On a thread of its own: what the drive does may open further windows.
    m_handlers.emplace_back([this, window, drive, what] {
        std::vector<std::string> failures;
        t_failures = &failures;
        const int button = drive(window);
        t_failures = nullptr;
        if (!failures.empty()) {
            std::lock_guard<std::mutex> inner(m_mutex);
            for (const std::string& failure : failures)
                m_failures.push_back(what + ": " + failure);
        }
        if (button)
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, button)));
    });
}

void Script::Handle(HWND window) {
    const std::wstring name = m_nameOf ? m_nameOf(window) : std::wstring();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!name.empty()) {
        auto it = m_dialogs.find(name);
        if (it == m_dialogs.end() && !m_anyDialog) {
            m_failures.push_back("unexpected dialog " + Narrow(name));
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        }
        Run(window, "dialog " + Narrow(name), it == m_dialogs.end() ? m_anyDialog : it->second);
        return;
    }
    const std::wstring text = MessageBoxText(window);
    auto box = text.empty() ? m_boxes.end() : m_boxes.find(text);
    if (box != m_boxes.end()) {
        m_seen.push_back(box->second.seenAs);
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(box->second.answer, BN_CLICKED), 0);
        return;
    }
    if (m_anyWindow) {
        Run(window, "window \"" + Narrow(Caption(window)) + "\"", m_anyWindow);
        return;
    }
    m_failures.push_back(text.empty() ? std::string("unexpected window")
                                      : "unexpected box \"" + Narrow(text) + "\"");
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace dialogdriver
