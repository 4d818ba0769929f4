// UWindow and UDialog: the framework's own thin layer over Win32 windows. A UWindow names one
// window by its handle; a UDialog runs a dialog template of a module modally. Pages
// (prtpage) are dialogs; their control wrappers (UControl.h) are windows too.
// Everything here runs on the thread that owns the windows (the UI thread).
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <windows.h>

class PELLMAR_CONFIGBASE_API UWindow {
public:
    UWindow() = default;
    virtual ~UWindow();
    // Copies name the same window.
    UWindow(const UWindow&) = default;
    UWindow& operator=(const UWindow&) = default;

    HWND GetHandle() const { return m_hwnd; }
    HWND GetItem(int id) const;
    // Calls on a window that is not there do nothing and read as empty.
    void Show(bool show) const;
    void Enable(bool enable) const;
    bool IsEnabled() const;
    bool IsVisible() const;
    virtual OString GetText() const;
    virtual void SetText(const OString& text);

protected:
    HWND m_hwnd = nullptr;
};

class PELLMAR_CONFIGBASE_API UDialog : public UWindow {
public:
    // The framework's own library: its string table and its own page and dialog templates.
    static HMODULE FrameworkModule();
    // Whether the module holds a dialog template of that name.
    static bool HasTemplate(HMODULE module, const OString& templateName);
    // Runs the named template modally over owner: the dialog's result, -1 when the template
    // is missing or the dialog could not be made (no display, for one).
    static INT_PTR RunModal(HMODULE module, const OString& templateName, HWND owner,
                            DLGPROC procedure, LPARAM param);
    // The window property that names the template a dialog was made from.
    static const wchar_t* const kTemplateProperty;

    void End(INT_PTR result) const;
};
