// CTrellmontDlg: the installer's main dialog: the list of found printers, Search, Install,
// Uninstall and Close, the status line, the counter and the progress bar. It is the view
// (IPrinterListView) that the printer work writes its rows and status to.
//
// Threads: the UI thread runs the modal loop and every handler, and the search of the
// Search button. m_SearchThread runs the start-up search, m_InstallThread the install job
// and m_UnInstallThread the uninstall job; each job ends with a search on its own thread.
// Worker threads reach the controls only through window messages, which the UI thread
// handles synchronously. m_PrinterList and m_SupportedModels are guarded by their own
// mutexes. The three job flags are atomics: each is written by the thread of its job (and
// by the UI thread when it starts that job) and read by the UI thread.
// The dialog ends (Close, Escape) only while no worker runs, so no job outlives it.
#pragma once

#include "afxcmn.h"
#include "CButtonST.h"
#include "CPrinterJobs.h"
#include "CQVMDialog.h"
#include "IPrinterListView.h"
#include "XStringWList.h"
#include "XThread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CTrellmontDlg : public CQVMDialog, public IPrinterListView {
public:
    // jobs: the printer work to use (not owned); null takes the program's own.
    explicit CTrellmontDlg(CPrinterJobs* jobs = nullptr);
    ~CTrellmontDlg() override;

    // The whole search: clears the rows and records, has the printers found and listed,
    // selects row 0, and ends with Search and Close enabled and m_bSearchDone set. Runs on
    // the calling thread.
    void SearchPrinter();
    // Appends the supported model names to m_SupportedModels.
    void AddSupportedModels();
    // Enables Install and Uninstall from the records of the selected rows.
    void ButtonChange();
    void StartMarquee();
    void StopMarquee();
    // The bar at rest: empty.
    void EmptyProgress();

    // The view of the printer work.
    void AddPrinter(const XStringW& model, const XStringW& driverColumn,
                    const PrinterRecord& record) override;
    std::vector<PrinterRecord> SelectedRecords() override;
    std::vector<PrinterRecord> Records() override;
    const XStringWList& SupportedModels() override { return m_SupportedModels; }
    void SetStatus(const wchar_t* text) override { m_StaticStatus.SetWindowText(text); }
    void SetCounter(const wchar_t* text) override;
    // The progress bar's position, unless the marquee of a job runs; no total empties it.
    void SetProgress(int done, int total) override;
    void DisableButtons() override;
    // True while the start-up search, the install or the uninstall job runs.
    bool IsWorkerRunning() const;
    // Appends a record (the value and its text) for the next row without one.
    void AppendRecord(const PrinterRecord& record);

    HICON m_hIcon;
    CListCtrl m_ListCtrlSearchedPrinter;
    CButtonST m_btnSearch;
    CButtonST m_btnInstall;
    CButtonST m_btnUninstall;
    CButtonST m_btnClose;
    CStatic m_StaticStatus;
    CProgressCtrl m_ProgressCtrl;
    XStringWList m_PrinterList;  // one record per list row, same index (its text)
    XThread m_InstallThread;
    XThread m_UnInstallThread;
    XThread m_SearchThread;
    std::atomic<bool> m_bInstallIdle;    // false while the install job runs
    std::atomic<bool> m_bUnInstallIdle;  // false while the uninstall job runs
    std::atomic<bool> m_bSearchDone;     // false until the first search has ended
    XStringWList m_SupportedModels;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    void OnCancel() override;

    void SetupControls();

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void AddNetPort();
    afx_msg void OnBnClickedUninstall();
    afx_msg void OnBnClickedClose();
    afx_msg void OnSelItemChangeListCtrlSearchedPrinter(NMHDR* pNMHDR, LRESULT* pResult);

    bool InstallLabelWindowsDriver();
    void UnInstallLabelWindowsPrinter();

    static unsigned int DoSearchThreadLoop(void* context);
    static unsigned int DoInstallThreadLoop(void* context);
    static unsigned int DoUnInstallThreadLoop(void* context);

private:
    void StartWorker(XThread& thread, const wchar_t* name, XThreadRoutine routine);

    // The records as values beside the rows, same index: what the selection and the jobs
    // read, never parsed back from m_PrinterList's texts. Under m_RecordsLock.
    std::vector<PrinterRecord> m_Records;
    std::mutex m_RecordsLock;
    std::unique_ptr<CPrinterJobs> m_pOwnJobs;  // the program's own, when none was given
    CPrinterJobs* m_pJobs;                     // set at construction

    DECLARE_MESSAGE_MAP()
};
