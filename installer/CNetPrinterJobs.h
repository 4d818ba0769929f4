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

    void FindPrinters(IPrinterListView& view) override;
    void AddPorts(IPrinterListView& view) override;
    void InstallPrinters(IPrinterListView& view) override;
    void InstallSearched(IPrinterListView& view) override;
    void UninstallPrinters(IPrinterListView& view) override;
    void UninstallSearched(IPrinterListView& view) override;

    // The driver of a printer connection "\\server\share": the share, cut at its last
    // " #" when it holds "#" ("QZ RV100 #12" gives "QZ RV100"); empty without a share.
    static XStringW GetUninstallDriverName(const XStringW& connectionName);
    // A free printer name for model: model, then model " #2" ... " #1023".
    static XStringW FreePrinterName(CSpooler& spooler, const XStringW& model, bool* traced);

private:
    void DeleteNetPort(IPrinterListView& view, CSpooler& spooler);
    bool UnInstallLabelWindowsDriver(IPrinterListView& view, const XStringW& driverName);
    // Addresses of the job's rows whose record reads installed (installed) or does not
    // (!installed) after the closing search.
    std::vector<XStringW> JobRows(IPrinterListView& view, bool installed);

    Options m_options;
    std::vector<XStringW> m_jobAddresses;
};
