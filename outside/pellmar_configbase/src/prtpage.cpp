// prtpage: a page's owner, record and texts; its window's messages as page operations.
#include "prtpage.h"

#include "DialogService.h"
#include "UControl.h"
#include "prtui.h"

#include <commctrl.h>

namespace {
// The group a page's refresh switches off: its opener's, else every control of its owner.
PrintPropertyControlGroup* GroupOf(prtui* owner, PrintPropertyControlGroup* given) {
    if (given || !owner)
        return given;
    return &owner->GetPropertyControlFactory().GetGroup();
}
}  // namespace

prtpage::prtpage(prtui* owner)
    : m_owner(owner), m_config(owner ? owner->GetConfig() : nullptr),
      m_group(GroupOf(owner, nullptr)) {}

prtpage::~prtpage() = default;

// --- base bodies of the page operations -----------------------------------------------------

const ULocale& prtpage::GetLocale() const {
    static const ULocale s_default;
    return m_owner ? m_owner->GetLocale() : s_default;
}
OString prtpage::GetString(uint32_t id) const {
    return GetLocale().GetString(id);
}
bool prtpage::OnDrawItem(const DRAWITEMSTRUCT* /*item*/) {
    return false;
}
void prtpage::Refresh(bool /*full*/) {}
bool prtpage::Command(uint16_t /*id*/, uint16_t /*code*/, uint32_t /*value*/) {
    return false;
}
bool prtpage::Notify(const NMHDR* /*header*/) {
    return false;
}
void prtpage::Init() {}
void prtpage::Help() {
    if (m_owner)
        m_owner->GetPrtUILog()->LogErrorEvent(L"help topic " + OString::FromUtf8(HelpTopic()));
}
void prtpage::Apply() {
    m_applied = true;
}
void prtpage::Cancel() {}
void prtpage::Destroy() {}
void prtpage::OnClose() {}
void prtpage::CheckChanged() {
    if (m_sheetPage && m_hwnd && GetCurrentCRC32() != m_initialCrc)
        PropSheet_Changed(GetParent(m_hwnd), m_hwnd);
}
uint32_t prtpage::GetCurrentCRC32() const {
    return 0;
}
void prtpage::Timer(uint16_t /*id*/) {}
bool prtpage::VerifyOkay() {
    return true;
}
void prtpage::VerifyCancel() {}
bool prtpage::SetActive() {
    return true;
}
void prtpage::KillActive() {}
void prtpage::PaletteChange() {}
void prtpage::OnUpdatePage() {}
std::string prtpage::HelpTopic() const {
    return "/index.html";
}

// --- windows ----------------------------------------------------------------------------------

PageContext* prtpage::ContextOf(LPARAM initParam) {
    const PROPSHEETPAGEW* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(initParam);
    return sheetPage ? reinterpret_cast<PageContext*>(sheetPage->lParam) : nullptr;
}

prtpage* prtpage::FromWindow(HWND hwnd) {
    return reinterpret_cast<prtpage*>(GetWindowLongPtrW(hwnd, DWLP_USER));
}

namespace {
// Ends a page's dialog with -1, or a sheet through its Cancel: an error must not unwind
// through the window manager.
void EndFailed(HWND hwnd, const PageContext* context) {
    if (context && context->InSheet)
        PostMessageW(GetParent(hwnd), PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    else
        EndDialog(hwnd, -1);
}
}  // namespace

INT_PTR prtpage::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Maker make) {
    if (message == WM_INITDIALOG) {
        prtpage* page = nullptr;
        try {
            page = make();
        } catch (...) {
            PageContext* context = ContextOf(lParam);
            if (context && !context->Error)
                context->Error = std::current_exception();
            EndFailed(hwnd, context);
            return FALSE;
        }
        Create(hwnd, page);
    }
    return WinProc(hwnd, message, wParam, lParam);
}

void prtpage::Create(HWND hwnd, prtpage* page) {
    SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
}

