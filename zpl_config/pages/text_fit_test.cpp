// Every page and dialog of every shipped model as a user sees it, under wine's own fonts on
// the test display: the printer-properties sheet with each of its pages, each dialog a printer
// action opens, and each dialog a page's "..." button opens, checked for texts that do not fit
// their items. Each text is measured with GetTextExtentPoint32 in the item's own font against
// the room the item gives it: a button's face, a check box beside its box, a label's lines,
// every entry of a closed list, the tab row of a tab control, and the columns a tab stop makes
// in a read-only panel. The check writes what it measured to <artifacts>\text_fit.txt.
#include "extui_test_support.h"

#include "EscLabelPageIds.h"
#include "PageSheet.h"
#include "PrinterActions.h"
#include "extconfig.h"
#include "extmodel.h"
#include "fake_printer_log.h"
#include "page_harness.h"
#include "test_env.h"

#include <commctrl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <sstream>

namespace {

// The reply set that answers every query of the pages (ZPL and ESC/Label alike).
const char kReplySet[] = "media";

// Room the common controls leave for a text inside an item, in pixels: the frame of a push
// button on each side, the box and gap before a check box's text, the frame and indent of a
// group box's caption on each side, the inset of a closed list's text.
const int kButtonFrame = 3;
const int kCheckBoxAndGap = 17;
const int kGroupBoxIndent = 8;
const int kListInset = 2;

// What was measured, for the report, and what did not fit.
struct Report {
    std::mutex mutex;  // guards both: nested dialogs are checked on the script's threads
    std::vector<std::string> lines;
    std::vector<std::string> misfits;

    void Add(const std::string& where, HWND item, const char* kind, const std::wstring& text,
             int needed, int room) {
        std::ostringstream line;
        line << where << " | " << GetDlgCtrlID(item) << " " << kind << " | \""
             << OString(text).ToUtf8() << "\" | needs " << needed << " px, has " << room << " px";
        const bool fits = needed <= room;
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line.str() + (fits ? "" : " | CUT"));
        if (!fits)
            misfits.push_back(line.str());
    }
};

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

bool IsClass(HWND window, const wchar_t* name) {
    return lstrcmpiW(ClassOf(window).c_str(), name) == 0;
}

std::wstring TextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], length + 1)));
    return text;
}

