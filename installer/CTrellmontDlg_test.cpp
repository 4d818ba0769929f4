// The main dialog under wine on a display: the real dialog runs its modal loop on a UI
// thread of the dialog driver (dialog_driver.h), with a fake printer search and fake jobs that
// the test can hold on events; the test thread drives it with window messages and reads the
// controls.
// Enabled states are read with IsWindowEnabled: a click on a disabled button still
// arrives under wine.
// The install helpers (their headers first: winsock2.h before windows.h).
#include "InstallTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CTrellmontDlg.h"
#include "dialog_driver.h"
#include "resource.h"
#include "test_env.h"
#include "window_shot.h"

namespace {

const DWORD kWaitMs = 10000;

// One printer the fake search lists. An empty record leaves the row without its record
// while the search is held.
struct FakePrinter {
    const wchar_t* model;
    const wchar_t* driver;
    const wchar_t* address;
    const wchar_t* record;
};

class Gate {
public:
    Gate()
        : m_open(::CreateEventW(nullptr, TRUE, TRUE, nullptr)),
          m_reached(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate() {
        ::CloseHandle(m_open);
        ::CloseHandle(m_reached);
    }
    void Hold() {
        ::ResetEvent(m_open);
        ::ResetEvent(m_reached);
    }
    void Release() { ::SetEvent(m_open); }
    // Called by the worker: tells the test it got here, waits while held.
    void Pass() {
        ::SetEvent(m_reached);
        // A gate never opened lets the worker on after the wait: the test has failed then.
        (void)::WaitForSingleObject(m_open, 60000);
    }
    bool WaitReached() { return ::WaitForSingleObject(m_reached, kWaitMs) == WAIT_OBJECT_0; }
    // As WaitReached, but gives up at once when the other handle (a thread) ends.
    bool WaitReachedOr(HANDLE other) {
        HANDLE handles[2] = {m_reached, other};
        return ::WaitForMultipleObjects(2, handles, FALSE, kWaitMs) == WAIT_OBJECT_0;
    }

private:
    HANDLE m_open;
    HANDLE m_reached;
};

class FakeJobs : public CPrinterJobs {
public:
    CTrellmontDlg* dialog = nullptr;  // set by the dialog's thread before the dialog starts
    std::vector<FakePrinter> printers;
    Gate searchGate;
    Gate installGate;
    Gate uninstallGate;
    std::atomic<int> searches{0};
    std::atomic<int> portAdds{0};
    std::atomic<int> installs{0};
    std::atomic<int> uninstalls{0};
    std::atomic<DWORD> searchThread{0};

    void FindPrinters(IPrinterListView& view) override {
        searchThread = ::GetCurrentThreadId();
        int row = 0;
        std::vector<const FakePrinter*> later;
        for (const FakePrinter& p : printers) {
            if (*p.record) {
                view.AddPrinter(p.model, p.driver, PrinterRecord::Parse(XStringW(p.record)));
            } else {
                // A row without its record, as the view never leaves one: on the list itself.
                std::wstring number = std::to_wstring(row + 1);
                dialog->m_ListCtrlSearchedPrinter.InsertItem(row, number.c_str());
                dialog->m_ListCtrlSearchedPrinter.SetItemText(row, 1, p.model);
                dialog->m_ListCtrlSearchedPrinter.SetItemText(row, 2, p.driver);
                dialog->m_ListCtrlSearchedPrinter.SetItemText(row, 3, p.address);
                later.push_back(&p);
            }
            ++row;
        }
        searchGate.Pass();
        for (const FakePrinter* p : later) {
            std::wstring record = std::wstring(p->model) + L":" + p->address + L":N";
            dialog->AppendRecord(PrinterRecord::Parse(XStringW(record.c_str())));
        }
        // As the real search: the last of its model queries answered.
        const int total = static_cast<int>(printers.size());
        view.SetProgress(total, total);
        ++searches;
    }
    void AddPorts(IPrinterListView&) override { ++portAdds; }
    void InstallPrinters(IPrinterListView& view) override {
        view.DisableButtons();
        installGate.Pass();
        ++installs;
    }
    void UninstallPrinters(IPrinterListView& view) override {
        view.DisableButtons();
        uninstallGate.Pass();
        ++uninstalls;
    }
};

const FakePrinter kNotInstalled = {L"QZ RV100", L"Not Installed", L"10.231.7.2",
                                   L"QZ RV100:10.231.7.2:N"};
const FakePrinter kInstalled = {L"QZ RV203", L"QZ RV203 #2", L"10.231.7.3",
                                L"QZ RV203:10.231.7.3:Y"};

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs = kWaitMs) {
    return dialogdriver::WaitUntil(done, timeoutMs);
}

// The dialog on a UI thread of its own.
class DialogRun {
public:
    FakeJobs jobs;