INT_PTR prtpage::WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    prtpage* page = FromWindow(hwnd);
    if (!page)
        return FALSE;
    if (message == WM_NCDESTROY) {
        if (page->m_context && page->m_context->Sheet && page->m_initialised)
            --page->m_context->Sheet->OpenPages;
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        RemovePropW(hwnd, kTemplateProperty);
        if (page->m_templateAtom)
            GlobalDeleteAtom(page->m_templateAtom);
        delete page;
        return FALSE;
    }
    if (message == WM_INITDIALOG)
        page->Attach(hwnd, ContextOf(lParam));
    if (!page->m_hwnd)
        return FALSE;  // the page failed
    try {
        return page->Route(message, wParam, lParam);
    } catch (...) {
        page->Fail(std::current_exception());
        return FALSE;
    }
}

void prtpage::Attach(HWND hwnd, const PageContext* context) {
    m_hwnd = hwnd;
    m_context = const_cast<PageContext*>(context);
    if (context) {
        m_owner = context->Ui;
        m_config =
            context->Config ? context->Config : (context->Ui ? context->Ui->GetConfig() : nullptr);
        m_group = GroupOf(context->Ui, context->Group);
        m_param = context->Param;
        m_sheetPage = context->InSheet;
        if (!context->Template.IsEmpty()) {
            m_templateAtom = GlobalAddAtomW(context->Template.Left(255).c_str());
            SetPropW(hwnd, kTemplateProperty,
                     reinterpret_cast<HANDLE>(static_cast<uintptr_t>(m_templateAtom)));
        }
    }
}

void prtpage::Fail(std::exception_ptr error) {
    if (m_context && !m_context->Error)
        m_context->Error = error;
    HWND hwnd = m_hwnd;
    m_hwnd = nullptr;  // no further messages reach the page; WM_NCDESTROY frees it
    if (hwnd)
        EndFailed(hwnd, m_context);
}

void prtpage::SheetApplied(SheetState& sheet, bool applied) {
    // Pages get PSN_APPLY one after another; the work goes back once all open ones took it.
    if (!applied) {
        sheet.AppliedPages = 0;
        return;
    }
    if (++sheet.AppliedPages >= sheet.OpenPages) {
        sheet.AppliedPages = 0;
        if (sheet.HandBack)
            sheet.HandBack(sheet.HandBackContext);
    }
}

void prtpage::RunRefresh(bool full) {
    // Items filled by a refresh notify the page at once (an edit's EN_UPDATE): those
    // notifications reach Command, but start no refresh inside the running one.
    if (m_refreshing)
        return;
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(m_refreshing);
    Refresh(full);
}

bool prtpage::TryApply() {
    if (!VerifyOkay())
        return false;
    m_applied = false;
    Apply();
    return m_applied;
}