// The text as drawn: "&" marks the next letter, "&&" is one "&".
std::wstring WithoutMnemonics(const std::wstring& text) {
    std::wstring shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// A device context of the item with the item's own font selected.
class ItemDc {
public:
    explicit ItemDc(HWND item) : m_item(item), m_dc(GetDC(item)) {
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(item, WM_GETFONT, 0, 0));
        m_old = SelectObject(m_dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    }
    ~ItemDc() {
        SelectObject(m_dc, m_old);
        ReleaseDC(m_item, m_dc);
    }
    ItemDc(const ItemDc&) = delete;
    ItemDc& operator=(const ItemDc&) = delete;

    int Width(const std::wstring& text) const {
        SIZE size{};
        GetTextExtentPoint32W(m_dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    // The size the text takes wrapped at width, as a label draws it.
    SIZE Wrapped(const std::wstring& text, int width) const {
        RECT rect{0, 0, width, 0};
        DrawTextW(m_dc, text.c_str(), static_cast<int>(text.size()), &rect,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        return SIZE{rect.right, rect.bottom};
    }

private:
    HWND m_item;
    HDC m_dc;
    HGDIOBJ m_old;
};

RECT ClientOf(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

void CheckButton(HWND item, const std::string& where, Report& report) {
    const LONG style = GetWindowLongW(item, GWL_STYLE);
    if (style & (BS_BITMAP | BS_ICON | BS_MULTILINE))
        return;
    const std::wstring text = WithoutMnemonics(TextOf(item));
    if (text.empty())
        return;
    const int width = ClientOf(item).right;
    const ItemDc dc(item);
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        report.Add(where, item, "button", text, dc.Width(text), width - 2 * kButtonFrame);
        break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        if (style & BS_PUSHLIKE)
            report.Add(where, item, "button", text, dc.Width(text), width - 2 * kButtonFrame);
        else
            report.Add(where, item, "check box", text, dc.Width(text), width - kCheckBoxAndGap);
        break;
    case BS_GROUPBOX:
        report.Add(where, item, "group", text, dc.Width(text), width - 2 * kGroupBoxIndent);
        break;
    default:
        break;  // drawn by its owner
    }
}

void CheckLabel(HWND item, const std::string& where, Report& report) {
    const LONG style = GetWindowLongW(item, GWL_STYLE);
    const LONG type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP &&
        type != SS_SIMPLE)
        return;  // pictures, frames and owner-drawn labels
    std::wstring text = TextOf(item);
    if (!(style & SS_NOPREFIX))
        text = WithoutMnemonics(text);
    if (text.empty())
        return;
    const RECT client = ClientOf(item);
    const ItemDc dc(item);
    if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE || (style & SS_CENTERIMAGE)) {
        report.Add(where, item, "label", text, dc.Width(text), client.right);
        return;
    }
    // A wrapping label: its lines must fit its height, and no word may pass its width.
    const SIZE wrapped = dc.Wrapped(text, client.right);
    report.Add(where, item, "label width", text, wrapped.cx, client.right);
    report.Add(where, item, "label lines", text, wrapped.cy, client.bottom);
}

void CheckList(HWND item, const std::string& where, Report& report) {
    const LONG style = GetWindowLongW(item, GWL_STYLE);
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))
        return;
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(item, &info))
        return;
    const int room = info.rcItem.right - info.rcItem.left - 2 * kListInset;
    const ItemDc dc(item);
    const int count = static_cast<int>(SendMessageW(item, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(SendMessageW(item, CB_GETLBTEXTLEN, i, 0));
        if (length <= 0)
            continue;
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(item, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
        text.resize(static_cast<size_t>(length));
        report.Add(where, item, "list entry", text, dc.Width(text), room);
    }
}

void CheckTabRow(HWND item, const std::string& where, Report& report) {
    const int count = TabCtrl_GetItemCount(item);
    if (count <= 0)
        return;
    RECT last{};
    TabCtrl_GetItemRect(item, count - 1, &last);
    report.Add(where, item, "tab row", std::to_wstring(count) + L" tabs", last.right,
               ClientOf(item).right);
}

// A read-only panel whose lines are "label<TAB>value": every value of one panel starts in the
// same column, unless its label passed the tab stop and pushed it to the next one.
void CheckTabbedPanel(HWND item, const std::string& where, Report& report) {
    const LONG style = GetWindowLongW(item, GWL_STYLE);
    if (!(style & ES_MULTILINE))
        return;
    const std::wstring text = TextOf(item);
    struct Line {
        std::wstring label;
        int start, column;  // where the label and the value start
    };
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        const size_t tab = text.find(L'\t', start);
        if (tab != std::wstring::npos && tab > start && tab + 1 < end) {
            const LRESULT from = SendMessageW(item, EM_POSFROMCHAR, start, 0);
            const LRESULT at = SendMessageW(item, EM_POSFROMCHAR, tab + 1, 0);
            if (from != -1 && at != -1)
                lines.push_back(Line{text.substr(start, tab - start),
                                     static_cast<short>(LOWORD(from)),
                                     static_cast<short>(LOWORD(at))});
        }
        start = end + 2;
    }
    if (lines.empty())
        return;
    int column = lines[0].column;
    for (const Line& line : lines)
        column = std::min(column, line.column);
    const ItemDc dc(item);
    for (const Line& line : lines)
        report.Add(where, item, "tabbed label", line.label, line.start + dc.Width(line.label),
                   column);
}