    ~DialogRun() { Stop(); }

    // Starts the dialog; returns once its start-up search has reached the fake.
    bool Start() {
        m_ui = std::make_unique<dialogdriver::UiThread>([this]() -> INT_PTR {
            INT_PTR result = 0;
            {
                CTrellmontDlg dlg(&jobs);
                jobs.dialog = &dlg;
                m_dlg = &dlg;
                result = dlg.DoModal();
                if (result == -1)
                    m_createError = ::GetLastError();
            }
            m_dlg = nullptr;
            return result;
        });
        // The dialog ends at once when it cannot be created (no display, say).
        if (!jobs.searchGate.WaitReachedOr(m_ui->Ended()))
            return false;
        m_hwnd = m_dlg->m_hWnd;
        return m_hwnd != nullptr;
    }

    // Ends a dialog that still runs (releases every gate, then Close); one that does not
    // end in time is a failure of the test.
    void Stop() {
        if (!m_ui)
            return;
        jobs.searchGate.Release();
        jobs.installGate.Release();
        jobs.uninstallGate.Release();
        if (Running()) {
            // Clean-up after the test's own checks.
            (void)WaitIdle();
            ::PostMessageW(m_hwnd, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_CLOSE, BN_CLICKED), 0);
            (void)m_ui->Wait(kWaitMs);
        }
        m_ui.reset();
    }

    bool Running() const { return !m_ui->Wait(0); }
    bool Ended(DWORD timeoutMs = kWaitMs) const { return m_ui->Wait(timeoutMs); }
    INT_PTR Result() const { return m_ui->Result(); }
    DWORD UiThreadId() const { return m_ui->Id(); }
    // Why Start failed, for the test's message.
    std::string StartFailure() const {
        const char* display = getenv("DISPLAY");
        return "dialog result " + std::to_string((long long)Result()) + ", error " +
               std::to_string(m_createError) + ", DISPLAY " + (display ? display : "(none)");
    }

    CTrellmontDlg& Dlg() { return *m_dlg; }
    HWND Hwnd() const { return m_hwnd; }
    HWND Item(int id) const { return ::GetDlgItem(m_hwnd, id); }
    HWND List() const { return Item(IDC_LIST_SEARCHED_PRINTER); }
    bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
    std::wstring Text(int id) const {
        wchar_t text[256] = {};
        ::GetWindowTextW(Item(id), text, 256);
        return text;
    }
    bool WaitIdle() {
        return WaitFor([this] { return !m_dlg->IsWorkerRunning(); });
    }
    void Command(int id) {
        ::SendMessageW(m_hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Item(id));
    }
    // Posts the messages and waits until the UI thread has taken them from its queue.
    void PostAndDrain(const std::vector<MSG>& messages) {
        m_ui->PostAndDrain(m_hwnd, messages, kWaitMs);
    }
    POINT RowPoint(int row) const {
        RECT rc = {};
        rc.left = LVIR_LABEL;
        ::SendMessageW(List(), LVM_GETITEMRECT, row, (LPARAM)&rc);
        POINT pt = {rc.left + 4, (rc.top + rc.bottom) / 2};
        return pt;
    }
    void ClickRow(int row, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
        POINT pt = RowPoint(row);
        LPARAM at = MAKELPARAM(pt.x, pt.y);
        WPARAM keys = down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON;
        PostAndDrain({{List(), down, keys, at, 0, {}}, {List(), up, 0, at, 0, {}}});
    }
    bool Selected(int row) const {
        return (::SendMessageW(List(), LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    }
    void Select(const std::vector<int>& rows) {
        LVITEMW none = {};
        none.stateMask = LVIS_SELECTED;
        ::SendMessageW(List(), LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&none);
        for (int row : rows) {
            LVITEMW item = {};
            item.state = LVIS_SELECTED;
            item.stateMask = LVIS_SELECTED;
            ::SendMessageW(List(), LVM_SETITEMSTATE, row, (LPARAM)&item);
        }
    }
    bool Marquee() const {
        return (::GetWindowLongPtrW(Item(IDC_PROGRESS), GWL_STYLE) & PBS_MARQUEE) != 0;
    }

private:
    std::unique_ptr<dialogdriver::UiThread> m_ui;
    HWND m_hwnd = nullptr;
    CTrellmontDlg* m_dlg = nullptr;  // set by the UI thread while the dialog runs
    DWORD m_createError = 0;         // set by the UI thread before its body returns
};

class TrellmontDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&controls);
    }
};

