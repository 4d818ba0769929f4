// CNetPrinterJobs: the program's printer work: the network search with the model query,
// the Standard TCP/IP ports, and the install and uninstall jobs through the installation
// tool. Threads as CPrinterJobs.h says; m_jobAddresses is written by a job on its own
// thread and read by the same thread after the job's closing search.
#pragma once

#include "CPrinterJobs.h"
#include "CSpooler.h"
#include "XStringW.h"
#include "XStringWList.h"

#include <functional>
#include <vector>

class CNetPrinterJobs : public CPrinterJobs {
public:
    struct Options {
        // TCP port of the model query (9100; tests use their own).
        int queryPort = 9100;
        // The addresses to query; empty: the device library's network search.
        std::function<XStringWList()> findAddresses;
    };
    CNetPrinterJobs();
    explicit CNetPrinterJobs(const Options& options);

    void FindPrinters(CTrellmontDlg& dlg) override;
    void AddPorts(CTrellmontDlg& dlg) override;
    void InstallPrinters(CTrellmontDlg& dlg) override;
    void InstallSearched(CTrellmontDlg& dlg) override;
    void UninstallPrinters(CTrellmontDlg& dlg) override;
    void UninstallSearched(CTrellmontDlg& dlg) override;

    // The driver of a printer connection "\\server\share": the share, cut at its last
    // " #" when it holds "#" ("QZ RV100 #12" gives "QZ RV100"); empty without a share.
    static XStringW GetUninstallDriverName(const XStringW& connectionName);
    // A free printer name for model: model, then model " #2" ... " #1023".
    static XStringW FreePrinterName(CSpooler& spooler, const XStringW& model, bool* traced);

private:
    struct Record {
        XStringW first;
        XStringW address;
        XStringW mark;
    };
    static Record SplitRecord(const XStringW& record);
    // The records of the selected rows, in selection order.
    static std::vector<Record> SelectedRecords(CTrellmontDlg& dlg);
    void DeleteNetPort(CTrellmontDlg& dlg, CSpooler& spooler);
    bool UnInstallLabelWindowsDriver(CTrellmontDlg& dlg, const XStringW& driverName);
    // Addresses of the job's rows that read mark (reading) or do not (!reading) after the
    // closing search.
    std::vector<XStringW> JobRows(CTrellmontDlg& dlg, const wchar_t* mark, bool reading);

    Options m_options;
    std::vector<XStringW> m_jobAddresses;
};
