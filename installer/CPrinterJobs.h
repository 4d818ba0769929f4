// CPrinterJobs: the printer work that the main dialog hands out: finding the printers of a
// search, adding the ports of an install, and the install and uninstall jobs.
//
// The dialog owns the frame of each of them (buttons, status, flags, marquee, threads, the
// search that ends a job) and calls these in the middle; they work on the dialog's rows,
// records, status, counter and buttons through its view (IPrinterListView.h). Threads, as
// the dialog calls them:
//   FindPrinters       the searching thread: the UI thread (Search button), m_SearchThread
//                      (start-up) or a job's thread (the search that ends the job)
//   AddPorts           the UI thread (Install button), before m_InstallThread starts
//   InstallPrinters    m_InstallThread
//   UninstallPrinters  m_UnInstallThread
//   InstallSearched, UninstallSearched  the job's thread, after its closing search
// A job's selection and records stay unchanged while it runs: the dialog swallows clicks on
// the list then, and no other search runs.
#pragma once

#include "IPrinterListView.h"

#include <memory>

class CPrinterJobs {
public:
    virtual ~CPrinterJobs();

    // Called with the view's rows empty and all four buttons disabled: adds one row and
    // its record per supported printer found.
    virtual void FindPrinters(IPrinterListView& view) = 0;
    // Adds the Standard TCP/IP port of every selected row whose record is not installed.
    virtual void AddPorts(IPrinterListView& view) = 0;
    // Installs the driver and printer of every selected row that is not installed; takes
    // back the ports that AddPorts made for rows whose printer it could not make.
    virtual void InstallPrinters(IPrinterListView& view) = 0;
    // After FindPrinters, on its thread: the status the search ends with; empty: "Ready".
    virtual XStringW SearchEndStatus() { return XStringW(); }
    // After the install job's closing search (same thread): tells what the job achieved.
    virtual void InstallSearched(IPrinterListView&) {}
    // Removes the printer, its port and, when unused, the driver of every selected
    // installed row.
    virtual void UninstallPrinters(IPrinterListView& view) = 0;
    // After the uninstall job's closing search (same thread).
    virtual void UninstallSearched(IPrinterListView&) {}
};

// The program's own printer work (CreatePrinterJobs.cpp).
std::unique_ptr<CPrinterJobs> CreatePrinterJobs();
