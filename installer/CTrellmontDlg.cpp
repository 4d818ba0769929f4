// CTrellmontDlg: start-up, controls, message handlers, the frame of the search and of the
// install and uninstall jobs, and their worker threads.
#include "CTrellmontDlg.h"

#include "CPrinterQuery.h"
#include "XTrace.h"
#include "resource.h"

namespace {

const DWORD kWorkerIntervalMs = 10;
const int kMarqueeRunIntervalMs = 50;
const int kMarqueeStopIntervalMs = 100;
const int kProgressRestRange = 100;

const int kColumnNumberWidth = 20;
const int kColumnModelWidth = 100;
const int kColumnDriverWidth = 200;

const wchar_t kStatusSearching[] = L"Searching printer...";
const wchar_t kStatusReady[] = L"Ready";
const wchar_t kCounterSearchEnd[] = L"0/0";

}  // namespace

BEGIN_MESSAGE_MAP(CTrellmontDlg, CQVMDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_BUTTON_SEARCH, &CTrellmontDlg::SearchPrinter)
ON_BN_CLICKED(IDC_BUTTON_INSTALL, &CTrellmontDlg::AddNetPort)
ON_BN_CLICKED(IDC_BUTTON_UNINSTALL, &CTrellmontDlg::OnBnClickedUninstall)
ON_BN_CLICKED(IDC_BUTTON_CLOSE, &CTrellmontDlg::OnBnClickedClose)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST_SEARCHED_PRINTER,
          &CTrellmontDlg::OnSelItemChangeListCtrlSearchedPrinter)
END_MESSAGE_MAP()

CTrellmontDlg::CTrellmontDlg(CPrinterJobs* jobs)
    : m_hIcon(::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_bInstallIdle(true), m_bUnInstallIdle(true), m_bSearchDone(false), m_pJobs(jobs) {
    if (!m_pJobs) {
        m_pOwnJobs = CreatePrinterJobs();
        m_pJobs = m_pOwnJobs.get();
    }
}

CTrellmontDlg::~CTrellmontDlg() {
    // The dialog only ends while no worker runs; a worker that is still returning is
    // waited for before the members it may touch go away.
    m_SearchThread.Join();
    m_InstallThread.Join();
    m_UnInstallThread.Join();
}

void CTrellmontDlg::DoDataExchange(CDataExchange* pDX) {
    CQVMDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST_SEARCHED_PRINTER, m_ListCtrlSearchedPrinter);
    DDX_Control(pDX, IDC_BUTTON_INSTALL, m_btnInstall);
    DDX_Control(pDX, IDC_BUTTON_UNINSTALL, m_btnUninstall);
    DDX_Control(pDX, IDC_BUTTON_SEARCH, m_btnSearch);
    DDX_Control(pDX, IDC_BUTTON_CLOSE, m_btnClose);
    DDX_Control(pDX, IDC_STATIC_STATUS, m_StaticStatus);
    DDX_Control(pDX, IDC_PROGRESS, m_ProgressCtrl);
}

BOOL CTrellmontDlg::OnInitDialog() {
    CQVMDialog::OnInitDialog();
    XTrace::StartDefault();
    AddSupportedModels();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    SetupControls();
    m_btnInstall.EnableWindow(FALSE);
    m_btnUninstall.EnableWindow(FALSE);
    m_bInstallIdle = true;
    m_bUnInstallIdle = true;
    m_bSearchDone = false;
    StartWorker(m_SearchThread, L"m_SearchThread", &CTrellmontDlg::DoSearchThreadLoop);
    return TRUE;
}

void CTrellmontDlg::AddSupportedModels() {
    for (int i = 0; i < CPrinterQuery::kSupportedModelCount; ++i)
        m_SupportedModels.Add(CPrinterQuery::kSupportedModels[i]);
}

void CTrellmontDlg::SetupControls() {
    struct ButtonIcon {
        CButtonST* button;
        int icon;
    };
    const ButtonIcon buttons[] = {
        {&m_btnSearch, IDI_SEARCH},
        {&m_btnInstall, IDI_INSTALL},
        {&m_btnUninstall, IDI_UNINSTALL},
        {&m_btnClose, IDI_CLOSE},
    };
    for (const ButtonIcon& b : buttons) {
        b.button->SetIcon(b.icon);
        b.button->DrawBorder(TRUE, FALSE);
        b.button->DrawFlatFocus(TRUE, FALSE);
        b.button->DrawTransparent(FALSE);
        b.button->FreeBackground();
        b.button->Invalidate();
    }

    CRect rect;
    m_ListCtrlSearchedPrinter.GetClientRect(&rect);
    m_ListCtrlSearchedPrinter.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_ListCtrlSearchedPrinter.InsertColumn(0, L"#", LVCFMT_CENTER, kColumnNumberWidth);
    m_ListCtrlSearchedPrinter.InsertColumn(1, L"Model name", LVCFMT_CENTER, kColumnModelWidth);
    m_ListCtrlSearchedPrinter.InsertColumn(2, L"Driver name", LVCFMT_CENTER, kColumnDriverWidth);
    m_ListCtrlSearchedPrinter.InsertColumn(
        3, L"IP Address", LVCFMT_CENTER,
        rect.Width() - (kColumnNumberWidth + kColumnModelWidth + kColumnDriverWidth));
}