// Pixels of a control placed in dialog units: origin and size convert apart, as the
// dialog manager does it.
RECT DialogUnits(HWND dlg, int x, int y, int cx, int cy) {
    RECT units = {x, y, cx, cy};
    ::MapDialogRect(dlg, &units);
    RECT rc = {units.left, units.top, units.left + units.right, units.top + units.bottom};
    return rc;
}

RECT ChildRect(HWND dlg, HWND child) {
    RECT rc;
    ::GetWindowRect(child, &rc);
    ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

std::wstring ColumnText(HWND list, int column) {
    wchar_t text[64] = {};
    LVCOLUMNW col = {};
    col.mask = LVCF_TEXT;
    col.pszText = text;
    col.cchTextMax = 64;
    ::SendMessageW(list, LVM_GETCOLUMNW, column, (LPARAM)&col);
    return text;
}

TEST_F(TrellmontDialog, StartsWithTemplateTextsAndTheStartUpSearchRunning) {
    DialogRun run;
    run.jobs.searchGate.Hold();
    ASSERT_TRUE(run.Start()) << run.StartFailure();
    HWND dlg = run.Hwnd();

    wchar_t caption[64] = {};
    ::GetWindowTextW(dlg, caption, 64);
    EXPECT_STREQ(caption, L"QZ Trellmont");
    EXPECT_EQ(::GetWindowLongPtrW(dlg, GWL_STYLE) & WS_SYSMENU, 0);
    EXPECT_EQ(run.Text(IDC_BUTTON_SEARCH), L"Search");
    EXPECT_EQ(run.Text(IDC_BUTTON_INSTALL), L"Install");
    EXPECT_EQ(run.Text(IDC_BUTTON_UNINSTALL), L"Uninstall");
    EXPECT_EQ(run.Text(IDC_BUTTON_CLOSE), L"Close");
    EXPECT_EQ(run.Text(IDC_STATIC_COUNTER), L"(0/0)");
    EXPECT_EQ(run.Text(IDC_STATIC_STATUS), L"Searching printer...");

    // The start-up search runs on its own thread and keeps every button disabled.
    EXPECT_NE(run.jobs.searchThread.load(), run.UiThreadId());
    EXPECT_FALSE(run.Enabled(IDC_BUTTON_SEARCH));
    EXPECT_FALSE(run.Enabled(IDC_BUTTON_INSTALL));
    EXPECT_FALSE(run.Enabled(IDC_BUTTON_UNINSTALL));
    EXPECT_FALSE(run.Enabled(IDC_BUTTON_CLOSE));
    EXPECT_TRUE(run.Dlg().IsWorkerRunning());

    // Columns in pixels; the last takes the rest of the list's client width.
    HWND list = run.List();
    RECT client;
    ::GetClientRect(list, &client);
    const wchar_t* headers[] = {L"#", L"Model name", L"Driver name", L"IP Address"};
    int widths[] = {20, 100, 200, (int)(client.right - client.left) - 320};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(ColumnText(list, c), headers[c]);
        EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0), widths[c]) << "column " << c;
    }
    EXPECT_EQ(::SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    LONG_PTR listStyle = ::GetWindowLongPtrW(list, GWL_STYLE);
    EXPECT_EQ(listStyle & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_NE(listStyle & LVS_SHOWSELALWAYS, 0);
    EXPECT_EQ(listStyle & LVS_SINGLESEL, 0);

    // Places in dialog units.
    RECT dialogClient;
    ::GetClientRect(dlg, &dialogClient);
    RECT expectDialog = DialogUnits(dlg, 0, 0, 373, 165);
    EXPECT_EQ(dialogClient.right, expectDialog.right);
    EXPECT_EQ(dialogClient.bottom, expectDialog.bottom);
    struct Place {
        int id, x, y, cx, cy;
    } places[] = {
        {IDC_LIST_SEARCHED_PRINTER, 9, 14, 275, 71}, {IDC_BUTTON_SEARCH, 286, 14, 84, 21},
        {IDC_BUTTON_INSTALL, 286, 39, 84, 21},       {IDC_BUTTON_UNINSTALL, 286, 64, 84, 21},
        {IDC_BUTTON_CLOSE, 286, 126, 84, 21},        {IDC_PROGRESS, 8, 91, 362, 14},
        {IDC_STATIC_STATUS, 8, 108, 327, 18},        {IDC_STATIC_COUNTER, 344, 108, 26, 10},
        {IDC_STATIC_NOTICE, 196, 152, 172, 10},
    };
    for (const Place& p : places) {
        RECT expect = DialogUnits(dlg, p.x, p.y, p.cx, p.cy);
        RECT got = ChildRect(dlg, run.Item(p.id));
        EXPECT_TRUE(::EqualRect(&expect, &got))
            << "control " << p.id << ": " << got.left << "," << got.top << "," << got.right << ","
            << got.bottom << " for " << expect.left << "," << expect.top << "," << expect.right
            << "," << expect.bottom;
    }

    // Search, not Uninstall, is the default button; the kit draws the buttons itself.
    EXPECT_EQ(::SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDC_BUTTON_SEARCH, DC_HASDEFID));
    EXPECT_EQ(::GetWindowLongPtrW(run.Item(IDC_BUTTON_SEARCH), GWL_STYLE) & BS_TYPEMASK,
              BS_OWNERDRAW);
    EXPECT_NE(run.Dlg().m_btnUninstall.GetIconHandle(), nullptr);
    EXPECT_TRUE(run.Dlg().m_btnClose.GetDrawBorder() && run.Dlg().m_btnClose.GetDrawFlatFocus() &&
                run.Dlg().m_btnClose.GetDrawTransparent());

    run.jobs.searchGate.Release();
    ASSERT_TRUE(run.WaitIdle());
    EXPECT_EQ(run.Text(IDC_STATIC_STATUS), L"Ready");
    EXPECT_EQ(run.Text(IDC_STATIC_COUNTER), L"0/0");
    EXPECT_TRUE(run.Enabled(IDC_BUTTON_SEARCH));
    EXPECT_TRUE(run.Enabled(IDC_BUTTON_CLOSE));
    // No printer: nothing to install or remove, no row selected.
    EXPECT_FALSE(run.Enabled(IDC_BUTTON_INSTALL));
    EXPECT_FALSE(run.Enabled(IDC_BUTTON_UNINSTALL));
    EXPECT_EQ(::SendMessageW(run.List(), LVM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_EQ(run.Dlg().m_SupportedModels.GetCount(), 6);
    EXPECT_EQ(run.Dlg().m_SupportedModels.GetAt(0), L"QZ RV100");
    EXPECT_EQ(run.Dlg().m_SupportedModels.GetAt(5), L"QZ RV303");
}

TEST_F(TrellmontDialog, SelectionEnablesInstallAndUninstallFromTheRecords) {
    DialogRun run;
    run.jobs.printers = {kNotInstalled, kInstalled};
    ASSERT_TRUE(run.Start()) << run.StartFailure();
    ASSERT_TRUE(run.WaitIdle());
    // The search selects row 0 (not installed).
    EXPECT_TRUE(run.Selected(0));
    EXPECT_FALSE(run.Selected(1));
    EXPECT_TRUE(run.Enabled(IDC_BUTTON_INSTALL));
    EXPECT_FALSE(run.Enabled(IDC_BUTTON_UNINSTALL));

    struct Case {
        std::vector<int> rows;
        bool install, uninstall;
    } cases[] = {
        {{0}, true, false},
        {{1}, false, true},
        {{0, 1}, true, true},
        {{}, false, false},
    };
    for (const Case& c : cases) {
        run.Select(c.rows);
        EXPECT_EQ(run.Enabled(IDC_BUTTON_INSTALL), c.install) << "rows " << c.rows.size();
        EXPECT_EQ(run.Enabled(IDC_BUTTON_UNINSTALL), c.uninstall) << "rows " << c.rows.size();
    }

    // Enter starts a search (the default button), not an uninstall.
    run.Select({1});
    ASSERT_TRUE(run.Enabled(IDC_BUTTON_UNINSTALL));
    int searches = run.jobs.searches;
    run.PostAndDrain({{run.List(), WM_KEYDOWN, VK_RETURN, 1, 0, {}}});
    EXPECT_TRUE(
        WaitFor([&] { return run.jobs.searches == searches + 1 && !run.Dlg().IsWorkerRunning(); }));
    EXPECT_EQ(run.jobs.uninstalls.load(), 0);
    EXPECT_EQ(::SendMessageW(run.Hwnd(), DM_GETDEFID, 0, 0),
              MAKELONG(IDC_BUTTON_SEARCH, DC_HASDEFID));
}

TEST_F(TrellmontDialog, ListTakesNoClicksWhileTheStartUpSearchRuns) {
    DialogRun run;
    run.jobs.printers = {kNotInstalled, kInstalled};
    run.jobs.searchGate.Hold();
    ASSERT_TRUE(run.Start()) << run.StartFailure();

    run.ClickRow(1);
    run.ClickRow(1, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_FALSE(run.Selected(1));
    EXPECT_FALSE(run.Selected(0));

    run.jobs.searchGate.Release();
    ASSERT_TRUE(run.WaitIdle());
    EXPECT_TRUE(run.Selected(0));
    EXPECT_FALSE(run.Selected(1));

    // Afterwards a click selects the row, and the buttons follow.
    run.ClickRow(1);
    EXPECT_TRUE(WaitFor([&] { return run.Selected(1) && !run.Selected(0); }));
    EXPECT_FALSE(run.Enabled(IDC_BUTTON_INSTALL));
    EXPECT_TRUE(run.Enabled(IDC_BUTTON_UNINSTALL));
}

TEST_F(TrellmontDialog, RowWithoutItsRecordCountsAsNeither) {
    DialogRun run;
    run.jobs.printers = {{L"QZ RV300", L"Not Installed", L"10.231.7.4", L""}};
    run.jobs.searchGate.Hold();
    ASSERT_TRUE(run.Start()) << run.StartFailure();
    // The row is there, its record not yet: selecting it (by keyboard, say) must not read
    // past the records.
    ASSERT_EQ(run.Dlg().m_PrinterList.GetCount(), 0);
    run.Select({0});
    EXPECT_TRUE(run.Selected(0));
    EXPECT_FALSE(run.Enabled(IDC_BUTTON_INSTALL));
    EXPECT_FALSE(run.Enabled(IDC_BUTTON_UNINSTALL));
    EXPECT_TRUE(run.Running());

    run.jobs.searchGate.Release();
    ASSERT_TRUE(run.WaitIdle());
    EXPECT_TRUE(run.Enabled(IDC_BUTTON_INSTALL));
}

TEST_F(TrellmontDialog, InstallJobRunsTheMarqueeAndKeepsTheDialogOpen) {
    DialogRun run;
    run.jobs.printers = {kNotInstalled, kInstalled};
    ASSERT_TRUE(run.Start()) << run.StartFailure();
    ASSERT_TRUE(run.WaitIdle());
    EXPECT_FALSE(run.Marquee());
    int searches = run.jobs.searches;

    run.jobs.installGate.Hold();
    run.Command(IDC_BUTTON_INSTALL);
    ASSERT_TRUE(run.jobs.installGate.WaitReached());
    EXPECT_EQ(run.jobs.portAdds.load(), 1);
    EXPECT_TRUE(run.Marquee());
    EXPECT_FALSE(run.Dlg().m_bInstallIdle);
    EXPECT_FALSE(run.Enabled(IDC_BUTTON_CLOSE));

    // Escape, cancel and close do not end the dialog under a running job.
    run.PostAndDrain({{run.List(), WM_KEYDOWN, VK_ESCAPE, 1, 0, {}}});
    run.Command(IDCANCEL);
    ::SendMessageW(run.Hwnd(), WM_CLOSE, 0, 0);
    run.PostAndDrain({});
    EXPECT_FALSE(run.Ended(300));

    // Nor does a click change the selection the job works on, nor a selection the buttons.
    run.ClickRow(1);
    EXPECT_FALSE(run.Selected(1));
    run.Select({1});
    EXPECT_FALSE(run.Enabled(IDC_BUTTON_UNINSTALL));

    run.jobs.installGate.Release();
    ASSERT_TRUE(run.WaitIdle());
    EXPECT_EQ(run.jobs.installs.load(), 1);
    EXPECT_EQ(run.jobs.searches.load(), searches + 1);  // the job ends with a search
    EXPECT_FALSE(run.Marquee());
    EXPECT_TRUE(run.Selected(0));
    EXPECT_TRUE(run.Enabled(IDC_BUTTON_SEARCH));
    EXPECT_TRUE(run.Enabled(IDC_BUTTON_CLOSE));
    EXPECT_TRUE(run.Enabled(IDC_BUTTON_INSTALL));
    EXPECT_TRUE(run.Running());
}

TEST_F(TrellmontDialog, UninstallJobIgnoresCancelUntilItEnds) {
    DialogRun run;
    run.jobs.printers = {kNotInstalled, kInstalled};
    ASSERT_TRUE(run.Start()) << run.StartFailure();
    ASSERT_TRUE(run.WaitIdle());
    run.Select({1});

    run.jobs.uninstallGate.Hold();
    run.Command(IDC_BUTTON_UNINSTALL);
    ASSERT_TRUE(run.jobs.uninstallGate.WaitReached());
    EXPECT_TRUE(run.Marquee());
    EXPECT_FALSE(run.Dlg().m_bUnInstallIdle);
    run.Command(IDCANCEL);
    EXPECT_FALSE(run.Ended(300));

    run.jobs.uninstallGate.Release();
    ASSERT_TRUE(run.WaitIdle());
    EXPECT_EQ(run.jobs.uninstalls.load(), 1);
    EXPECT_FALSE(run.Marquee());

    run.Command(IDCANCEL);
    EXPECT_TRUE(run.Ended());
    EXPECT_EQ(run.Result(), IDCANCEL);
}

TEST_F(TrellmontDialog, CloseEndsTheDialogWhenIdle) {
    DialogRun run;
    run.jobs.searchGate.Hold();
    ASSERT_TRUE(run.Start()) << run.StartFailure();
    // Escape during the start-up search is ignored.
    run.PostAndDrain({{run.List(), WM_KEYDOWN, VK_ESCAPE, 1, 0, {}}});
    EXPECT_FALSE(run.Ended(300));
    run.jobs.searchGate.Release();
    ASSERT_TRUE(run.WaitIdle());

    run.Command(IDC_BUTTON_CLOSE);
    EXPECT_TRUE(run.Ended());
    EXPECT_EQ(run.Result(), IDCANCEL);
}

TEST_F(TrellmontDialog, TheProgressBarIsEmptyAtRestAfterSearchInstallAndUninstall) {
    DialogRun run;
    run.jobs.printers = {kNotInstalled, kInstalled};
    ASSERT_TRUE(run.Start()) << run.StartFailure();
    ASSERT_TRUE(run.WaitIdle());
    ::SetForegroundWindow(run.Hwnd());
    const std::wstring shots = testenv::ArtifactsDir() + L"\\installer_bar_";
    installtest::ExpectBarAtRest(run.Hwnd(), shots + L"1_searched.bmp");

    const struct {
        int button;
        Gate& gate;
        std::vector<int> rows;
        const wchar_t* running;
        const wchar_t* done;
    } jobs[] = {
        {IDC_BUTTON_INSTALL, run.jobs.installGate, {0}, L"2_installing.bmp", L"3_installed.bmp"},
        {IDC_BUTTON_UNINSTALL,
         run.jobs.uninstallGate,
         {1},
         L"4_uninstalling.bmp",
         L"5_uninstalled.bmp"},
    };
    for (const auto& job : jobs) {
        run.Select(job.rows);
        job.gate.Hold();
        run.Command(job.button);
        ASSERT_TRUE(job.gate.WaitReached());
        // The running marquee draws in the bar: the shot sees a bar that is not empty.
        EXPECT_TRUE(run.Marquee());
        EXPECT_GT(installtest::ShotAndBarFill(run.Hwnd(), shots + job.running), 0);
        job.gate.Release();
        ASSERT_TRUE(run.WaitIdle());
        installtest::ExpectBarAtRest(run.Hwnd(), shots + job.done);
    }
}

TEST_F(TrellmontDialog, ScreenshotAfterASearchWithTwoPrinters) {
    DialogRun run;
    run.jobs.printers = {kNotInstalled, kInstalled};
    ASSERT_TRUE(run.Start()) << run.StartFailure();
    ASSERT_TRUE(run.WaitIdle());
    ::SetForegroundWindow(run.Hwnd());
    ::RedrawWindow(run.Hwnd(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ::Sleep(500);
    std::wstring path = testenv::ArtifactsDir() + L"\\installer_dialog.bmp";
    EXPECT_TRUE(testshot::SaveWindowShot(run.Hwnd(), path));
}

}  // namespace
