// PageSheet: PropertySheetW over the framework's templates, with a working copy of the
// record that goes back only when every open page applied.
#include "PageSheet.h"

#include "UWindow.h"
#include "prtpage.h"
#include "prtui.h"

#include <commctrl.h>

#include <cstring>
#include <memory>

namespace {
// Shows dialog pages as one modal property sheet while they edit a copy of the configuration
// record. Run makes the copy through the driver's callbacks, points the UI object's controls at it
// and gives each page a context that holds it. HandBack, reached through the SheetState the pages
// share, writes the copy over the record. On leaving Run the controls return to the record before
// the copy is freed, because locals are destroyed in reverse order.
struct WorkingCopy {
    void* record = nullptr;  // the UI object's
    void* copy = nullptr;
    uint32_t size = 0;
    void (*free)(void*) = nullptr;
    ~WorkingCopy() {
        if (copy && free)
            free(copy);
    }
    // Copies the bytes in place, so pointers to the record held elsewhere stay valid and see the
    // new values.
    static void HandBack(void* context) {
        WorkingCopy* self = static_cast<WorkingCopy*>(context);
        std::memcpy(self->record, self->copy, self->size);
    }
};

// While a sheet works on a copy, the UI object's controls read and commit the copy; once it
// closes they read the record again, so what a cancelled sheet left in them is gone.
class RetargetedControls {
public:
    // A null record means there is no working copy, and the controls are left alone. The previous
    // record may itself be null, so m_retargeted, not m_previous, tells the destructor whether
    // there is anything to undo.
    RetargetedControls(PrintPropertyControlFactory& factory, void* record)
        : m_factory(factory), m_previous(record ? factory.RetargetControls(record) : nullptr),
          m_retargeted(record != nullptr) {}
    ~RetargetedControls() {
        if (!m_retargeted)
            return;
        // The target changes first, so that Initialize reloads from the record and not from the
        // copy about to be freed.
        m_factory.RetargetControls(m_previous);
        for (const auto& control : m_factory.GetControls())
            if (control->IsInitialized())
                control->Initialize();
    }
    RetargetedControls(const RetargetedControls&) = delete;
    RetargetedControls& operator=(const RetargetedControls&) = delete;

private:
    PrintPropertyControlFactory& m_factory;
    void* m_previous;
    bool m_retargeted;
};
}  // namespace

INT_PTR PageSheet::Run(prtui& ui, const OString& caption, const std::vector<Page>& pages,
                       HWND owner, bool workingCopy) {
    OEventLog* log = ui.GetPrtUILog();
    // A page whose template is found nowhere is reported and left out; the others still show.
    std::vector<Page> shown;
    std::vector<HMODULE> modules;
    for (const Page& page : pages) {
        HMODULE module = nullptr;
        if (page.Procedure && DialogService::FindTemplate(page.Template, page.Procedure, &module)) {
            shown.push_back(page);
            modules.push_back(module);
        } else {
            DialogService::ReportMissingTemplate(page.Template, owner, log);
        }
    }
    if (shown.empty()) {
        // Pages reported missing above already say why nothing opens.
        if (pages.empty())
            log->LogErrorEvent(L"no pages for sheet \"" + caption + L"\"");
        return -1;
    }

    WorkingCopy working;
    working.record = ui.GetConfig();
    const DriverConfigCallbacks* functions = ui.GetConfigFunctions();
    // Without a record or any one of the callbacks, the pages edit the record directly and no
    // HandBack is set.
    if (workingCopy && working.record && functions && functions->Create && functions->Free &&
        functions->GetSize) {
        working.copy = functions->Create(ui.GetModel(), working.record);
        working.size = functions->GetSize();
        working.free = functions->Free;
    }
    const RetargetedControls retargeted(ui.GetPropertyControlFactory(), working.copy);
    SheetState state;
    if (working.copy) {
        state.HandBack = &WorkingCopy::HandBack;
        state.HandBackContext = &working;
    }

    // Sized once and not grown afterwards: each page keeps the address of its context, and
    // pszTemplate points into the context's string, so a reallocation would leave both dangling.
    std::vector<PageContext> contexts(shown.size());
    std::vector<HPROPSHEETPAGE> handles;
    for (size_t i = 0; i < shown.size(); ++i) {
        PageContext& context = contexts[i];
        context.Ui = &ui;
        context.Config = working.copy ? working.copy : working.record;
        context.Template = shown[i].Template;
        context.InSheet = true;
        context.Sheet = &state;
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof(page);
        page.dwFlags = PSP_DEFAULT;
        page.hInstance = modules[i];
        page.pszTemplate = context.Template.c_str();
        page.pfnDlgProc = shown[i].Procedure;
        page.lParam = reinterpret_cast<LPARAM>(&context);
        HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
        if (!handle) {
            // PropertySheetW destroys the pages it is given, but it has not been called yet, so
            // those already made are destroyed here.
            for (HPROPSHEETPAGE made : handles)
                DestroyPropertySheetPage(made);
            log->LogErrorEvent(L"sheet page \"" + context.Template + L"\" could not be made");
            return -1;
        }
        handles.push_back(handle);
    }

    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_DEFAULT;
    header.hwndParent = owner;
    header.hInstance = UDialog::FrameworkModule();
    header.pszCaption = caption.c_str();
    header.nPages = static_cast<UINT>(handles.size());
    header.phpage = handles.data();
    const INT_PTR result = PropertySheetW(&header);
    // An exception kept in a page's context is raised again only now that the sheet has closed;
    // the first in page order wins.
    for (const PageContext& context : contexts)
        if (context.Error)
            std::rethrow_exception(context.Error);
    if (result < 0)
        log->LogErrorEvent(L"sheet \"" + caption + L"\" did not open");
    return result;
}

INT_PTR PageSheet::ShowPrinterProperties(prtui& ui, HWND owner, uint32_t flags) {
    // The UI object may already hold pages, and only those added by this call are shown: with 2
    // before and 5 after, indexes 2, 3 and 4.
    const size_t before = ui.GetPages().size();
    ui.AddPages(flags, 0);
    std::vector<Page> pages;
    for (size_t i = before; i < ui.GetPages().size(); ++i)
        pages.push_back(Page{ui.GetPages()[i].Template, ui.GetPages()[i].Procedure});
    const OString caption = ui.GetPrinterInfo().PrinterName.IsEmpty()
                                ? ui.GetPrinterInfo().ModelName
                                : ui.GetPrinterInfo().PrinterName;
    return Run(ui, caption, pages, owner, true);
}
