// The program's printer work; see CNetPrinterJobs.h. Every value that reaches a command
// line is checked first (CCommandCheck): models are the supported names themselves,
// addresses dotted IPv4 texts, and names free of the command processor's characters.
#include <winsock2.h>

#include "CNetPrinterJobs.h"

#include <winspool.h>

#include "CCommandCheck.h"
#include "CModelQueries.h"
#include "CPortMonitor.h"
#include "CPrinterQuery.h"
#include "CQVMTokenizer.h"
#include "CQVMUdpScanner.h"
#include "PrinterRecord.h"
#include "XTrace.h"

namespace {

const wchar_t kNotInstalled[] = L"Not Installed";
// The driver column of a model whose driver no printer uses any more: Uninstall is offered
// beside Install.
const wchar_t kDriverOnly[] = L"%@ (driver only)";
const wchar_t kCmdProgram[] = L"cmd.exe";
const int kMaxPrinterNumber = 1023;

const wchar_t kStatusInstalling[] = L"Installing %@:%@... Driver";
const wchar_t kStatusInstallDone[] = L"Installation was successful";
const wchar_t kStatusInstallFailed[] = L"Installation failed: %@";
const wchar_t kStatusUninstalling[] = L"Uninstall printer %@:%@...";
const wchar_t kStatusUninstallDone[] = L"Uninstallation was successful";
const wchar_t kStatusUninstallFailed[] = L"Uninstallation failed: %@";
const wchar_t kStatusDeletePort[] = L"Delete port : %@";
const wchar_t kStatusUninstallingDriver[] = L"Uninstalling Driver...";
const wchar_t kStatusDriverDone[] = L"Uninstallation driver was successful";
const wchar_t kCounterFormat[] = L"%d/%d";
const wchar_t kCounterOne[] = L"1/1";
const wchar_t kInstallCommand[] = L"Install command";
const wchar_t kRemovePrinterCommand[] = L"Uninstall printer command";
const wchar_t kRemoveDriverCommand[] = L"Uninstall driver command";

XStringA Fn(const char* method) {
    return XTrace::FunctionName("CTrellmontDlg", method);
}

CSpooler MakeSpooler(IPrinterListView& view) {
    return CSpooler([&view](const wchar_t* text) { view.SetStatus(text); });
}

void SetCounter(IPrinterListView& view, int k, int total) {
    XStringW text;
    text.Format(kCounterFormat, k, total);
    view.SetCounter(text.GetBuffer());
}

XStringW Join(const std::vector<XStringW>& parts) {
    XStringW text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += L", ";
        text += parts[i];
    }
    return text;
}

// Runs one command of the installation tool through the command processor. A run that
// started but did not succeed leaves its failure in the trace: "WAIT_TIMEOUT" and the wait,
// or the tool's exit code (which the command processor hands on).
CSpooler::RunResult RunTool(const XStringA& fn, const wchar_t* what, const XStringW& command,
                            DWORD waitMs, const std::function<void()>& started) {
    const CSpooler::RunResult run = CSpooler::RunHidden(kCmdProgram, command, waitMs, started);
    if (!run.started)
        return run;
    if (run.timedOut) {
        XTrace::Info(fn, __LINE__, L"WAIT_TIMEOUT");
        XTrace::Info(fn, __LINE__, L"%s failed : no end within %u ms", what, waitMs);
    } else if (run.exitCode != 0) {
        XTrace::Info(fn, __LINE__, L"%s failed : exit code %u", what, run.exitCode);
    }
    return run;
}

}  // namespace

CNetPrinterJobs::CNetPrinterJobs() {}

CNetPrinterJobs::CNetPrinterJobs(const Options& options) : m_options(options) {}