INT_PTR prtpage::Route(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (m_context && m_context->Sheet)
            ++m_context->Sheet->OpenPages;
        m_initialised = true;
        Init();
        RunRefresh(true);
        m_initialCrc = GetCurrentCRC32();
        return TRUE;
    case WM_COMMAND: {
        const uint16_t id = LOWORD(wParam);
        const uint16_t code = HIWORD(wParam);
        if (!m_sheetPage && code == BN_CLICKED && id == IDOK) {
            if (TryApply())
                End(IDOK);
            return TRUE;
        }
        if (!m_sheetPage && code == BN_CLICKED && id == IDCANCEL) {
            VerifyCancel();
            Cancel();
            End(IDCANCEL);
            return TRUE;
        }
        const bool changed = Command(id, code, static_cast<uint32_t>(lParam));
        if (!m_hwnd)
            return TRUE;  // the command failed the page
        // What a refresh fills tells of itself at once (before WM_INITDIALOG has even taken
        // the page's first CRC): that is no change of the user's.
        if (m_refreshing)
            return TRUE;
        RunRefresh(false);
        if (changed && m_sheetPage)
            PropSheet_Changed(GetParent(m_hwnd), m_hwnd);
        CheckChanged();
        return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        HWND slider = reinterpret_cast<HWND>(lParam);
        if (!slider)
            return FALSE;
        USlider::ShowPosition(slider);
        const uint16_t id = static_cast<uint16_t>(GetDlgCtrlID(slider));
        const uint32_t value = static_cast<uint32_t>(SendMessageW(slider, TBM_GETPOS, 0, 0));
        const bool changed = Command(id, LOWORD(wParam), value);
        if (!m_hwnd)
            return TRUE;
        RunRefresh(false);
        if (changed && m_sheetPage)
            PropSheet_Changed(GetParent(m_hwnd), m_hwnd);
        CheckChanged();
        return TRUE;
    }
    case WM_DRAWITEM: {
        const BOOL drawn = OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, drawn);
        return drawn;
    }
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        LONG_PTR result = 0;
        switch (header->code) {
        case PSN_SETACTIVE:
            result = SetActive() ? 0 : -1;
            break;
        case PSN_KILLACTIVE:
            KillActive();
            result = FALSE;
            break;
        case PSN_APPLY:
            result = TryApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
            if (m_context && m_context->Sheet)
                SheetApplied(*m_context->Sheet, result == PSNRET_NOERROR);
            break;
        case PSN_RESET:
            VerifyCancel();
            Cancel();
            break;
        case PSN_HELP:
            Help();
            break;
        default:
            result = Notify(header) ? TRUE : FALSE;
            break;
        }
        if (m_hwnd)
            SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case PSM_QUERYSIBLINGS:
        OnUpdatePage();
        return FALSE;
    case WM_TIMER:
        Timer(static_cast<uint16_t>(wParam));
        return TRUE;
    case WM_HELP:
        Help();
        return TRUE;
    case WM_CLOSE:
        OnClose();
        return FALSE;  // the dialog manager turns it into IDCANCEL
    case WM_DESTROY:
        Destroy();
        return FALSE;
    case WM_PALETTECHANGED:
    case WM_QUERYNEWPALETTE:
        PaletteChange();
        return FALSE;
    default:
        return FALSE;
    }
}

// --- services -------------------------------------------------------------------------------

PrinterRegistry prtpage::GetRegistry() const {
    return m_owner ? m_owner->GetPrinterRegistry() : PrinterRegistry();
}
PrinterModel* prtpage::GetModel() const {
    return m_owner ? m_owner->GetModel() : nullptr;
}
bool prtpage::IsRestricted() const {
    return m_owner && m_owner->IsRestricted();
}

INT_PTR prtpage::DialogModal(const OString& templateName, DLGPROC procedure, LPARAM param) {
    DialogService::DialogRequest request{templateName, procedure, param, m_hwnd};
    request.Ui = m_owner;
    request.Config = m_config;
    request.Group = m_group;
    return DialogService::RunModal(request, m_owner ? m_owner->GetPrtUILog() : nullptr);
}

int prtpage::Message(uint32_t textId, uint32_t captionId, UINT flags) {
    return ShowMessageBox(GetString(textId), GetString(captionId), flags);
}

int prtpage::ShowMessageBox(const OString& text, const OString& caption, UINT flags) {
    return DialogService::ShowBox(DialogService::BoxRequest{text, caption, flags, m_hwnd},
                                  m_owner ? m_owner->GetPrtUILog() : nullptr);
}

void prtpage::EM_SetInt(int id, int value) const {
    if (HWND item = GetItem(id))
        SetWindowTextW(item, OString::FromInt(value).c_str());
}
void prtpage::EM_SetMicrons(int id, int microns) const {
    if (HWND item = GetItem(id))
        SetWindowTextW(item, UEdit_Measurement::MicronsText(microns).c_str());
}
void prtpage::WM_Show(int id, bool show) const {
    if (HWND item = GetItem(id))
        ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}
void prtpage::WM_Enable(int id, bool enable) const {
    if (HWND item = GetItem(id))
        EnableWindow(item, enable ? TRUE : FALSE);
}
void prtpage::WM_EnableAll(bool enable) const {
    if (!m_hwnd)
        return;
    for (HWND child = ::GetWindow(m_hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        EnableWindow(child, enable ? TRUE : FALSE);
}

INT_PTR CALLBACK prtpage::PlaceholderProcedure(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    // A bare page: OK applies nothing and ends with 1, Cancel ends with 2.
    return Dispatch(dialog, message, wParam, lParam, &MakePage<prtpage>);
}
