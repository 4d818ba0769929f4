// The page harness: UI thread, input, the box and dialog script, snapshots.
#include "page_harness.h"

#include "ORegistry.h"
#include "UWindow.h"
#include "test_env.h"
#include "window_shot.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <sstream>

namespace pagetest {

namespace {
const DWORD kPollMs = 20;
const int kMessageBoxTextId = 0xFFFF;  // the static that holds a message box's text
const int kSheetTabControlId = 0x3020;
// How long a sheet whose page refused OK is given to prove it stays open.
const DWORD kRefusedOkMs = 5000;  // closing a window can take wine two seconds

std::string Narrow(const OString& text) {
    return text.ToUtf8();
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

bool IsDialogClass(HWND window) {
    return ClassOf(window) == L"#32770";
}

bool IsSheet(HWND window) {
    HWND tabs = GetDlgItem(window, kSheetTabControlId);
    return tabs && ClassOf(tabs) == WC_TABCONTROLW;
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

// Where a failure of a script's handler thread goes (gtest's own records belong to the
// test's thread).
thread_local std::vector<std::string>* t_failures = nullptr;

void Fail(const std::string& what) {
    if (t_failures)
        t_failures->push_back(what);
    else
        ADD_FAILURE() << what;
}

// The item, when a user could use it; a failure of the test otherwise.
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
}  // namespace

void InitControls() {
    static const bool done = [] {
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                               ICC_BAR_CLASSES |
                                                               ICC_LISTVIEW_CLASSES};
        return InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)done;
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
        ADD_FAILURE() << "the UI thread's windows were still open at the end of the test";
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

HWND UiThread::WaitDialog(const OString& templateName, DWORD ms) {
    return PollFor(
        [&]() -> HWND {
            for (HWND window : ThreadDialogs(m_id))
                if (!GetWindow(window, GW_OWNER) && IsWindowVisible(window) &&
                    TemplateOf(window) == templateName)
                    return window;
            return nullptr;
        },
        ms);
}

HWND UiThread::WaitSheet(DWORD ms) {
    return PollFor(
        [&]() -> HWND {
            for (HWND window : ThreadDialogs(m_id))
                if (!GetWindow(window, GW_OWNER) && IsWindowVisible(window) && IsSheet(window))
                    return window;
            return nullptr;
        },
        ms);
}

// --- windows ---------------------------------------------------------------------------------

OString TemplateOf(HWND window) {
    const ATOM atom = static_cast<ATOM>(
        reinterpret_cast<uintptr_t>(GetPropW(window, UDialog::kTemplateProperty)));
    if (!atom)
        return OString();
    wchar_t name[256] = {};
    const UINT n = GlobalGetAtomNameW(atom, name, 256);
    return OString(name, n);
}

OString BoxText(HWND window) {
    if (!TemplateOf(window).IsEmpty())
        return OString();
    HWND text = GetDlgItem(window, kMessageBoxTextId);
    if (!text)
        return OString();
    wchar_t buffer[1024] = {};
    GetWindowTextW(text, buffer, 1024);
    return OString(buffer);
}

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

OString Text(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return OString();
    const int length = static_cast<int>(SendMessageW(item, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = static_cast<int>(
        SendMessageW(item, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0])));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return OString(text);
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
OString ItemText(HWND dialog, int id, int index) {
    const LRESULT length = SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, index, 0);
    if (length <= 0)
        return OString();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(length));
    return OString(text);
}

// --- the script ------------------------------------------------------------------------------

Script::Script(const UiThread& ui, const ULocale& texts) : m_thread(ui.Id()), m_texts(texts) {
    m_watcher = std::thread([this] { Watch(); });
}

Script::~Script() {
    m_stop = true;
    m_watcher.join();
    for (std::thread& handler : m_handlers)
        handler.join();
}

Script& Script::Box(uint32_t textId, int answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_boxes[textId] = answer;
    return *this;
}

Script& Script::BoxSaying(const OString& text, int answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_textBoxes[text.str()] = answer;
    return *this;
}

Script& Script::Dialog(const OString& templateName, std::function<int(HWND)> drive) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dialogs[templateName.str()] = std::move(drive);
    return *this;
}

Script& Script::AnyDialog(std::function<int(HWND)> drive) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_anyDialog = std::move(drive);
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
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_handled.begin(); it != m_handled.end();)
                it = IsWindow(*it) ? std::next(it) : m_handled.erase(it);
        }
        for (HWND window : ThreadDialogs(m_thread)) {
            if (!GetWindow(window, GW_OWNER) || !IsWindowVisible(window))
                continue;  // roots are the test's; hidden ones are not open yet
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

void Script::Handle(HWND window) {
    const OString templateName = TemplateOf(window);
    if (!templateName.IsEmpty()) {
        std::function<int(HWND)> drive;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_dialogs.find(templateName.str());
            if (it == m_dialogs.end() && !m_anyDialog) {
                m_failures.push_back("unexpected dialog " + Narrow(templateName));
                PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return;
            }
            drive = it == m_dialogs.end() ? m_anyDialog : it->second;
            m_seen.push_back("dialog " + Narrow(templateName));
        }
        // On a thread of its own: what the drive does may open further windows.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handlers.emplace_back([this, window, drive, templateName] {
            std::vector<std::string> failures;
            t_failures = &failures;
            const int button = drive(window);
            t_failures = nullptr;
            if (!failures.empty()) {
                std::lock_guard<std::mutex> inner(m_mutex);
                for (const std::string& failure : failures)
                    m_failures.push_back(Narrow(templateName) + ": " + failure);
            }
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, button)));
        });
        return;
    }
    const OString text = BoxText(window);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& box : m_boxes) {
        if (!text.IsEmpty() && m_texts.GetString(box.first) == text) {
            m_seen.push_back("box " + std::to_string(box.first));
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(box.second, BN_CLICKED), 0);
            return;
        }
    }
    auto saying = m_textBoxes.find(text.str());
    if (saying != m_textBoxes.end()) {
        m_seen.push_back("box \"" + Narrow(text) + "\"");
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(saying->second, BN_CLICKED), 0);
        return;
    }
    m_failures.push_back(text.IsEmpty() ? std::string("unexpected window")
                                        : "unexpected box \"" + Narrow(text) + "\"");
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// --- shots and logs --------------------------------------------------------------------------