void CNetPrinterJobs::FindPrinters(IPrinterListView& view) {
    const XStringA fn = Fn("SearchPrinter");
    XTrace::Info(fn, __LINE__, L"Searching printers");
    CSpooler spooler = MakeSpooler(view);
    // Values from the scanner's reply on: the text that names the port, the row and the
    // commands is the address's own.
    const std::vector<IPv4Address> found =
        m_options.findAddresses ? m_options.findAddresses() : GetNetDeviceList();
    std::vector<XStringW> addresses;
    for (const IPv4Address& address : found)
        if (address.IsValid())
            addresses.push_back(address.Text());
    // All queries at once; rows, records and trace lines then follow in discovery order.
    CModelQueries queries(view.SupportedModels(), m_options.queryPort);
    const std::vector<CPrinterQuery::ModelReply> replies =
        queries.Run(addresses, [&view](int done, int total) {
            SetCounter(view, done, total);
            view.SetProgress(done, total);
        });
    for (size_t i = 0; i < addresses.size(); ++i) {
        const XStringW& address = addresses[i];
        const XStringW shownAddress = XTrace::OutsideText(address);
        XTrace::Info(fn, __LINE__, L"SearchedPrinterList : %@", &shownAddress);
        CPrinterQuery::TraceReply(replies[i]);
        const XStringW& model = replies[i].model;
        XTrace::Info(fn, __LINE__, L"ModelName : %@", &model);
        if (!model.HasText())
            continue;
        XTrace::Info(fn, __LINE__, L"DriverName : %@", &model);
        XStringW driverColumn;
        PrinterRecord record;
        int n = spooler.IsDriverInstalled(model, address);
        if (n == -1) {
            XStringW connection = spooler.IsSharedPrinter(model, address);
            if (!connection.HasText()) {
                driverColumn = kNotInstalled;
                record.name = model;
                // A driver left behind with no printer of it: the row offers its removal.
                record.driverLeft = spooler.FindDriver(model) == CSpooler::Listed::Yes &&
                                    spooler.GetPortsOfDriver(model)->GetCount() == 0;
            } else {
                driverColumn = connection;
                record.name = connection;
            }
        } else {
            driverColumn = model;
            if (n > 0)
                driverColumn.AppendFormat(L" #%d", n);
            record.name = model;
        }
        record.address = address;
        record.mark = (driverColumn == kNotInstalled) ? PrinterRecord::Mark::NotInstalled
                                                      : PrinterRecord::Mark::Installed;
        if (record.driverLeft)
            driverColumn.Format(kDriverOnly, &model);
        view.AddPrinter(model, driverColumn, record);
    }
    for (const PrinterRecord& r : view.Records()) {
        const XStringW record = XTrace::OutsideText(r.Format());
        XTrace::Info(fn, __LINE__, L"PrinterList : %@", &record);
    }
    XTrace::Info(fn, __LINE__, L"Search end : %d of %d addresses listed",
                 static_cast<int>(view.Records().size()), static_cast<int>(addresses.size()));
}

void CNetPrinterJobs::AddPorts(IPrinterListView& view) {
    m_addedPorts.clear();
    for (const PrinterRecord& r : view.SelectedRecords()) {
        if (!r.IsNotInstalled())
            continue;
        AddedPort port;
        port.address = r.address;
        port.existed = CPortMonitor::PortKeyExists(r.address);
        CPortMonitor::AddNetPort(r.address);
        port.created = !port.existed && CPortMonitor::PortKeyExists(r.address);
        m_addedPorts.push_back(port);
    }
}

XStringW CNetPrinterJobs::FreePrinterName(CSpooler& spooler, const XStringW& model, bool* traced) {
    *traced = true;
    if (!spooler.IsDriverInstalled(model))
        return model;
    for (int n = 2; n <= kMaxPrinterNumber; ++n) {
        XStringW name = model;
        name.AppendFormat(L" #%d", n);
        if (!spooler.IsDriverInstalled(name))
            return name;
    }
    *traced = false;
    return model;
}

void CNetPrinterJobs::InstallPrinters(IPrinterListView& view) {
    const XStringA fn = Fn("InstallLabelWindowsDriver");
    CSpooler spooler = MakeSpooler(view);
    view.DisableButtons();
    std::vector<PrinterRecord> records = view.SelectedRecords();
    int total = 0;
    for (const PrinterRecord& r : records)
        if (r.IsNotInstalled())
            ++total;
    SetCounter(view, 0, total);
    m_jobRows.clear();
    int k = 0;
    for (const PrinterRecord& r : records) {
        if (r.IsInstalled())
            continue;
        JobRow row;
        row.address = r.address;
        bool traced = false;
        XStringW name = FreePrinterName(spooler, r.name, &traced);
        if (traced) {
            const XStringW shown = XTrace::OutsideText(name);
            XTrace::Info(fn, __LINE__, L"driverName : %@", &shown);
        }
        XStringW command;
        if (!CCommandCheck::BuildInstallCommand(name, r.name, r.address, command)) {
            const XStringW shownName = XTrace::OutsideText(name);
            const XStringW shownAddress = XTrace::OutsideText(r.address);
            XTrace::Error(fn, __LINE__, L"Install command refused : %@ %@", &shownName,
                          &shownAddress);
        } else {
            const XStringW shown = XTrace::OutsideText(command);
            XTrace::Info(fn, __LINE__, L"Install command : %@", &shown);
            const CSpooler::RunResult run =
                RunTool(fn, kInstallCommand, command, m_options.toolWaitMs, [&]() {
                    ++k;
                    XStringW status;
                    status.Format(kStatusInstalling, &r.name, &r.address);
                    view.SetStatus(status.GetBuffer());
                    SetCounter(view, k, total);
                });
            if (!run.started)
                XTrace::Info(fn, __LINE__, L"CreateProcess Failed!");
        }
        // Whatever the tool answered, the spooler says whether the printer is there.
        if (spooler.IsDriverInstalled(r.name, r.address) < 0)
            row.port = SettlePort(view, spooler, r.address);
        XTrace::Info(fn, __LINE__, L"installion end");
        m_jobRows.push_back(row);
    }
}

