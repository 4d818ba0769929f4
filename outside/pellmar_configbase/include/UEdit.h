// UEdit: the framework's wrapper of one edit control of a dialog. Bound to a window it reads
// and writes the control's text; without one (a dialog not shown, a test) it keeps the text
// itself.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <windows.h>

class PELLMAR_CONFIGBASE_API UEdit {
public:
    UEdit() = default;
    explicit UEdit(HWND window) : m_window(window) {}

    void Attach(HWND window) { m_window = window; }
    HWND GetWindow() const { return m_window; }
    OString GetText() const;
    void SetText(const OString& text);

private:
    HWND m_window = nullptr;
    OString m_text;  // the text while no window is bound
};
