// ppInformation: tabs of lines, shown one at a time in a read-only panel.
#include "ppInformation.h"

#include "FrameworkDialogIds.h"
#include "FrameworkStrings.h"

#include <commctrl.h>

const wchar_t* const ppInformation::kTemplate = L"*:^INFORMATION";

INT_PTR CALLBACK ppInformation::WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Dispatch(hwnd, message, wParam, lParam, &MakePage<ppInformation>);
}

ppInformation::~ppInformation() = default;

void ppInformation::Init() {
    m_tabControl.Bind(this, IDC_INFO_TABS);
    m_panel.Bind(this, IDC_INFO_PANEL);
    Info_Clear();
    if (!RefreshInformation()) {
        Info_Clear();
        m_panel.SetText(GetString(IDS_INFORMATION_FAILED));
    }
    if (m_tabs.empty()) {
        // Nothing to choose between: no empty tab strip, the panel takes its place.
        if (m_tabControl.IsBound() && m_panel.IsBound()) {
            RECT panel = m_panel.GetBounds();
            panel.top = m_tabControl.GetBounds().top;
            m_panel.SetBounds(panel);
        }
        m_tabControl.Show(false);
        // The focus goes to Close, not into the panel (which would show its one line
        // selected).
        if (HWND panel = m_panel.GetHandle())
            SetWindowLongW(panel, GWL_STYLE, GetWindowLongW(panel, GWL_STYLE) & ~WS_TABSTOP);
        return;
    }
    if (m_tabControl.IsBound()) {
        for (size_t i = 0; i < m_tabs.size(); ++i) {
            TCITEMW item = {};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<wchar_t*>(m_tabs[i].Title.c_str());
            SendMessageW(m_tabControl.GetHandle(), TCM_INSERTITEMW, i,
                         reinterpret_cast<LPARAM>(&item));
        }
    }
    ShowTab(0);
}

bool ppInformation::Notify(const NMHDR* header) {
    if (header->idFrom == IDC_INFO_TABS && header->code == TCN_SELCHANGE) {
        ShowTab(static_cast<int>(SendMessageW(m_tabControl.GetHandle(), TCM_GETCURSEL, 0, 0)));
        return true;
    }
    return false;
}

bool ppInformation::RefreshInformation() {
    return false;
}

void ppInformation::ShowTab(int index) {
    if (index < 0 || index >= static_cast<int>(m_tabs.size()))
        return;
    const Tab& tab = m_tabs[static_cast<size_t>(index)];
    m_panel.SetTabStops({tab.Stops[0], tab.Stops[1]});
    OString text;
    for (size_t i = 0; i < tab.Lines.size(); ++i) {
        if (i)
            text += L"\r\n";
        text += tab.Lines[i];
    }
    m_panel.SetText(text);
}

ppInformation::Tab& ppInformation::Current() {
    if (m_tabs.empty())
        m_tabs.emplace_back();  // lines before the first tab open an untitled one
    return m_tabs.back();
}

void ppInformation::Info_Clear() {
    m_tabs.clear();
    if (m_tabControl.IsBound())
        SendMessageW(m_tabControl.GetHandle(), TCM_DELETEALLITEMS, 0, 0);
    m_panel.SetText(OString());
}
void ppInformation::Info_Tab(uint32_t titleId) {
    Info_Tab(GetString(titleId));
}
void ppInformation::Info_Tab(const OString& title) {
    m_tabs.emplace_back();
    m_tabs.back().Title = title;
}
void ppInformation::Info_TabStops(int first, int second) {
    Current().Stops[0] = first;
    Current().Stops[1] = second;
}
void ppInformation::Info_Header(uint32_t textId) {
    Info_Header(GetString(textId));
}
void ppInformation::Info_Header(const OString& text) {
    Tab& tab = Current();
    if (!tab.Lines.empty())
        tab.Lines.emplace_back();  // a header opens a new block
    tab.Lines.push_back(text);
}
void ppInformation::Info_Item(uint32_t labelId, const OString& value) {
    Info_Item(GetString(labelId), value);
}
void ppInformation::Info_Item(const OString& label, const OString& value) {
    Current().Lines.push_back(label + L"\t" + value);
}
void ppInformation::Info_Line(uint32_t textId) {
    Info_Line(GetString(textId));
}
void ppInformation::Info_Line(const OString& text) {
    Current().Lines.push_back(text);
}