CNetPrinterJobs::PortFate CNetPrinterJobs::SettlePort(IPrinterListView& view, CSpooler& spooler,
                                                      const XStringW& address) {
    const XStringA fn = Fn("InstallLabelWindowsDriver");
    const XStringW shown = XTrace::OutsideText(address);
    const AddedPort* added = nullptr;
    for (const AddedPort& p : m_addedPorts)
        if (p.address == address)
            added = &p;
    if (!added)
        return PortFate::Untouched;  // not of this job's click: not ours to judge
    // What is so now: another job may have removed the port meanwhile.
    const bool there = CPortMonitor::PortKeyExists(address);
    if (added->existed) {
        if (!there) {
            XTrace::Info(fn, __LINE__,
                         L"Port %@ gone: it was there before the installation and is no more",
                         &shown);
            return PortFate::Gone;
        }
        XTrace::Info(fn, __LINE__, L"Port %@ kept: it was there before the installation", &shown);
        return PortFate::KeptExisting;
    }
    if (!added->created) {
        XTrace::Info(fn, __LINE__, L"Port %@ was not added", &shown);
        return PortFate::NotAdded;
    }
    if (!there) {
        XTrace::Info(fn, __LINE__, L"Port %@ gone: it was removed before the job settled it",
                     &shown);
        return PortFate::Gone;
    }
    const int users = spooler.CountPrintersOnPort(address);
    if (users > 0) {
        XTrace::Info(fn, __LINE__, L"Port %@ kept: printers use it (%d)", &shown, users);
        return PortFate::KeptInUse;
    }
    const int deleted = RemovePort(view, spooler, address);
    if (deleted > 0) {
        XTrace::Info(fn, __LINE__, L"Port %@ removed: no printer uses it", &shown);
        return PortFate::Removed;
    }
    XTrace::Info(fn, __LINE__, L"Port %@ not removed: %s", &shown,
                 deleted < 0 ? L"Registry open error" : L"Registry delete failed");
    return PortFate::NotRemoved;
}

void CNetPrinterJobs::InstallSearched(IPrinterListView& view) {
    std::vector<XStringW> missing;
    for (const JobRow& row : JobRows(view, false)) {
        XStringW text = row.address;
        switch (row.port) {
        case PortFate::Removed:
            text += L" (port removed)";
            break;
        case PortFate::KeptExisting:
        case PortFate::KeptInUse:
            text += L" (port kept)";
            break;
        case PortFate::NotRemoved:
            text += L" (port not removed)";
            break;
        case PortFate::Gone:
            text += L" (port gone)";
            break;
        case PortFate::NotAdded:
            text += L" (no port)";
            break;
        case PortFate::Untouched:
            break;
        }
        missing.push_back(text);
    }
    XStringW status;
    if (missing.empty())
        status = kStatusInstallDone;
    else {
        XStringW list = Join(missing);
        status.Format(kStatusInstallFailed, &list);
    }
    view.SetStatus(status.GetBuffer());
}

std::vector<CNetPrinterJobs::JobRow> CNetPrinterJobs::JobRows(IPrinterListView& view,
                                                              bool installed) {
    std::vector<JobRow> rows;
    const std::vector<PrinterRecord> records = view.Records();
    for (const JobRow& row : m_jobRows) {
        bool found = false;
        for (const PrinterRecord& r : records)
            if (r.address == row.address && r.IsInstalled())
                found = true;
        if (found == installed)
            rows.push_back(row);
    }
    return rows;
}

