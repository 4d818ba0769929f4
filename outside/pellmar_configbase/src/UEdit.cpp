// UEdit: the control's text when a window is bound, else the kept one.
#include "UEdit.h"

#include <vector>

OString UEdit::GetText() const {
    if (!m_window)
        return m_text;
    const int length = GetWindowTextLengthW(m_window);
    if (length <= 0)
        return OString();
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    const int n = GetWindowTextW(m_window, buffer.data(), length + 1);
    return OString(buffer.data(), static_cast<size_t>(n > 0 ? n : 0));
}

void UEdit::SetText(const OString& text) {
    if (m_window)
        SetWindowTextW(m_window, text.c_str());
    else
        m_text = text;
}
