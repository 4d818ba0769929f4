// CNetPrinterJobs: the program's printer work: the network search with the model query,
// the Standard TCP/IP ports, and the install and uninstall jobs through the installation
// tool. Threads as CPrinterJobs.h says. m_addedPorts is written by AddPorts on the UI thread
// before the install job's thread starts, and read by that job. m_jobRows and m_failedDrivers
// are written by a job on its own thread and read by the same thread after the job's closing
// search.
//
// An install that does not end with its printer made takes back the port that its own click
// added, when no printer uses it; a port that was there before the click stays as it was,
// and a port that is gone when the job settles it is reported gone. A step counts as done
// only when the spooler shows its outcome (the printer there after an install, the printer
// or the driver gone after a removal), whatever the tool answered: the trace and the status
// call a step successful only then. A printer or driver list, or a port key, that could not
// be read tells nothing: what the job would have decided from it (a port added or deleted,
// a tool run, a driver removed, a row drawn as installed or not) is left as it is, and the
// status names the rows so left with the list's error (a port so left: "port not read").
#pragma once

#include "CPrinterJobs.h"
#include "CPrinterQuery.h"
#include "CQVMUdpScanner.h"
#include "CSpooler.h"
#include "IPv4Address.h"
#include "XStringW.h"
#include "XStringWList.h"

#include <functional>
#include <vector>

class CNetPrinterJobs : public CPrinterJobs {
public:
    struct Options {
        // TCP port of the model query (the printer's raw port; tests use their own).
        int queryPort = CPrinterQuery::kDefaultTcpPort;
        // The addresses to query, and how the search ended in end; empty: the device
        // library's network search.
        std::function<std::vector<IPv4Address>(CQVMUdpScanner::ScanEnd& end)> findAddresses;
        // How long a job waits for each run of the installation tool.
        DWORD toolWaitMs = CSpooler::kToolWaitMs;
    };
    CNetPrinterJobs();
    explicit CNetPrinterJobs(const Options& options);

    void FindPrinters(IPrinterListView& view) override;
    void AddPorts(IPrinterListView& view) override;
    void InstallPrinters(IPrinterListView& view) override;
    void InstallSearched(IPrinterListView& view) override;
    void UninstallPrinters(IPrinterListView& view) override;
    void UninstallSearched(IPrinterListView& view) override;
    XStringW SearchEndStatus() override;

    // The driver of a printer connection "\\server\share": the share, cut at its last
    // " #" when it holds "#" ("QZ RV100 #12" gives "QZ RV100"); empty without a share.
    static XStringW GetUninstallDriverName(const XStringW& connectionName);
    // A free printer name for model: model, then model " #2" ... " #1023" (names taken
    // without regard to case); unknown when the printer list could not be read.
    static CSpooler::Answer<XStringW> FreePrinterName(CSpooler& spooler, const XStringW& model,
                                                      bool* traced);

private:
    // What an install job did with the port of a row whose printer it did not make.
    // Gone: the port is no more when the job settles it (another job removed it). Unread:
    // kept, as the printer list that would tell whether a printer uses it could not be read.
    // KeyUnread: left as it is, as its registry key could not be read.
    enum class PortFate {
        Untouched,
        Removed,
        KeptExisting,
        KeptInUse,
        NotRemoved,
        NotAdded,
        Gone,
        Unread,
        KeyUnread
    };
    // A row of the job: its address, for the install job its port's fate and the record's
    // model, for the uninstall job the printer it removes; unread: the error of a list that
    // could not be read for it.
    struct JobRow {
        IPv4Address address;
        PortFate port = PortFate::Untouched;
        XStringW printer;
        DWORD unread = 0;
    };
    // The port of a row of the Install click: whether its key was there before the click,
    // and whether the click made it; unread: the click added nothing, as the printer list
    // could not be read; keyError: the port's key could not be read, so neither is known.
    struct AddedPort {
        IPv4Address address;
        bool existed = false;
        bool created = false;
        DWORD unread = 0;
        DWORD keyError = 0;
    };
    // How the closing search shows a row's address (NotListed: it did not find it).
    enum class Shown { Installed, NotInstalled, Unknown, NotListed };

    void DeleteNetPort(IPrinterListView& view, CSpooler& spooler);
    // Deletes the port's key and has the spooler read its ports again (status "Delete port");
    // CPortMonitor::DeletePortKey's answer (CPortMonitor::DeleteResult).
    int RemovePort(IPrinterListView& view, CSpooler& spooler, const IPv4Address& address);
    // After the tool left no printer on address: removes the port when the Install click made
    // it and no printer uses it, else keeps it; traces which.
    PortFate SettlePort(IPrinterListView& view, CSpooler& spooler, const IPv4Address& address,
                        DWORD& unread);
    // True when the spooler shows the driver gone (or it was not there); unknown when its
    // driver list could not be read (nothing was removed then).
    CSpooler::Answer<bool> UnInstallLabelWindowsDriver(IPrinterListView& view, CSpooler& spooler,
                                                       const XStringW& driverName);
    // The printer the closing search shows on address (a row still installed).
    static XStringW StillInstalledAs(CSpooler& spooler, IPrinterListView& view,
                                     const IPv4Address& address);
    // How the closing search's records show address.
    static Shown ShownAs(IPrinterListView& view, const IPv4Address& address);
    // The job's row of address, null when there is none.
    JobRow* FindJobRow(const IPv4Address& address);
    // The status of a job: done when nothing is in failed or unread; else "<failed>: ..."
    // and the rows left unchecked with the list's error.
    static XStringW JobStatus(const wchar_t* done, const wchar_t* failed, const wchar_t* unchecked,
                              const std::vector<XStringW>& failures,
                              const std::vector<XStringW>& unread, DWORD error);

    Options m_options;
    std::vector<AddedPort> m_addedPorts;
    std::vector<JobRow> m_jobRows;
    std::vector<XStringW> m_failedDrivers;
    DWORD m_searchUnread = 0;   // the last search's list error; the searching thread's
    DWORD m_searchFailure = 0;  // the last search's interface list error; the same thread's
    bool m_searchCut = false;   // the last search left replies unread; the same thread's
};