void CNetPrinterJobs::UninstallPrinters(IPrinterListView& view) {
    const XStringA fn = Fn("UnInstallLabelWindowsPrinter");
    CSpooler spooler = MakeSpooler(view);
    XTrace::Info(fn, __LINE__, L"Uninstallation printer was started");
    view.DisableButtons();
    std::vector<PrinterRecord> records = view.SelectedRecords();
    int total = 0;
    for (const PrinterRecord& r : records)
        if (r.HasSomethingToRemove())
            ++total;
    SetCounter(view, 0, total);
    m_jobRows.clear();
    m_failedDrivers.clear();
    int k = 0;
    for (const PrinterRecord& r : records) {
        if (!r.HasSomethingToRemove())
            continue;
        JobRow row;
        row.address = r.address;
        XStringW driverName = r.name;
        const int count = spooler.GetPortsOfDriver(r.name)->GetCount();
        XTrace::Info(fn, __LINE__, L"dwPortNum : %d", count);
        XStringW printerName = r.name;
        if (r.name.Find(L"#") < 0) {
            int n = spooler.IsDriverInstalled(r.name, r.address);
            if (n > 0)
                printerName.AppendFormat(L" #%d", n);
        }
        const XStringW shownName = XTrace::OutsideText(printerName);
        XTrace::Info(fn, __LINE__, L"printerName : %@", &shownName);
        row.printer = printerName;
        m_jobRows.push_back(row);
        // A row of a driver that no printer uses any more goes straight to the driver.
        const bool printerThere = spooler.HasPrinter(printerName);
        XStringW command;
        if (!printerThere) {
            XTrace::Info(fn, __LINE__, L"Printer %@ is not there : no printer to remove",
                         &shownName);
        } else if (!CCommandCheck::BuildRemovePrinterCommand(printerName, command)) {
            const XStringW shown = XTrace::OutsideText(r.address);
            XTrace::Error(fn, __LINE__, L"Uninstall printer command refused : %@", &shown);
            continue;
        }
        if (printerThere) {
            const XStringW shownCommand = XTrace::OutsideText(command);
            XTrace::Info(fn, __LINE__, L"Uninstall printer command : %@", &shownCommand);
            const CSpooler::RunResult run =
                RunTool(fn, kRemovePrinterCommand, command, m_options.toolWaitMs, [&]() {
                    ++k;
                    XStringW status;
                    status.Format(kStatusUninstalling, &printerName, &r.address);
                    view.SetStatus(status.GetBuffer());
                    SetCounter(view, k, total);
                });
            if (!run.started) {
                XTrace::Info(fn, __LINE__, L"CreateProcess Failed!");
                continue;
            }
            // A port stays while a printer uses it, so this is safe after a failed removal too.
            DeleteNetPort(view, spooler);
            // Whatever the tool answered, the spooler says whether the printer is gone.
            if (spooler.HasPrinter(printerName))
                XTrace::Info(fn, __LINE__, L"Printer %@ is still there after its removal",
                             &shownName);
            else
                XTrace::Info(fn, __LINE__, L"Uninstallation printer was successful");
        } else {
            ++k;
            SetCounter(view, k, total);
            if (CPortMonitor::PortKeyExists(r.address))
                DeleteNetPort(view, spooler);
        }
        if (count - 1 <= 0) {
            if (printerName.Find(L"\\") >= 0)
                driverName = GetUninstallDriverName(printerName);
            if (!UnInstallLabelWindowsDriver(view, spooler, driverName) && driverName.HasText())
                m_failedDrivers.push_back(driverName);
        }
    }
}

void CNetPrinterJobs::UninstallSearched(IPrinterListView& view) {
    // What is left is what the spooler shows: a row whose printer is gone is not named for
    // its driver's sake (the driver is named on its own).
    CSpooler spooler = MakeSpooler(view);
    std::vector<XStringW> left;
    for (const JobRow& row : m_jobRows)
        if (spooler.HasPrinter(row.printer))
            left.push_back(row.address);
    for (const XStringW& driver : m_failedDrivers)
        left.push_back(XStringW(L"driver ") + driver);
    XStringW status;
    if (left.empty())
        status = kStatusUninstallDone;
    else {
        XStringW list = Join(left);
        status.Format(kStatusUninstallFailed, &list);
    }
    view.SetStatus(status.GetBuffer());
}