BOOL CALLBACK Collect(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

// Every item of the window that is shown.
void CheckItems(HWND window, const std::string& where, Report& report) {
    std::vector<HWND> items;
    EnumChildWindows(window, &Collect, reinterpret_cast<LPARAM>(&items));
    for (HWND item : items) {
        if (!IsWindowVisible(item))
            continue;
        if (IsClass(item, WC_BUTTONW))
            CheckButton(item, where, report);
        else if (IsClass(item, WC_STATICW))
            CheckLabel(item, where, report);
        else if (IsClass(item, WC_COMBOBOXW))
            CheckList(item, where, report);
        else if (IsClass(item, WC_TABCONTROLW))
            CheckTabRow(item, where, report);
        else if (IsClass(item, WC_EDITW))
            CheckTabbedPanel(item, where, report);
    }
}

// How many dialogs own this one (0 for a root window).
int Depth(HWND window) {
    int depth = 0;
    for (HWND owner = GetWindow(window, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER))
        ++depth;
    return depth;
}

// The buttons of a page or dialog that open a dialog of their own (their texts end in "...").
std::vector<int> OpeningButtons(HWND window) {
    std::vector<int> ids;
    for (HWND item = GetWindow(window, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
        const std::wstring text = TextOf(item);
        const LONG type = GetWindowLongW(item, GWL_STYLE) & BS_TYPEMASK;
        if (IsClass(item, WC_BUTTONW) && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) &&
            text.size() > 3 && text.compare(text.size() - 3, 3, L"...") == 0 &&
            IsWindowVisible(item) && IsWindowEnabled(item))
            ids.push_back(GetDlgCtrlID(item));
    }
    return ids;
}

std::string Where(const std::string& model, HWND window) {
    const OString name = pagetest::TemplateOf(window);
    return model + " / " + (name.IsEmpty() ? OString::FromUtf8("?") : name).ToUtf8();
}

// A page's state that changes its texts: each colour correction mode of the ESC/Label options
// page, with the dialog its colour button then opens.
void CheckVariants(HWND page, const std::string& where, Report& report) {
    if (pagetest::TemplateOf(page) != OString(L"PAGE_OPTIONS_EPSON_ESC"))
        return;
    const int modes = pagetest::ItemCount(page, IDC_ESC_COLOR_MODE);
    for (int i = 0; i < modes; ++i) {
        pagetest::Select(page, IDC_ESC_COLOR_MODE, i);
        const std::string mode =
            where + " (" + pagetest::ItemText(page, IDC_ESC_COLOR_MODE, i).ToUtf8() + ")";
        CheckItems(page, mode, report);
        if (pagetest::Visible(page, IDC_ESC_COLOR_SETTINGS) &&
            pagetest::Enabled(page, IDC_ESC_COLOR_SETTINGS))
            pagetest::Click(page, IDC_ESC_COLOR_SETTINGS);
    }
}

// A dialog or sheet, every tab of it, and (from the first two levels) what its buttons open;
// the dialogs that open meanwhile are checked by the script's drive.
void Walk(HWND window, const std::string& model, Report& report) {
    if (HWND sheetTabs = PropSheet_GetTabControl(window)) {
        const int pages = TabCtrl_GetItemCount(sheetTabs);
        for (int i = 0; i < pages; ++i) {
            pagetest::SheetTab(window, i);
            HWND page = pagetest::SheetCurrentPage(window);
            const std::string where = Where(model, page);
            CheckItems(window, where, report);
            CheckVariants(page, where, report);
            for (int id : OpeningButtons(page))
                pagetest::Click(page, id);
        }
        return;
    }
    const std::string where = Where(model, window);
    CheckItems(window, where, report);
    // Tabs of the dialog's own (as the information page's): each shows other lines.
    for (HWND item = GetWindow(window, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
        if (!IsClass(item, WC_TABCONTROLW) || !IsWindowVisible(item))
            continue;
        for (int i = 0; i < TabCtrl_GetItemCount(item); ++i) {
            TabCtrl_SetCurSel(item, i);
            NMHDR header{item, static_cast<UINT_PTR>(GetDlgCtrlID(item)),
                         static_cast<UINT>(TCN_SELCHANGE)};
            SendMessageW(window, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
            TCITEMW tab{};
            wchar_t name[128] = {};
            tab.mask = TCIF_TEXT;
            tab.pszText = name;
            tab.cchTextMax = 128;
            SendMessageW(item, TCM_GETITEMW, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&tab));
            CheckItems(window, where + " [" + OString(name).ToUtf8() + "]", report);
        }
    }
    if (Depth(window) < 2)
        for (int id : OpeningButtons(window))
            pagetest::Click(window, id);
}

// The dialog actions: each opens a dialog or sheet of its own.
const uint32_t kDialogActions[] = {
    PA_MEMORY,
    PA_RFID_OPTIONS,
    PA_INFORMATION,
    PA_CONFIGURE,
    PA_SETUP_CUTTER,
    PA_PRINTER_OPTIONS,
    PA_HEAT_RATE_ADJUSTMENT,
    PA_SENSOR_ADJUSTMENT,
    PA_POWER_MANAGEMENT,
    PA_ARGOX_CUTTER_SETUP,
    PA_CLEAN_HEAD,
    PA_PRINT_SPOT_COLOR_SAMPLES,
    PA_SET_CUTTER_TYPE,
};

// The root window the UI thread opened; null when its body ended without one, or after the
// wait.
HWND WaitRoot(pagetest::UiThread& ui) {
    for (int i = 0; i < 500; ++i) {
        for (HWND window : pagetest::ThreadDialogs(ui.Id()))
            if (!GetWindow(window, GW_OWNER) && IsWindowVisible(window))
                return window;
        if (ui.Wait(20))
            return nullptr;
    }
    return nullptr;
}

// Opens what body opens on a UI thread of its own, walks it and closes it.
void Open(uitest::TestUi& t, const std::string& model, const std::string& what,
          std::function<INT_PTR()> body, Report& report) {
    pagetest::UiThread ui(std::move(body));
    pagetest::Script script(ui, t.ui->GetLocale());
    script.AnyDialog([&](HWND dialog) {
        Walk(dialog, model, report);
        return IDCANCEL;
    });
    HWND root = WaitRoot(ui);
    if (!root) {
        // An action offered as a job (cleaning on some models) opens nothing.
        EXPECT_TRUE(ui.Wait(0)) << model << " " << what << ": nothing opened";
        return;
    }
    Walk(root, model, report);
    pagetest::Shot(root, "text_fit_" + what);
    if (PropSheet_GetTabControl(root))
        pagetest::SheetCancel(root);
    else
        PostMessageW(root, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(ui.Wait()) << model << " " << what;
    for (const std::string& failure : script.Failures()) {
        std::lock_guard<std::mutex> lock(report.mutex);
        report.lines.push_back(model + " / " + what + " | script: " + failure);
    }
}

std::string FileName(std::string text) {
    for (char& c : text)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text;
}

}  // namespace

TEST(TextFit, EveryTextOfEveryPageAndDialogOfEveryShippedModelFitsItsItem) {
    OStringArray models;
    ModelDatabase::Shipped()->GetModelNames(models);
    ASSERT_GT(models.GetCount(), 0);
    Report report;
    for (const OString& name : models) {
        const std::string model = name.ToUtf8();
        SCOPED_TRACE(model);
        uitest::TestUi t(name.c_str(), nullptr, OString(fakeprinter::Port(kReplySet)));
        // The record and controls as the framework has them before a page opens.
        t.ui->RegisterPropertyControls(extui::kRegisterResetRecord);
        ValidateDriverConfig(t.ui->GetConfig(), t.ui->GetModel());
        t.ui->GetPropertyControlFactory().AttachControls();
        t.ui->GetPropertyControlFactory().InitializeControls();
        const std::string file = FileName(model);
        Open(
            t, model, file + "_properties",
            [&] {
                return PageSheet::ShowPrinterProperties(*t.ui, nullptr,
                                                        extui::kAddPagesDriverPages);
            },
            report);
        for (uint32_t action : kDialogActions) {
            if (!t.ui->PrinterActionSupported(t.page.get(), action))
                continue;
            Open(
                t, model, file + "_" + std::to_string(action),
                [&, action] {
                    t.ui->PrinterAction(t.page.get(), action);
                    return INT_PTR(0);
                },
                report);
        }
    }
    const std::wstring path = testenv::ArtifactsDir() + L"\\text_fit.txt";
    if (FILE* out = _wfopen(path.c_str(), L"wb")) {
        for (const std::string& line : report.lines)
            fprintf(out, "%s\n", line.c_str());
        fprintf(out, "%u of %u texts do not fit\n", static_cast<unsigned>(report.misfits.size()),
                static_cast<unsigned>(report.lines.size()));
        fclose(out);
    }
    EXPECT_THAT(report.misfits, testing::IsEmpty());
}