void CTrellmontDlg::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
        int cxIcon = ::GetSystemMetrics(SM_CXICON);
        int cyIcon = ::GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        int x = (rect.Width() - cxIcon + 1) / 2;
        int y = (rect.Height() - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
    } else {
        CQVMDialog::OnPaint();
    }
}

HCURSOR CTrellmontDlg::OnQueryDragIcon() {
    return (HCURSOR)m_hIcon;
}

bool CTrellmontDlg::IsWorkerRunning() const {
    return !(m_bInstallIdle && m_bUnInstallIdle && m_bSearchDone);
}

BOOL CTrellmontDlg::PreTranslateMessage(MSG* pMsg) {
    if (!IsWorkerRunning())
        return CQVMDialog::PreTranslateMessage(pMsg);
    // While a job or the start-up search works on the rows, the list takes no clicks.
    if ((pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_RBUTTONDOWN) &&
        pMsg->hwnd == m_ListCtrlSearchedPrinter.m_hWnd) {
        return TRUE;
    }
    return CQVMDialog::PreTranslateMessage(pMsg);
}

// A worker that outlived the dialog would drive destroyed controls and members: the dialog
// does not end while one runs (the buttons disable Close then; Escape and Enter get here).
void CTrellmontDlg::OnOK() {
    if (IsWorkerRunning())
        return;
    CQVMDialog::OnOK();
}

void CTrellmontDlg::OnCancel() {
    if (IsWorkerRunning())
        return;
    CQVMDialog::OnCancel();
}

void CTrellmontDlg::OnBnClickedClose() {
    SendMessage(WM_CLOSE);
}

void CTrellmontDlg::OnSelItemChangeListCtrlSearchedPrinter(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!(m_bInstallIdle && m_bUnInstallIdle))
        return;
    const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (!(change->uChanged & LVIF_STATE))
        return;
    bool wasSelected = (change->uOldState & LVIS_SELECTED) != 0;
    bool isSelected = (change->uNewState & LVIS_SELECTED) != 0;
    if (isSelected != wasSelected)
        ButtonChange();
}

void CTrellmontDlg::ButtonChange() {
    bool anyInstalled = false;
    bool anyNotInstalled = false;
    for (const PrinterRecord& r : SelectedRecords()) {
        if (r.HasSomethingToRemove())
            anyInstalled = true;
        if (r.IsNotInstalled())
            anyNotInstalled = true;
    }
    m_btnInstall.EnableWindow(anyNotInstalled);
    m_btnUninstall.EnableWindow(anyInstalled);
}

void CTrellmontDlg::AddPrinter(const XStringW& model, const XStringW& driverColumn,
                               const PrinterRecord& record) {
    const int row = m_ListCtrlSearchedPrinter.GetItemCount();
    XStringW number;
    number.Format(L"%d", row + 1);
    m_ListCtrlSearchedPrinter.InsertItem(row, number.GetBuffer());
    m_ListCtrlSearchedPrinter.SetItemText(row, 1, model.GetBuffer());
    m_ListCtrlSearchedPrinter.SetItemText(row, 2, driverColumn.GetBuffer());
    m_ListCtrlSearchedPrinter.SetItemText(row, 3, record.address.Text().GetBuffer());
    AppendRecord(record);
}

void CTrellmontDlg::AppendRecord(const PrinterRecord& record) {
    {
        std::lock_guard<std::mutex> guard(m_RecordsLock);
        m_Records.push_back(record);
    }
    m_PrinterList.Add(record.Format());
}

std::vector<PrinterRecord> CTrellmontDlg::SelectedRecords() {
    std::vector<PrinterRecord> records;
    UINT selected = m_ListCtrlSearchedPrinter.GetSelectedCount();
    int item = -1;
    for (UINT i = 0; i < selected; ++i) {
        item = m_ListCtrlSearchedPrinter.GetNextItem(item, LVNI_SELECTED);
        if (item < 0)
            break;
        // During a search a row exists for a moment before its record.
        std::lock_guard<std::mutex> guard(m_RecordsLock);
        if (static_cast<size_t>(item) < m_Records.size())
            records.push_back(m_Records[item]);
    }
    return records;
}

std::vector<PrinterRecord> CTrellmontDlg::Records() {
    std::lock_guard<std::mutex> guard(m_RecordsLock);
    return m_Records;
}

