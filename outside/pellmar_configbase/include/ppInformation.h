// ppInformation: the framework's information page ("*:^INFORMATION"). A driver's page fills
// it in RefreshInformation with the Info_ operations: tabs, each with two tab stops and
// lines of headers, label/value items and plain text; the read-only panel under the tabs
// shows the selected tab with its tab stops (EM_SETTABSTOPS). A page without tabs (nothing
// read) shows the panel alone, in the tab strip's place.
#pragma once
#include "pellmar_configbase_api.h"

#include "UControl.h"
#include "prtpage.h"

#include <vector>

class PELLMAR_CONFIGBASE_API ppInformation : public prtpage {
public:
    static const wchar_t* const kTemplate;
    static INT_PTR CALLBACK WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    ~ppInformation() override;
    void Init() override;
    bool Notify(const NMHDR* header) override;
    // After HelpTopic in the framework's order: fills the tabs; false when nothing could be
    // read (the panel then says so).
    virtual bool RefreshInformation();

    void Info_Clear();
    void Info_Tab(uint32_t titleId);
    void Info_Tab(const OString& title);
    // Tab positions of the current tab, in dialog units.
    void Info_TabStops(int first, int second);
    void Info_Header(uint32_t textId);
    void Info_Header(const OString& text);
    void Info_Item(uint32_t labelId, const OString& value);
    void Info_Item(const OString& label, const OString& value);
    void Info_Line(uint32_t textId);
    void Info_Line(const OString& text);

    struct Tab {
        OString Title;
        int Stops[2] = {60, 100};
        std::vector<OString> Lines;
    };
    const std::vector<Tab>& GetTabs() const { return m_tabs; }
    // Shows one tab in the panel.
    void ShowTab(int index);

private:
    Tab& Current();

    std::vector<Tab> m_tabs;
    UControl m_tabControl;
    UEdit m_panel;
};
