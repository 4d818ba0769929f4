// ConfigHostWindows: noting, saving and closing the windows of ConfigHost's thread.
#include "ConfigHostWindows.h"

#include <commctrl.h>
#include <prsht.h>

namespace confighost {

namespace {

// Time a window (or a tab just chosen) gets to draw before it is saved.
const DWORD kSettleMs = 600;
// A message box's text item.
const int kBoxTextId = 0xFFFF;

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

// Whether a box shows the error icon (the system's shared icon, so its handle compares).
bool ShowsErrorIcon(HWND box) {
    const HICON error = LoadIconW(nullptr, IDI_ERROR);
    for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
        if ((GetWindowLongW(item, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            ClassOf(item) == L"Static" &&
            reinterpret_cast<HICON>(SendMessageW(item, STM_GETICON, 0, 0)) == error)
            return true;
    return false;
}

// The visible tab strip of a dialog that is not a sheet; null when it has none.
HWND TabStripOf(HWND dialog) {
    for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
        if (ClassOf(item) == WC_TABCONTROLW && IsWindowVisible(item))
            return item;
    return nullptr;
}

// Lets the windows of this thread draw for a while.
void Pump(DWORD ms) {
    // The remaining time is taken as a signed difference, so the wait still ends on time when the
    // tick count wraps: an end of 0x00000100 seen from 0xFFFFFF00 leaves 512 ms, not a huge or
    // negative number.
    const DWORD end = GetTickCount() + ms;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MSG message;
        // Dispatching here also runs this thread's timers, so SaveAndClose for another window can
        // be entered while SaveAll is still waiting in Pump.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(20);
    }
}

// The window as the screen shows it, as a 24-bit bitmap file.
bool SaveBitmap(HWND window, const std::wstring& path) {
    RECT r = {};
    GetWindowRect(window, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down in memory, and the same header goes
    // into the file unchanged.
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = bitmap && bits;
    if (ok) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        // The pixels come from the screen's DC at the window's place, so whatever covers the
        // window there is in the picture too.
        ok = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != 0;
        // GDI may batch the copy; the flush makes sure the pixels are in bits before they are read
        // directly below.
        GdiFlush();
        // The bitmap has to leave the memory DC before DeleteObject can free it.
        SelectObject(memory, old);
    }
    if (ok) {
        // Rows of a bitmap are padded to four bytes: a width of 101 needs 303 bytes and takes (303
        // + 3) & ~3 = 304.
        const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
        const DWORD size = stride * static_cast<DWORD>(height);
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;  // "BM"
        // The pixels follow both headers at once, 14 + 40 = 54 bytes into the file.
        file.bfOffBits = sizeof(file) + sizeof(BITMAPINFOHEADER);
        file.bfSize = file.bfOffBits + size;
        HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        ok = out != INVALID_HANDLE_VALUE &&
             WriteFile(out, &file, sizeof(file), &written, nullptr) &&
             WriteFile(out, &info.bmiHeader, sizeof(BITMAPINFOHEADER), &written, nullptr) &&
             WriteFile(out, bits, size, &written, nullptr) && written == size;
        if (out != INVALID_HANDLE_VALUE)
            CloseHandle(out);
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace

WindowWatch* WindowWatch::s_watch = nullptr;

WindowWatch::WindowWatch(const std::wstring& shotsFolder) : m_folder(shotsFolder) {
    s_watch = this;
    // The folder, and those of its parents that are not there yet (after the drive's "Z:\").
    for (size_t at = 2; !m_folder.empty() && at != std::wstring::npos;) {
        // The search starts behind the drive's root, so "Z:\a\b" creates "Z:\a" and then, when no
        // separator is left and at is npos, the whole path. A folder that exists already makes the
        // call fail, which is ignored.
        at = m_folder.find_first_of(L"\\/", at + 1);
        CreateDirectoryW(m_folder.substr(0, at).c_str(), nullptr);
    }
    m_hook = SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
}

WindowWatch::~WindowWatch() {
    if (m_hook)
        UnhookWindowsHookEx(m_hook);
    // These timers belong to the thread and not to a window, so they would go on firing after the
    // watcher is gone unless they are ended here.
    for (const auto& pending : m_pending)
        KillTimer(nullptr, pending.first);
    s_watch = nullptr;
}

// The box numbers start again at 1 for each name. Forgetting the seen windows also means that one
// still open is noted afresh when it next becomes active.
void WindowWatch::Begin(const std::wstring& shotName) {
    m_shotName = shotName;
    m_boxes = 0;
    m_shown.clear();
    m_seen.clear();
}

std::vector<ShownWindow> WindowWatch::Take() {
    std::vector<ShownWindow> shown;
    shown.swap(m_shown);
    // The entries in m_seen are indexes into the list just handed out, so they go with it. A
    // window that closes later no longer updates its caption, and a timer still pending for it
    // saves nothing.
    m_seen.clear();
    return shown;
}

LRESULT CALLBACK WindowWatch::Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && s_watch)
        s_watch->Saw(reinterpret_cast<HWND>(wParam));
    if (code == HCBT_DESTROYWND && s_watch)
        s_watch->Closing(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A sheet sets its caption after it became active ("Properties for %s" until then): the
// caption kept is the last one it showed.
void WindowWatch::Closing(HWND window) {
    auto seen = m_seen.find(window);
    if (seen != m_seen.end() && seen->second < m_shown.size())
        m_shown[seen->second].Caption = TextOf(window);
}

void WindowWatch::Saw(HWND window) {
    // Message boxes and property sheets share the dialog class #32770, so this one test lets all
    // three through. A window activated again, for example after a box over it closed, keeps its
    // first entry.
    if (ClassOf(window) != L"#32770" || m_seen.count(window))
        return;
    ShownWindow shown;
    shown.Caption = TextOf(window);
    if (HWND text = GetDlgItem(window, kBoxTextId)) {
        shown.BoxText = TextOf(text);
        shown.ErrorBox = ShowsErrorIcon(window);
    }
    // The index is taken before the push, so it is the one the new entry gets.
    m_seen[window] = m_shown.size();
    m_shown.push_back(shown);
    // At activation the window has not drawn yet, so saving waits for a timer. Without a window
    // SetTimer makes up a fresh id, which serves as the key.
    if (!m_folder.empty())
        m_pending[SetTimer(nullptr, 0, kSettleMs, &SaveAndClose)] = window;
}

void CALLBACK WindowWatch::SaveAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
    // A timer repeats until it is ended, and SaveAll pumps messages for longer than one period, so
    // it is ended before any other work.
    KillTimer(nullptr, timer);
    WindowWatch* watch = s_watch;
    if (!watch || !watch->m_pending.count(timer))
        return;
    HWND window = watch->m_pending[timer];
    // The entry goes before SaveAll runs, because timers dispatched from its Pump change the same
    // map.
    watch->m_pending.erase(timer);
    auto seen = watch->m_seen.find(window);
    if (IsWindow(window) && seen != watch->m_seen.end())
        watch->SaveAll(window, seen->second);
}

void WindowWatch::SaveAll(HWND window, size_t index) {
    const std::wstring base = m_folder + L"\\" + m_shotName;
    // Only a property sheet answers this message with its tab control; for other dialogs the
    // result is null and the code goes on to look for a tab strip.
    if (HWND tabs = reinterpret_cast<HWND>(SendMessageW(window, PSM_GETTABCONTROL, 0, 0))) {
        const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            SendMessageW(window, PSM_SETCURSEL, i, 0);
            Pump(kSettleMs);
            Save(window, base + L"-page" + std::to_wstring(i + 1) + L".bmp", index);
        }
        PostMessageW(window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        return;
    }
    if (HWND tabs = TabStripOf(window)) {
        // Each tab chosen as a click would: the dialog hears of the change.
        const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // The first tab is saved as it stands. TCM_SETCURSEL sends no notification itself, so
            // each later tab needs the TCN_SELCHANGE below for the dialog to swap its items.
            if (i > 0) {
                SendMessageW(tabs, TCM_SETCURSEL, i, 0);
                NMHDR header = {tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)),
                                static_cast<UINT>(TCN_SELCHANGE)};
                SendMessageW(window, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
                Pump(kSettleMs);
            }
            Save(window, base + L"-tab" + std::to_wstring(i + 1) + L".bmp", index);
        }
    } else if (!m_shown[index].BoxText.empty()) {
        Save(window, base + L"-box" + std::to_wstring(++m_boxes) + L".bmp", index);
    } else {
        Save(window, base + L".bmp", index);
    }
    // Posted, not sent, so that this timer callback returns before the dialog handles the Cancel
    // and ends.
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
}

bool WindowWatch::Save(HWND window, const std::wstring& path, size_t index) {
    if (!SaveBitmap(window, path)) {
        if (m_saveFailed.empty())
            m_saveFailed = path;
        return false;
    }
    if (index < m_shown.size())
        ++m_shown[index].Saved;
    return true;
}

}  // namespace confighost