void CTrellmontDlg::DisableButtons() {
    m_btnSearch.EnableWindow(FALSE);
    m_btnClose.EnableWindow(FALSE);
    m_btnInstall.EnableWindow(FALSE);
    m_btnUninstall.EnableWindow(FALSE);
}

void CTrellmontDlg::SetCounter(const wchar_t* text) {
    SetDlgItemText(IDC_STATIC_COUNTER, text);
}

void CTrellmontDlg::SetProgress(int done, int total) {
    if (m_ProgressCtrl.GetStyle() & PBS_MARQUEE)
        return;
    if (total <= 0) {
        EmptyProgress();
        return;
    }
    m_ProgressCtrl.SetRange32(0, total);
    m_ProgressCtrl.SetPos(done);
}

void CTrellmontDlg::EmptyProgress() {
    m_ProgressCtrl.SetRange32(0, kProgressRestRange);
    m_ProgressCtrl.SetPos(0);
    m_ProgressCtrl.Invalidate();
}

void CTrellmontDlg::StartMarquee() {
    m_ProgressCtrl.ModifyStyle(0, PBS_MARQUEE);
    m_ProgressCtrl.SetMarquee(TRUE, kMarqueeRunIntervalMs);
}

void CTrellmontDlg::StopMarquee() {
    m_ProgressCtrl.SetMarquee(FALSE, kMarqueeStopIntervalMs);
    m_ProgressCtrl.ModifyStyle(PBS_MARQUEE, 0);
    // A stopped marquee would leave its block where it stood.
    EmptyProgress();
}

void CTrellmontDlg::SearchPrinter() {
    DisableButtons();
    SetStatus(kStatusSearching);

    {
        std::lock_guard<std::mutex> guard(m_RecordsLock);
        m_Records.clear();
    }
    m_PrinterList.RemoveAll();
    m_ListCtrlSearchedPrinter.DeleteAllItems();

    m_pJobs->FindPrinters(*this);

    if (m_ListCtrlSearchedPrinter.GetItemCount() > 0) {
        XTRACE_INFO(CTrellmontDlg, L"Auto select");
        m_ListCtrlSearchedPrinter.SetSelectionMark(0);
        m_ListCtrlSearchedPrinter.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED,
                                               LVIS_SELECTED | LVIS_FOCUSED);
        m_ListCtrlSearchedPrinter.SetFocus();
        ButtonChange();
    }
    SetCounter(kCounterSearchEnd);
    const XStringW endStatus = m_pJobs->SearchEndStatus();
    SetStatus(endStatus.HasText() ? endStatus.GetBuffer() : kStatusReady);
    // The queries are over: a full bar beside "Ready" would tell of work still going on.
    SetProgress(0, 0);

    m_btnSearch.EnableWindow(TRUE);
    m_btnClose.EnableWindow(TRUE);
    m_bSearchDone = true;
}

void CTrellmontDlg::AddNetPort() {
    m_pJobs->AddPorts(*this);
    StartMarquee();
    m_bInstallIdle = false;
    StartWorker(m_InstallThread, L"m_InstallThread", &CTrellmontDlg::DoInstallThreadLoop);
}

bool CTrellmontDlg::InstallLabelWindowsDriver() {
    m_pJobs->InstallPrinters(*this);
    SearchPrinter();
    m_pJobs->InstallSearched(*this);
    StopMarquee();
    m_bInstallIdle = true;
    return true;
}

void CTrellmontDlg::OnBnClickedUninstall() {
    m_bUnInstallIdle = false;
    StartMarquee();
    StartWorker(m_UnInstallThread, L"m_UnInstallThread", &CTrellmontDlg::DoUnInstallThreadLoop);
}

void CTrellmontDlg::UnInstallLabelWindowsPrinter() {
    m_pJobs->UninstallPrinters(*this);
    SearchPrinter();
    m_pJobs->UninstallSearched(*this);
    StopMarquee();
    m_bUnInstallIdle = true;
}

void CTrellmontDlg::StartWorker(XThread& thread, const wchar_t* name, XThreadRoutine routine) {
    thread.SetName(XStringW(name));
    thread.SetRoutine(routine);
    thread.SetContext(this);
    thread.SetInterval(kWorkerIntervalMs);
    thread.Start();
}

unsigned int CTrellmontDlg::DoSearchThreadLoop(void* context) {
    static_cast<CTrellmontDlg*>(context)->SearchPrinter();
    return 0;
}

unsigned int CTrellmontDlg::DoInstallThreadLoop(void* context) {
    static_cast<CTrellmontDlg*>(context)->InstallLabelWindowsDriver();
    return 0;
}

unsigned int CTrellmontDlg::DoUnInstallThreadLoop(void* context) {
    static_cast<CTrellmontDlg*>(context)->UnInstallLabelWindowsPrinter();
    return 0;
}
