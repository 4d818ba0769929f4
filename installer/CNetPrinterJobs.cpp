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

XStringW JoinAddresses(const std::vector<XStringW>& addresses) {
    XStringW text;
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (i > 0)
            text += L", ";
        text += addresses[i];
    }
    return text;
}

}  // namespace

CNetPrinterJobs::CNetPrinterJobs() {}

CNetPrinterJobs::CNetPrinterJobs(const Options& options) : m_options(options) {}

void CNetPrinterJobs::FindPrinters(IPrinterListView& view) {
    const XStringA fn = Fn("SearchPrinter");
    XTrace::Info(fn, __LINE__, L"Searching printers");
    CSpooler spooler = MakeSpooler(view);
    XStringWList found = m_options.findAddresses ? m_options.findAddresses() : GetNetDeviceList();
    std::vector<XStringW> addresses;
    for (int i = 0; i < found.GetCount(); ++i)
        addresses.push_back(found.GetAt(i));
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
    for (const PrinterRecord& r : view.SelectedRecords()) {
        if (!r.IsNotInstalled())
            continue;
        CPortMonitor::AddNetPort(r.address);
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
    m_jobAddresses.clear();
    int k = 0;
    for (const PrinterRecord& r : records) {
        if (r.IsInstalled())
            continue;
        m_jobAddresses.push_back(r.address);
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
            CSpooler::RunHidden(kCmdProgram, command, CSpooler::kToolWaitMs, nullptr, [&]() {
                ++k;
                XStringW status;
                status.Format(kStatusInstalling, &r.name, &r.address);
                view.SetStatus(status.GetBuffer());
                SetCounter(view, k, total);
            });
        }
        XTrace::Info(fn, __LINE__, L"installion end");
    }
}

void CNetPrinterJobs::InstallSearched(IPrinterListView& view) {
    std::vector<XStringW> missing = JobRows(view, false);
    XStringW status;
    if (missing.empty())
        status = kStatusInstallDone;
    else {
        XStringW list = JoinAddresses(missing);
        status.Format(kStatusInstallFailed, &list);
    }
    view.SetStatus(status.GetBuffer());
}

std::vector<XStringW> CNetPrinterJobs::JobRows(IPrinterListView& view, bool installed) {
    std::vector<XStringW> rows;
    const std::vector<PrinterRecord> records = view.Records();
    for (const XStringW& address : m_jobAddresses) {
        bool found = false;
        for (const PrinterRecord& r : records)
            if (r.address == address && r.IsInstalled())
                found = true;
        if (found == installed)
            rows.push_back(address);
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
        if (r.IsInstalled())
            ++total;
    SetCounter(view, 0, total);
    m_jobAddresses.clear();
    int k = 0;
    for (const PrinterRecord& r : records) {
        if (r.IsNotInstalled())
            continue;
        m_jobAddresses.push_back(r.address);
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
        XStringW command;
        if (!CCommandCheck::BuildRemovePrinterCommand(printerName, command)) {
            const XStringW shown = XTrace::OutsideText(r.address);
            XTrace::Error(fn, __LINE__, L"Uninstall printer command refused : %@", &shown);
            continue;
        }
        const XStringW shownCommand = XTrace::OutsideText(command);
        XTrace::Info(fn, __LINE__, L"Uninstall printer command : %@", &shownCommand);
        bool timedOut = false;
        bool started =
            CSpooler::RunHidden(kCmdProgram, command, CSpooler::kToolWaitMs, &timedOut, [&]() {
                ++k;
                XStringW status;
                status.Format(kStatusUninstalling, &printerName, &r.address);
                view.SetStatus(status.GetBuffer());
                SetCounter(view, k, total);
            });
        if (!started) {
            XTrace::Info(fn, __LINE__, L"CreateProcess Failed!");
            continue;
        }
        if (timedOut)
            XTrace::Info(fn, __LINE__, L"WAIT_TIMEOUT");
        DeleteNetPort(view, spooler);
        XTrace::Info(fn, __LINE__, L"Uninstallation printer was successful");
        if (count - 1 <= 0) {
            if (printerName.Find(L"\\") >= 0)
                driverName = GetUninstallDriverName(printerName);
            UnInstallLabelWindowsDriver(view, driverName);
        }
    }
}

void CNetPrinterJobs::UninstallSearched(IPrinterListView& view) {
    std::vector<XStringW> left = JobRows(view, true);
    XStringW status;
    if (left.empty())
        status = kStatusUninstallDone;
    else {
        XStringW list = JoinAddresses(left);
        status.Format(kStatusUninstallFailed, &list);
    }
    view.SetStatus(status.GetBuffer());
}

void CNetPrinterJobs::DeleteNetPort(IPrinterListView& view, CSpooler& spooler) {
    const XStringA fn = Fn("DeleteNetPort");
    XTrace::Info(fn, __LINE__, L"DeleteNetPort Start");
    for (const PrinterRecord& r : view.SelectedRecords()) {
        if (r.IsNotInstalled())
            continue;
        if (spooler.CountPrintersOnPort(r.address) >= 1) {
            const XStringW shown = XTrace::OutsideText(r.address);
            XTrace::Info(fn, __LINE__, L"%@ address is used", &shown);
            continue;
        }
        int deleted = CPortMonitor::DeletePortKey(r.address);
        if (deleted < 0) {
            XTrace::Info(fn, __LINE__, L"Registry open error");
            continue;
        }
        XStringW status;
        status.Format(kStatusDeletePort, &r.address);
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
        XTrace::Info(fn, __LINE__,
                     deleted > 0 ? L"Registry delete success" : L"Registry delete failed");
    }
    XTrace::Info(fn, __LINE__, L"DeleteNetPort End");
}

bool CNetPrinterJobs::UnInstallLabelWindowsDriver(IPrinterListView& view,
                                                  const XStringW& driverName) {
    const XStringA fn = Fn("UnInstallLabelWindowsDriver");
    const XStringW shownDriver = XTrace::OutsideText(driverName);
    XTrace::Info(fn, __LINE__, L"%@ Uninstall driver start", &shownDriver);
    view.SetCounter(kCounterOne);
    XStringW command;
    if (!CCommandCheck::BuildRemoveDriverCommand(driverName, command)) {
        XTrace::Error(fn, __LINE__, L"Uninstall driver command refused");
        return false;
    }
    const XStringW shownCommand = XTrace::OutsideText(command);
    XTrace::Info(fn, __LINE__, L"Uninstall driver command : %@", &shownCommand);
    bool timedOut = false;
    bool result =
        CSpooler::RunHidden(kCmdProgram, command, CSpooler::kToolWaitMs, &timedOut, [&]() {
            XTrace::Info(fn, __LINE__, L"bResult : %d", 1);
            XTrace::Info(fn, __LINE__, L"CreateProcess");
            view.SetStatus(kStatusUninstallingDriver);
        });
    if (!result) {
        XTrace::Info(fn, __LINE__, L"bResult : %d", 0);
        XTrace::Info(fn, __LINE__, L"CreateProcess Failed!");
        return false;
    }
    if (timedOut)
        XTrace::Info(fn, __LINE__, L"WAIT_TIMEOUT");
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
