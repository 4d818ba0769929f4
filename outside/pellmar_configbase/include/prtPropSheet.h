// prtPropSheet: a property sheet of the framework's own that a driver fills with pages and
// shows modally over a window. It records its caption and pages and shows them through the
// dialog service (which leaves the sheet unshown until a host is set).
#pragma once
#include "pellmar_configbase_api.h"

#include "DialogService.h"
#include "OString.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class prtui;

class PELLMAR_CONFIGBASE_API prtPropSheet {
public:
    prtPropSheet() = default;
    prtPropSheet(const prtPropSheet&) = delete;
    prtPropSheet& operator=(const prtPropSheet&) = delete;

    // Binds the sheet to its UI object; options are the framework's sheet flags.
    bool Init(prtui* ui, uint32_t options);
    void SetCaption(const OString& caption) { m_caption = caption; }
    // False for an empty template name or no procedure.
    bool AddPage(const OString& templateName, DLGPROC procedure);
    // Shows the sheet modally over owner; its result, -1 when it could not be shown.
    INT_PTR Display(HWND owner);

    prtui* GetUi() const { return m_ui; }
    uint32_t GetOptions() const { return m_options; }
    const OString& GetCaption() const { return m_caption; }
    const std::vector<DialogService::SheetPage>& GetPages() const { return m_pages; }

private:
    prtui* m_ui = nullptr;
    uint32_t m_options = 0;
    OString m_caption;
    std::vector<DialogService::SheetPage> m_pages;
};
