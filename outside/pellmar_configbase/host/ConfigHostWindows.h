// ConfigHostWindows: what ConfigHost's thread showed, as the user saw it. A CBT hook on the
// thread sees every dialog, sheet and message box as it becomes active and notes it: its
// caption (as it was when the window closed), and for a box its text and whether it carries
// the error icon. With a folder for
// shots, each window is saved as a bitmap once it had a moment to draw (a sheet, and a dialog
// with a tab strip, once per tab) and is then closed (Cancel); without one it stays until the
// user closes it.
// Threads: all of it runs on the thread that made the watcher (the hook and the timers are
// that thread's, and fire from the modal loops of its windows). One watcher at a time.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace confighost {

struct ShownWindow {
    std::wstring Caption;
    std::wstring BoxText;  // empty: a dialog or a sheet
    bool ErrorBox = false;
    int Saved = 0;  // bitmaps saved of it
};

class WindowWatch {
public:
    // shotsFolder: where the bitmaps go (a Windows path); empty: no shots, windows stay open.
    explicit WindowWatch(const std::wstring& shotsFolder);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // What opens from now on is saved as NAME.bmp, NAME-pageN.bmp (a sheet's pages),
    // NAME-tabN.bmp (a dialog's tabs) or NAME-boxN.bmp.
    void Begin(const std::wstring& shotName);
    // What became active since Begin, in order (a window seen once).
    std::vector<ShownWindow> Take();
    // The first bitmap that could not be saved ("" for none).
    const std::wstring& SaveFailed() const { return m_saveFailed; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK SaveAndClose(HWND, UINT, UINT_PTR timer, DWORD);
    void Saw(HWND window);
    void Closing(HWND window);
    void SaveAll(HWND window, size_t index);
    bool Save(HWND window, const std::wstring& path, size_t index);

    static WindowWatch* s_watch;  // the one watcher, for the hook and the timers
    std::wstring m_folder;
    std::wstring m_shotName;
    HHOOK m_hook = nullptr;
    std::vector<ShownWindow> m_shown;
    std::map<HWND, size_t> m_seen;       // window -> its entry in m_shown
    std::map<UINT_PTR, HWND> m_pending;  // timer -> window to save
    int m_boxes = 0;
    std::wstring m_saveFailed;
};

}  // namespace confighost
