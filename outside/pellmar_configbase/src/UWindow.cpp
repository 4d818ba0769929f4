// UWindow, UDialog: window handles and modal dialogs from named templates.
#include "UWindow.h"

namespace {
const char s_anchor = 0;  // an address inside this library
}  // namespace

UWindow::~UWindow() = default;

HWND UWindow::GetItem(int id) const {
    return m_hwnd ? GetDlgItem(m_hwnd, id) : nullptr;
}
void UWindow::Show(bool show) const {
    if (m_hwnd)
        ShowWindow(m_hwnd, show ? SW_SHOW : SW_HIDE);
}
void UWindow::Enable(bool enable) const {
    if (m_hwnd)
        EnableWindow(m_hwnd, enable ? TRUE : FALSE);
}
bool UWindow::IsEnabled() const {
    return m_hwnd && IsWindowEnabled(m_hwnd);
}
bool UWindow::IsVisible() const {
    return m_hwnd && (GetWindowLongPtrW(m_hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}
OString UWindow::GetText() const {
    if (!m_hwnd)
        return OString();
    const int length = GetWindowTextLengthW(m_hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(m_hwnd, &text[0], length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return OString(std::move(text));
}
void UWindow::SetText(const OString& text) {
    if (m_hwnd)
        SetWindowTextW(m_hwnd, text.c_str());
}

const wchar_t* const UDialog::kTemplateProperty = L"Pellmar.Template";

HMODULE UDialog::FrameworkModule() {
    static HMODULE module = [] {
        HMODULE m = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&s_anchor), &m);
        return m;
    }();
    return module;
}

bool UDialog::HasTemplate(HMODULE module, const OString& templateName) {
    return !templateName.IsEmpty() && FindResourceW(module, templateName.c_str(), RT_DIALOG);
}

INT_PTR UDialog::RunModal(HMODULE module, const OString& templateName, HWND owner,
                          DLGPROC procedure, LPARAM param) {
    if (!HasTemplate(module, templateName) || !procedure)
        return -1;
    return DialogBoxParamW(module, templateName.c_str(), owner, procedure, param);
}

void UDialog::End(INT_PTR result) const {
    if (m_hwnd)
        EndDialog(m_hwnd, result);
}
