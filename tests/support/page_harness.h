// Harness of the property-page tests: real dialogs and sheets on a UI thread of their own
// under Xvfb, driven from the test's thread as a user would drive them. The dialog driver
// (dialog_driver.h) does the driving and says how its threads work; this adds what the
// framework gives a window: the template of a page, the string ids of a box's text, a UI
// object's log and the printer's saved values.
//
// A short test of one page:
//   pagetest::UiThread ui([&] { return page.DialogModal(L"DLG_X", &PageProcedure<ppX>); });
//   pagetest::Script script(ui, ui_object.GetLocale());
//   script.Box(IDS_SURE, IDYES);
//   HWND dlg = ui.WaitDialog(L"DLG_X");
//   pagetest::Select(dlg, IDC_LIST, 2);
//   pagetest::Ok(dlg);
//   EXPECT_EQ(IDOK, ui.Result());
//   EXPECT_THAT(script.Failures(), testing::IsEmpty());
#pragma once
#include <windows.h>

#include "dialog_driver.h"

#include "OString.h"
#include "ULocale.h"
#include "prtui.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pagetest {

using dialogdriver::kWaitMs;

using dialogdriver::InitControls;
using dialogdriver::ThreadDialogs;

// Input and reading, as the dialog driver gives them (dialog_driver.h).
using dialogdriver::Cancel;
using dialogdriver::Checked;
using dialogdriver::Click;
using dialogdriver::Enabled;
using dialogdriver::Focus;
using dialogdriver::ItemCount;
using dialogdriver::Key;
using dialogdriver::Ok;
using dialogdriver::OkCloses;
using dialogdriver::Press;
using dialogdriver::Select;
using dialogdriver::Selection;
using dialogdriver::SheetApply;
using dialogdriver::SheetCancel;
using dialogdriver::SheetCurrentPage;
using dialogdriver::SheetOk;
using dialogdriver::SheetOkCloses;
using dialogdriver::SheetTab;
using dialogdriver::Slide;
using dialogdriver::Type;
using dialogdriver::Visible;

// The template a page window was made from ("" for other windows).
OString TemplateOf(HWND window);
// The message box's text, "" for a window that is no message box.
OString BoxText(HWND window);
OString Text(HWND dialog, int id);
OString ItemText(HWND dialog, int id, int index);

// The thread the windows live on (dialog_driver.h), found by their templates.
class UiThread : public dialogdriver::UiThread {
public:
    using dialogdriver::UiThread::UiThread;
    // The root dialog made from the template (no owner), null after ms.
    HWND WaitDialog(const OString& templateName, DWORD ms = kWaitMs);
};

// The driver's script (dialog_driver.h) over the framework's pages: boxes also by the string
// id of their text, dialogs by their template. Anything else is a failure at once (it is
// noted and closed with Cancel) unless a catch-all takes it.
class Script : public dialogdriver::Script {
public:
    Script(const dialogdriver::UiThread& ui, const ULocale& texts);

    // A box showing string textId is answered with answer (IDYES, IDOK, ...); it is seen as
    // "box <id>".
    Script& Box(uint32_t textId, int answer);
    // A box showing exactly text (a string with values filled in) is answered with answer;
    // it is seen as "box \"<text>\"".
    Script& BoxSaying(const OString& text, int answer);
    // A dialog from the template: drive runs with its window (reading and driving it as
    // the test's thread would) and names the button that ends it: IDOK or IDCANCEL.
    Script& Dialog(const OString& templateName, Drive drive);

private:
    const ULocale& m_texts;
};

// Saves a screenshot of the window as <artifacts>\<name>.bmp; "" when it is saved and not
// blank, else what went wrong.
std::string Shot(HWND window, const std::string& name);

// The lines of a UI object's log, in order.
std::vector<std::string> UiLog(prtui& ui);

// The bytes of a configuration record and every "Settings:" and "UserSettings:" value of a
// printer (type and data per value path).
struct Snapshot {
    std::string Record;
    std::map<std::wstring, std::string> Values;
    bool operator==(const Snapshot& other) const {
        return Record == other.Record && Values == other.Values;
    }
};
Snapshot TakeSnapshot(const void* record, size_t recordSize, const OString& printerName);
// What differs, one line each ("" when nothing does).
std::string Differences(const Snapshot& before, const Snapshot& after);

}  // namespace pagetest
