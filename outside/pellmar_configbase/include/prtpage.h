// prtpage: the framework's property page or dialog of one UI object, over a dialog window.
//
// A page object is made by its template's dialog procedure at WM_INITDIALOG (Dispatch),
// learns from the opener's context its UI object, configuration record, property-control
// group and parameter, and from then on the window's messages reach it through WinProc
// as the virtual operations below, in the framework's order. WM_NCDESTROY deletes it.
// Modal dialogs over a page (DialogModal) share the opener's UI object, record and group.
// Everything runs on the UI thread that owns the window.
#pragma once
#include "pellmar_configbase_api.h"

#include "ORegistry.h"
#include "OString.h"
#include "UWindow.h"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>

class prtui;
class PrinterModel;
class ULocale;
class PrintPropertyControlGroup;

// What the pages of one property sheet share: how many are open, how many have applied
// since the last hand-back, and what hands the sheet's work back once all of them have.
struct SheetState {
    int OpenPages = 0;
    int AppliedPages = 0;
    void (*HandBack)(void* context) = nullptr;
    void* HandBackContext = nullptr;
};

// What an opener hands a page at WM_INITDIALOG (through the lParam of its PROPSHEETPAGEW,
// for sheets and modal dialogs alike). The opener keeps it alive while the window lives.
struct PageContext {
    prtui* Ui = nullptr;
    void* Config = nullptr;  // the page's record: the owner's, or a sheet's working copy
    PrintPropertyControlGroup* Group = nullptr;
    LPARAM Param = 0;
    OString Template;
    bool InSheet = false;  // a sheet's page, not a modal dialog of its own
    SheetState* Sheet = nullptr;
    std::exception_ptr Error;  // what building the page threw
};

class PELLMAR_CONFIGBASE_API prtpage : public UDialog {
public:
    prtpage() = default;
    // A page without a window yet, bound to its owner's record.
    explicit prtpage(prtui* owner);

    // --- the page operations, in the framework's order ------------------------------------
    ~prtpage() override;
    virtual const ULocale& GetLocale() const;
    virtual OString GetString(uint32_t id) const;
    virtual bool OnDrawItem(const DRAWITEMSTRUCT* item);
    virtual void Refresh(bool full);
    virtual bool Command(uint16_t id, uint16_t code, uint32_t value);
    virtual bool Notify(const NMHDR* header);
    virtual void Init();
    virtual void Help();
    virtual void Apply();
    virtual void Cancel();
    virtual void Destroy();
    virtual void OnClose();
    virtual void CheckChanged();
    virtual uint32_t GetCurrentCRC32() const;
    virtual void Timer(uint16_t id);
    virtual bool VerifyOkay();
    virtual void VerifyCancel();
    virtual bool SetActive();
    virtual void KillActive();
    virtual void PaletteChange();
    virtual void OnUpdatePage();
    virtual std::string HelpTopic() const;

    // --- the dialog procedure's side ------------------------------------------------------
    using Maker = prtpage* (*)();
    template <class Page>
    static prtpage* MakePage() {
        return new Page;
    }
    // The whole dialog procedure of a page class: makes the page at WM_INITDIALOG (a maker
    // that throws frees what it built; the dialog then ends with -1 and the opener passes
    // the error on) and hands every message to WinProc.
    static INT_PTR Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Maker make);
    // Attaches a page made for the dialog window; the framework owns it from then on.
    static void Create(HWND hwnd, prtpage* page);
    static INT_PTR WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The page attached to a window, or null.
    static prtpage* FromWindow(HWND hwnd);
    // The context an opener passed with WM_INITDIALOG's lParam.
    static PageContext* ContextOf(LPARAM initParam);

    // --- services for pages ----------------------------------------------------------------
    prtui* GetOwner() const { return m_owner; }
    void* GetConfig() const { return m_config; }  // the page's configuration record
    PrintPropertyControlGroup* GetGroup() const { return m_group; }
    LPARAM GetParam() const { return m_param; }
    PrinterRegistry GetRegistry() const;
    PrinterModel* GetModel() const;
    HWND GetWindow() const { return m_hwnd; }
    bool IsRestricted() const;
    // Whether this page sits in a property sheet (rather than a modal dialog of its own).
    bool IsSheetPage() const { return m_sheetPage; }

    // Opens the named dialog modally over the page, with this page's UI object, record and
    // group; its result, -1 when none opened. An error thrown while building the dialog's
    // page goes on from here.
    INT_PTR DialogModal(const OString& templateName, DLGPROC procedure, LPARAM param = 0);
    // A message box over the page: texts by string id or as given; its answer.
    int Message(uint32_t textId, uint32_t captionId, UINT flags);
    int ShowMessageBox(const OString& text, const OString& caption, UINT flags);

    // Item helpers: an id the template lacks is left alone.
    void EM_SetInt(int id, int value) const;
    // Shows a length in microns as millimetres ("25.4").
    void EM_SetMicrons(int id, int microns) const;
    void WM_Show(int id, bool show) const;
    void WM_Enable(int id, bool enable) const;
    // Every item of the page.
    void WM_EnableAll(bool enable) const;

    // The dialog procedure of a page or dialog whose own is not there yet: it takes the
    // dialog's start and closes it on OK or Cancel.
    static INT_PTR CALLBACK PlaceholderProcedure(HWND dialog, UINT message, WPARAM wParam,
                                                 LPARAM lParam);

private:
    INT_PTR Route(UINT message, WPARAM wParam, LPARAM lParam);
    void Attach(HWND hwnd, const PageContext* context);
    // OK of a modal dialog and PSN_APPLY of a sheet page: false keeps it open.
    bool TryApply();
    // Refresh, unless one is running already (its own fills notify the page).
    void RunRefresh(bool full);
    static void SheetApplied(SheetState& sheet, bool applied);
    void Fail(std::exception_ptr error);

    prtui* m_owner = nullptr;
    void* m_config = nullptr;
    PrintPropertyControlGroup* m_group = nullptr;
    LPARAM m_param = 0;
    PageContext* m_context = nullptr;
    bool m_sheetPage = false;
    bool m_applied = false;      // set by prtpage::Apply, read by TryApply
    bool m_refreshing = false;   // inside RunRefresh
    bool m_initialised = false;  // counted among its sheet's open pages
    uint32_t m_initialCrc = 0;
    ATOM m_templateAtom = 0;
};