void CNetPrinterJobs::DeleteNetPort(IPrinterListView& view, CSpooler& spooler) {
    const XStringA fn = Fn("DeleteNetPort");
    XTrace::Info(fn, __LINE__, L"DeleteNetPort Start");
    for (const PrinterRecord& r : view.SelectedRecords()) {
        if (!r.HasSomethingToRemove())
            continue;
        if (spooler.CountPrintersOnPort(r.address) >= 1) {
            const XStringW shown = XTrace::OutsideText(r.address);
            XTrace::Info(fn, __LINE__, L"%@ address is used", &shown);
            continue;
        }
        int deleted = RemovePort(view, spooler, r.address);
        if (deleted < 0) {
            XTrace::Info(fn, __LINE__, L"Registry open error");
            continue;
        }
        XTrace::Info(fn, __LINE__,
                     deleted > 0 ? L"Registry delete success" : L"Registry delete failed");
    }
    XTrace::Info(fn, __LINE__, L"DeleteNetPort End");
}

int CNetPrinterJobs::RemovePort(IPrinterListView& view, CSpooler& spooler,
                                const XStringW& address) {
    const int deleted = CPortMonitor::DeletePortKey(address);
    if (deleted < 0)
        return deleted;
    XStringW status;
    status.Format(kStatusDeletePort, &address);
    view.SetStatus(status.GetBuffer());
    spooler.DoStopSpooler();
    spooler.DoStartSpooler();
    // The spooler reads its ports again.
    DWORD needed = 0;
    DWORD returned = 0;
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned);
    if (needed > 0) {
        std::vector<BYTE> buffer(needed);
        EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &returned);
    }
    return deleted;
}

bool CNetPrinterJobs::UnInstallLabelWindowsDriver(IPrinterListView& view, CSpooler& spooler,
                                                  const XStringW& driverName) {
    const XStringA fn = Fn("UnInstallLabelWindowsDriver");
    const XStringW shownDriver = XTrace::OutsideText(driverName);
    XTrace::Info(fn, __LINE__, L"%@ Uninstall driver start", &shownDriver);
    view.SetCounter(kCounterOne);
    if (spooler.FindDriver(driverName) == CSpooler::Listed::No) {
        XTrace::Info(fn, __LINE__, L"Driver %@ is not there : no driver to remove", &shownDriver);
        return true;
    }
    XStringW command;
    if (!CCommandCheck::BuildRemoveDriverCommand(driverName, command)) {
        XTrace::Error(fn, __LINE__, L"Uninstall driver command refused");
        return false;
    }
    const XStringW shownCommand = XTrace::OutsideText(command);
    XTrace::Info(fn, __LINE__, L"Uninstall driver command : %@", &shownCommand);
    const CSpooler::RunResult run =
        RunTool(fn, kRemoveDriverCommand, command, m_options.toolWaitMs, [&]() {
            XTrace::Info(fn, __LINE__, L"bResult : %d", 1);
            XTrace::Info(fn, __LINE__, L"CreateProcess");
            view.SetStatus(kStatusUninstallingDriver);
        });
    if (!run.started) {
        XTrace::Info(fn, __LINE__, L"bResult : %d", 0);
        XTrace::Info(fn, __LINE__, L"CreateProcess Failed!");
        return false;
    }
    // Whatever the tool answered, the spooler says whether the driver is gone.
    if (spooler.HasDriver(driverName)) {
        XTrace::Info(fn, __LINE__, L"Driver %@ is still there after its removal", &shownDriver);
        return false;
    }
    view.SetStatus(kStatusDriverDone);
    XTrace::Info(fn, __LINE__, L"%@ Uninstall Driver success", &shownDriver);
    return true;
}

XStringW CNetPrinterJobs::GetUninstallDriverName(const XStringW& connectionName) {
    CQVMTokenizer parts(connectionName, L"\\");
    XStringW server = parts.NextToken();
    XStringW share = parts.NextToken();
    if (share.Find(L"#") >= 0) {
        // Cut at the last " #": "QZ RV100 #12" keeps its model whole.
        int cut = -1;
        for (int at = share.Find(L" #"); at >= 0; at = share.Find(L" #", at + 1))
            cut = at;
        if (cut < 0)
            for (int at = share.Find(L"#"); at >= 0; at = share.Find(L"#", at + 1))
                cut = at;
        share = share.Left(cut);
    }
    const XStringW shownServer = XTrace::OutsideText(server);
    const XStringW shownShare = XTrace::OutsideText(share);
    XTrace::Info(Fn("GetUninstallDriverName"), __LINE__, L"Server : %@, driverName : %@",
                 &shownServer, &shownShare);
    return share;
}
