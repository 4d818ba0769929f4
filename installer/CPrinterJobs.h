// CPrinterJobs: the printer work that the main dialog hands out: finding the printers of a
// search, adding the ports of an install, and the install and uninstall jobs.
//
// The dialog owns the frame of each of them (buttons, status, flags, marquee, threads, the
// search that ends a job) and calls these in the middle; they work on the dialog's rows,
// records and controls through its public members (CTrellmontDlg.h). Threads, as the dialog
// calls them:
//   FindPrinters       the searching thread: the UI thread (Search button), m_SearchThread
//                      (start-up) or a job's thread (the search that ends the job)
//   AddPorts           the UI thread (Install button), before m_InstallThread starts
//   InstallPrinters    m_InstallThread
//   UninstallPrinters  m_UnInstallThread
//   InstallSearched, UninstallSearched  the job's thread, after its closing search
// A job's selection and records stay unchanged while it runs: the dialog swallows clicks on
// the list then, and no other search runs.
#pragma once

#include <memory>

class CTrellmontDlg;

class CPrinterJobs {
public:
    virtual ~CPrinterJobs();

    // Called with the list and m_PrinterList empty and all four buttons disabled: adds one
    // row and one record (m_PrinterList, same index) per supported printer found.
    virtual void FindPrinters(CTrellmontDlg& dlg) = 0;
    // Adds the Standard TCP/IP port of every selected row whose record is not installed.
    virtual void AddPorts(CTrellmontDlg& dlg) = 0;
    // Installs the driver and printer of every selected row that is not installed.
    virtual void InstallPrinters(CTrellmontDlg& dlg) = 0;
    // After the install job's closing search (same thread): tells what the job achieved.
    virtual void InstallSearched(CTrellmontDlg&) {}
    // Removes the printer, its port and, when unused, the driver of every selected
    // installed row.
    virtual void UninstallPrinters(CTrellmontDlg& dlg) = 0;
    // After the uninstall job's closing search (same thread).
    virtual void UninstallSearched(CTrellmontDlg&) {}
};

// The program's own printer work (CreatePrinterJobs.cpp).
std::unique_ptr<CPrinterJobs> CreatePrinterJobs();
