// The program's printer work; see CNetPrinterJobs.h. Every value that reaches a command
// line is checked first (CCommandCheck): models are the supported names themselves,
// addresses dotted IPv4 texts, and names free of the command processor's characters.
#include <winsock2.h>

#include "CNetPrinterJobs.h"

#include <winspool.h>

#include "CCommandCheck.h"
#include "CPortMonitor.h"
#include "CPrinterQuery.h"
#include "CQVMTokenizer.h"
#include "CQVMUdpScanner.h"
#include "CTrellmontDlg.h"
#include "XTrace.h"

namespace {

const wchar_t kNotInstalled[] = L"Not Installed";
const wchar_t kMarkInstalled[] = L"Y";
const wchar_t kMarkNotInstalled[] = L"N";
const wchar_t kRecordSeparator[] = L":";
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

CSpooler MakeSpooler(CTrellmontDlg& dlg) {
    return CSpooler([&dlg](const wchar_t* text) { dlg.SetStatus(text); });
}

void SetCounter(CTrellmontDlg& dlg, int k, int total) {
    XStringW text;
    text.Format(kCounterFormat, k, total);
    dlg.SetCounter(text.GetBuffer());
}

void DisableButtons(CTrellmontDlg& dlg) {
    dlg.m_btnInstall.EnableWindow(FALSE);
    dlg.m_btnUninstall.EnableWindow(FALSE);
    dlg.m_btnClose.EnableWindow(FALSE);
    dlg.m_btnSearch.EnableWindow(FALSE);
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

CNetPrinterJobs::Record CNetPrinterJobs::SplitRecord(const XStringW& record) {
    CQVMTokenizer tokens(record, kRecordSeparator);
    Record r;
    r.first = tokens.NextToken();
    r.address = tokens.NextToken();
    r.mark = tokens.NextToken();
    return r;
}

std::vector<CNetPrinterJobs::Record> CNetPrinterJobs::SelectedRecords(CTrellmontDlg& dlg) {
    std::vector<Record> records;
    UINT selected = dlg.m_ListCtrlSearchedPrinter.GetSelectedCount();
    int item = -1;
    for (UINT i = 0; i < selected; ++i) {
        item = dlg.m_ListCtrlSearchedPrinter.GetNextItem(item, LVNI_SELECTED);
        if (item < 0)
            break;
        if (item >= dlg.m_PrinterList.GetCount())
            continue;
        try {
            records.push_back(SplitRecord(dlg.m_PrinterList.GetAt(item)));
        } catch (CInvalidArgException* e) {
            e->Delete();
        }
    }
    return records;
}

void CNetPrinterJobs::FindPrinters(CTrellmontDlg& dlg) {
    const XStringA fn = Fn("SearchPrinter");
    CSpooler spooler = MakeSpooler(dlg);
    XStringWList addresses =
        m_options.findAddresses ? m_options.findAddresses() : GetNetDeviceList();
    int row = -1;
    const int count = addresses.GetCount();
    for (int i = 0; i < count; ++i) {
        XStringW address = addresses.GetAt(i);
        XTrace::Info(fn, __LINE__, L"SearchedPrinterList : %@", &address);
        XStringW model =
            CPrinterQuery::GetModelName(dlg.m_SupportedModels, address, m_options.queryPort);
        XTrace::Info(fn, __LINE__, L"ModelName : %@", &model);
        if (!model.HasText())
            continue;
        XTrace::Info(fn, __LINE__, L"DriverName : %@", &model);
        ++row;
        XStringW number;
        number.Format(L"%d", row + 1);

        XStringW driverColumn;
        XStringW record;
        int n = spooler.IsDriverInstalled(model, address);
        if (n == -1) {
            XStringW connection = spooler.IsSharedPrinter(model, address);
            if (!connection.HasText()) {
                driverColumn = kNotInstalled;
                record = model;
            } else {
                driverColumn = connection;
                record = connection;
            }
        } else {
            driverColumn = model;
            if (n > 0)
                driverColumn.AppendFormat(L" #%d", n);
            record = model;
        }
        record += kRecordSeparator;
        dlg.m_ListCtrlSearchedPrinter.InsertItem(row, number.GetBuffer());
        dlg.m_ListCtrlSearchedPrinter.SetItemText(row, 1, model.GetBuffer());
        dlg.m_ListCtrlSearchedPrinter.SetItemText(row, 2, driverColumn.GetBuffer());
        dlg.m_ListCtrlSearchedPrinter.SetItemText(row, 3, address.GetBuffer());
        record += address;
        record += kRecordSeparator;
        record += (driverColumn == kNotInstalled) ? kMarkNotInstalled : kMarkInstalled;
        dlg.m_PrinterList.Add(record);
    }
    const int records = dlg.m_PrinterList.GetCount();
    for (int i = 0; i < records; ++i) {
        XStringW record = dlg.m_PrinterList.GetAt(i);
        XTrace::Info(fn, __LINE__, L"PrinterList : %@", &record);
    }
}

void CNetPrinterJobs::AddPorts(CTrellmontDlg& dlg) {
    for (const Record& r : SelectedRecords(dlg)) {
        if (r.mark != kMarkNotInstalled)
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

void CNetPrinterJobs::InstallPrinters(CTrellmontDlg& dlg) {
    const XStringA fn = Fn("InstallLabelWindowsDriver");
    CSpooler spooler = MakeSpooler(dlg);
    DisableButtons(dlg);
    std::vector<Record> records = SelectedRecords(dlg);
    int total = 0;
    for (const Record& r : records)
        if (r.mark == kMarkNotInstalled)
            ++total;
    SetCounter(dlg, 0, total);
    m_jobAddresses.clear();
    int k = 0;
    for (const Record& r : records) {
        if (r.mark == kMarkInstalled)
            continue;
        m_jobAddresses.push_back(r.address);
        bool traced = false;
        XStringW name = FreePrinterName(spooler, r.first, &traced);
        if (traced)
            XTrace::Info(fn, __LINE__, L"driverName : %@", &name);
        XStringW command;
        if (!CCommandCheck::BuildInstallCommand(name, r.first, r.address, command)) {
            XTrace::Error(fn, __LINE__, L"Install command refused : %@ %@", &name, &r.address);
        } else {
            XTrace::Info(fn, __LINE__, L"Install command : %@", &command);
            CSpooler::RunHidden(kCmdProgram, command, CSpooler::kToolWaitMs, nullptr, [&]() {
                ++k;
                XStringW status;
                status.Format(kStatusInstalling, &r.first, &r.address);
                dlg.SetStatus(status.GetBuffer());
                SetCounter(dlg, k, total);
            });
        }
        XTrace::Info(fn, __LINE__, L"installion end");
    }
}

void CNetPrinterJobs::InstallSearched(CTrellmontDlg& dlg) {
    std::vector<XStringW> missing = JobRows(dlg, kMarkInstalled, false);
    XStringW status;
    if (missing.empty())
        status = kStatusInstallDone;
    else {
        XStringW list = JoinAddresses(missing);
        status.Format(kStatusInstallFailed, &list);
    }
    dlg.SetStatus(status.GetBuffer());
}

std::vector<XStringW> CNetPrinterJobs::JobRows(CTrellmontDlg& dlg, const wchar_t* mark,
                                               bool reading) {
    std::vector<XStringW> rows;
    const int count = dlg.m_PrinterList.GetCount();
    for (const XStringW& address : m_jobAddresses) {
        bool found = false;
        for (int i = 0; i < count; ++i) {
            Record r = SplitRecord(dlg.m_PrinterList.GetAt(i));
            if (r.address == address && r.mark == mark)
                found = true;
        }
        if (found == reading)
            rows.push_back(address);
    }
    return rows;
}

void CNetPrinterJobs::UninstallPrinters(CTrellmontDlg& dlg) {
    const XStringA fn = Fn("UnInstallLabelWindowsPrinter");
    CSpooler spooler = MakeSpooler(dlg);
    XTrace::Info(fn, __LINE__, L"Uninstallation printer was started");
    DisableButtons(dlg);
    std::vector<Record> records = SelectedRecords(dlg);
    int total = 0;
    for (const Record& r : records)
        if (r.mark == kMarkInstalled)
            ++total;
    SetCounter(dlg, 0, total);
    m_jobAddresses.clear();
    int k = 0;
    for (const Record& r : records) {
        if (r.mark == kMarkNotInstalled)
            continue;
        m_jobAddresses.push_back(r.address);
        XStringW driverName = r.first;
        int count = 0;
        {
            XStringWList* ports = spooler.GetPortsOfDriver(r.first);
            count = ports->GetCount();
            delete ports;
        }
        XTrace::Info(fn, __LINE__, L"dwPortNum : %d", count);
        XStringW printerName = r.first;
        if (r.first.Find(L"#") < 0) {
            int n = spooler.IsDriverInstalled(r.first, r.address);
            if (n > 0)
                printerName.AppendFormat(L" #%d", n);
        }
        XTrace::Info(fn, __LINE__, L"printerName : %@", &printerName);
        XStringW command;
        if (!CCommandCheck::BuildRemovePrinterCommand(printerName, command)) {
            XTrace::Error(fn, __LINE__, L"Uninstall printer command refused : %@", &r.address);
            continue;
        }
        XTrace::Info(fn, __LINE__, L"Uninstall printer command : %@", &command);
        bool timedOut = false;
        bool started =
            CSpooler::RunHidden(kCmdProgram, command, CSpooler::kToolWaitMs, &timedOut, [&]() {
                ++k;
                XStringW status;
                status.Format(kStatusUninstalling, &printerName, &r.address);
                dlg.SetStatus(status.GetBuffer());
                SetCounter(dlg, k, total);
            });
        if (!started) {
            XTrace::Info(fn, __LINE__, L"CreateProcess Failed!");
            continue;
        }
        if (timedOut)
            XTrace::Info(fn, __LINE__, L"WAIT_TIMEOUT");
        DeleteNetPort(dlg, spooler);
        XTrace::Info(fn, __LINE__, L"Uninstallation printer was successful");
        if (count - 1 <= 0) {
            if (printerName.Find(L"\\") >= 0)
                driverName = GetUninstallDriverName(printerName);
            UnInstallLabelWindowsDriver(dlg, driverName);
        }
    }
}

void CNetPrinterJobs::UninstallSearched(CTrellmontDlg& dlg) {
    std::vector<XStringW> left = JobRows(dlg, kMarkInstalled, true);
    XStringW status;
    if (left.empty())
        status = kStatusUninstallDone;
    else {
        XStringW list = JoinAddresses(left);
        status.Format(kStatusUninstallFailed, &list);
    }
    dlg.SetStatus(status.GetBuffer());
}

void CNetPrinterJobs::DeleteNetPort(CTrellmontDlg& dlg, CSpooler& spooler) {
    const XStringA fn = Fn("DeleteNetPort");
    XTrace::Info(fn, __LINE__, L"DeleteNetPort Start");
    for (const Record& r : SelectedRecords(dlg)) {
        if (r.mark == kMarkNotInstalled)
            continue;
        if (spooler.CountPrintersOnPort(r.address) >= 1) {
            XTrace::Info(fn, __LINE__, L"%@ address is used", &r.address);
            continue;
        }
        int deleted = CPortMonitor::DeletePortKey(r.address);
        if (deleted < 0) {
            XTrace::Info(fn, __LINE__, L"Registry open error");
            continue;
        }
        XStringW status;
        status.Format(kStatusDeletePort, &r.address);
        dlg.SetStatus(status.GetBuffer());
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

bool CNetPrinterJobs::UnInstallLabelWindowsDriver(CTrellmontDlg& dlg, const XStringW& driverName) {
    const XStringA fn = Fn("UnInstallLabelWindowsDriver");
    XTrace::Info(fn, __LINE__, L"%@ Uninstall driver start", &driverName);
    dlg.SetCounter(kCounterOne);
    XStringW command;
    if (!CCommandCheck::BuildRemoveDriverCommand(driverName, command)) {
        XTrace::Error(fn, __LINE__, L"Uninstall driver command refused");
        return false;
    }
    XTrace::Info(fn, __LINE__, L"Uninstall driver command : %@", &command);
    bool timedOut = false;
    bool result =
        CSpooler::RunHidden(kCmdProgram, command, CSpooler::kToolWaitMs, &timedOut, [&]() {
            XTrace::Info(fn, __LINE__, L"bResult : %d", 1);
            XTrace::Info(fn, __LINE__, L"CreateProcess");
            dlg.SetStatus(kStatusUninstallingDriver);
        });
    if (!result) {
        XTrace::Info(fn, __LINE__, L"bResult : %d", 0);
        XTrace::Info(fn, __LINE__, L"CreateProcess Failed!");
        return false;
    }
    if (timedOut)
        XTrace::Info(fn, __LINE__, L"WAIT_TIMEOUT");
    dlg.SetStatus(kStatusDriverDone);
    XTrace::Info(fn, __LINE__, L"%@ Uninstall Driver success", &driverName);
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
    XTrace::Info(Fn("GetUninstallDriverName"), __LINE__, L"Server : %@, driverName : %@", &server,
                 &share);
    return share;
}
