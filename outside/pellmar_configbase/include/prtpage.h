// prtpage: the framework's property page of one UI object. Without a window yet (the
// windows come with the page base): a page knows its owner, the owner's configuration
// record, registry, model and texts, and opens dialogs and boxes through DialogService.
#pragma once
#include "pellmar_configbase_api.h"

#include "ORegistry.h"
#include "OString.h"

#include <windows.h>

#include <cstdint>

class prtui;
class PrinterModel;

class PELLMAR_CONFIGBASE_API prtpage {
public:
    explicit prtpage(prtui* owner);
    virtual ~prtpage();
    prtpage(const prtpage&) = delete;
    prtpage& operator=(const prtpage&) = delete;

    prtui* GetOwner() const { return m_owner; }
    void* GetConfig() const;  // the owner's driver configuration record
    PrinterRegistry GetRegistry() const;
    PrinterModel* GetModel() const;
    OString GetString(uint32_t id) const;
    HWND GetWindow() const { return m_window; }

    // Opens the named dialog modally over the page; its result, -1 when none opened.
    INT_PTR DialogModal(const OString& templateName, DLGPROC procedure, LPARAM param = 0);
    // A message box over the page; its answer, 0 when none was shown.
    int ShowMessageBox(const OString& text, const OString& caption, UINT flags);

    // The dialog procedure of a page or dialog whose own is not there yet: it takes the
    // dialog's start and closes it on OK or Cancel.
    static INT_PTR CALLBACK PlaceholderProcedure(HWND dialog, UINT message, WPARAM wParam,
                                                 LPARAM lParam);

protected:
    HWND m_window = nullptr;

private:
    prtui* m_owner;
};