std::string Shot(HWND window, const std::string& name) {
    const std::wstring path =
        testenv::ArtifactsDir() + L"\\" + OString::FromUtf8(name).str() + L".bmp";
    // Everything sent so far has been handled; one paint pass makes the shot whole.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendMessageW(window, WM_NULL, 0, 0);
    if (!testshot::SaveWindowShot(window, path))
        return "shot not saved";
    return testshot::IsBlank(path) ? "blank shot" : "";
}

std::vector<std::string> UiLog(prtui& ui) {
    OStringArray events;
    ui.GetPrtUILog()->GetEvents(events);
    std::vector<std::string> out;
    for (const OString& e : events)
        out.push_back(e.ToUtf8());
    return out;
}

// --- snapshots -------------------------------------------------------------------------------

namespace {
void ReadTree(HKEY root, const std::wstring& path, const std::wstring& name,
              std::map<std::wstring, std::string>& out) {
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t valueName[16384];
        DWORD nameLength = 16384, type = 0, size = 0;
        if (RegEnumValueW(key, i, valueName, &nameLength, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            break;
        std::string data(size, '\0');
        nameLength = 16384;
        RegEnumValueW(key, i, valueName, &nameLength, nullptr, &type,
                      reinterpret_cast<BYTE*>(&data[0]), &size);
        data.resize(size);
        out[name + L"/" + valueName] = std::to_string(type) + ":" + data;
    }
    std::vector<std::wstring> subkeys;
    for (DWORD i = 0;; ++i) {
        wchar_t subkey[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, subkey, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        subkeys.push_back(subkey);
    }
    RegCloseKey(key);
    for (const std::wstring& subkey : subkeys)
        ReadTree(root, path + L"\\" + subkey, name + L"/" + subkey, out);
}

std::string Printable(const std::string& bytes) {
    std::ostringstream out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F)
            out << c;
        else
            out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    }
    return out.str();
}
}  // namespace

Snapshot TakeSnapshot(const void* record, size_t recordSize, const OString& printerName) {
    Snapshot shot;
    if (record)
        shot.Record.assign(static_cast<const char*>(record), recordSize);
    const std::wstring base = std::wstring(ORegistry::kDefaultBase) + L"\\" + printerName.str();
    ReadTree(HKEY_LOCAL_MACHINE, base + L"\\Settings", L"Settings:", shot.Values);
    ReadTree(HKEY_CURRENT_USER, base + L"\\UserSettings", L"UserSettings:", shot.Values);
    return shot;
}

std::string Differences(const Snapshot& before, const Snapshot& after) {
    std::ostringstream out;
    if (before.Record.size() != after.Record.size())
        out << "record size " << before.Record.size() << " -> " << after.Record.size() << "\n";
    for (size_t i = 0; i < before.Record.size() && i < after.Record.size(); ++i)
        if (before.Record[i] != after.Record[i])
            out << "record byte " << i << ": " << (static_cast<int>(before.Record[i]) & 0xFF)
                << " -> " << (static_cast<int>(after.Record[i]) & 0xFF) << "\n";
    for (const auto& value : before.Values) {
        auto it = after.Values.find(value.first);
        const std::string name = Narrow(OString(value.first));
        if (it == after.Values.end())
            out << name << " removed\n";
        else if (it->second != value.second)
            out << name << ": " << Printable(value.second) << " -> " << Printable(it->second)
                << "\n";
    }
    for (const auto& value : after.Values)
        if (!before.Values.count(value.first))
            out << Narrow(OString(value.first)) << " added: " << Printable(value.second) << "\n";
    return out.str();
}

}  // namespace pagetest
