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
const wchar_t kStatusInstallUnchecked[] = L"Installation not checked: %@: %@";
const wchar_t kStatusUninstalling[] = L"Uninstall printer %@:%@...";
const wchar_t kStatusUninstallDone[] = L"Uninstallation was successful";
const wchar_t kStatusUninstallFailed[] = L"Uninstallation failed: %@";
const wchar_t kStatusUninstallUnchecked[] = L"Uninstallation not checked: %@: %@";
// Rows left as they were beside rows that failed.
const wchar_t kStatusAlsoUnchecked[] = L"not checked: %@: %@";
// A row whose address still has a printer after its removal (another queue of it).
const wchar_t kStillInstalledAs[] = L" (still installed as %@)";
// The driver column of a row that the printer list could not tell: neither job is offered.
const wchar_t kListUnreadColumn[] = L"Unknown (printer list not read)";
const wchar_t kStatusSearchUnread[] = L"The printer list could not be read (error %u)";
// The search's end when the network's interfaces could not be listed.
const wchar_t kStatusSearchFailed[] = L"The network could not be searched (error %u)";
const wchar_t kStatusSearchCut[] = L"Not every printer's reply could be read: search again";
const wchar_t kStatusDeletePort[] = L"Delete port : %@";
// A port whose registry key could not be read: nothing is done with it.
const wchar_t kPortKeyUnread[] = L"Port %@ not checked: its key could not be read (error %u)";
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
    m_searchUnread = 0;
    // The scanner's addresses go on as values; their text is made where a name is written.
    // A network whose interfaces could not be listed was not searched: no empty network.
    CQVMUdpScanner::ScanEnd end = CQVMUdpScanner::ScanEnd();
    std::vector<IPv4Address> addresses;
    for (const IPv4Address& address :
         m_options.findAddresses ? m_options.findAddresses(end) : GetNetDeviceList(&end))
        if (address.IsValid())
            addresses.push_back(address);
    m_searchFailure = end.listFailure;
    if (m_searchFailure)
        XTrace::Info(fn, __LINE__, L"The network was not searched : interface list error %u",
                     static_cast<unsigned>(m_searchFailure));
    // A close that its time ended left replies in the sockets: a printer missing from the
    // list may have answered.
    m_searchCut = end.closeLate > 0;
    if (m_searchCut)
        XTrace::Info(fn, __LINE__,
                     L"The search stopped reading with replies waiting : %d read as it closed",
                     end.readAtClose);
    // All queries at once; rows, records and trace lines then follow in discovery order.
    CModelQueries queries(view.SupportedModels(), m_options.queryPort);
    const std::vector<CPrinterQuery::ModelReply> replies =
        queries.Run(addresses, [&view](int done, int total) {
            SetCounter(view, done, total);
            view.SetProgress(done, total);
        });
    for (size_t i = 0; i < addresses.size(); ++i) {
        const IPv4Address& address = addresses[i];
        const XStringW shownAddress = address.Text();
        XTrace::Info(fn, __LINE__, L"SearchedPrinterList : %@", &shownAddress);
        CPrinterQuery::TraceReply(replies[i]);
        const XStringW& model = replies[i].model;
        XTrace::Info(fn, __LINE__, L"ModelName : %@", &model);
        if (!model.HasText())
            continue;
        XTrace::Info(fn, __LINE__, L"DriverName : %@", &model);
        XStringW driverColumn;
        PrinterRecord record;
        record.name = model;
        record.address = address;
        const CSpooler::Answer<int> n = spooler.IsDriverInstalled(model, address);
        CSpooler::Answer<XStringW> connection;
        if (n.known && n.value == -1)
            connection = spooler.IsSharedPrinter(model, address);
        const DWORD unread = !n.known                               ? n.error
                             : (n.value == -1 && !connection.known) ? connection.error
                                                                    : 0;
        if (unread) {
            // Neither installed nor not: the row offers neither job.
            m_searchUnread = unread;
            driverColumn = kListUnreadColumn;
        } else if (n.value == -1 && connection.value.HasText()) {
            driverColumn = connection.value;
            record.name = connection.value;
            record.mark = PrinterRecord::Mark::Installed;
        } else if (n.value == -1) {
            driverColumn = kNotInstalled;
            record.mark = PrinterRecord::Mark::NotInstalled;
            // A driver left behind with no printer of it (under any case): the row offers
            // its removal.
            const CSpooler::Answer<std::vector<XStringW>> ports = spooler.GetPortsOfDriver(model);
            const CSpooler::Answer<bool> driver = spooler.FindDriver(model);
            record.driverLeft = driver.known && driver.value && ports.known && ports.value.empty();
            if (record.driverLeft)
                driverColumn.Format(kDriverOnly, &model);
        } else {
            driverColumn = model;
            if (n.value > 0)
                driverColumn.AppendFormat(L" #%d", n.value);
            record.mark = PrinterRecord::Mark::Installed;
        }
        view.AddPrinter(model, driverColumn, record);
    }
    for (const PrinterRecord& r : view.Records()) {
        const XStringW record = XTrace::OutsideText(r.Format());
        XTrace::Info(fn, __LINE__, L"PrinterList : %@", &record);
    }
    XTrace::Info(fn, __LINE__, L"Search end : %d of %d addresses listed",
                 static_cast<int>(view.Records().size()), static_cast<int>(addresses.size()));
}

XStringW CNetPrinterJobs::SearchEndStatus() {
    XStringW status;
    if (m_searchFailure)
        status.Format(kStatusSearchFailed, static_cast<unsigned>(m_searchFailure));
    else if (m_searchUnread)
        status.Format(kStatusSearchUnread, static_cast<unsigned>(m_searchUnread));
    else if (m_searchCut)
        status = kStatusSearchCut;
    return status;
}

void CNetPrinterJobs::AddPorts(IPrinterListView& view) {
    m_addedPorts.clear();
    CSpooler spooler = MakeSpooler(view);
    for (const PrinterRecord& r : view.SelectedRecords()) {
        if (!r.IsNotInstalled())
            continue;
        AddedPort port;
        port.address = r.address;
        // A job that cannot see the printers cannot tell what its port would be for.
        const CSpooler::Answer<int> installed = spooler.IsDriverInstalled(r.name, r.address);
        if (!installed.known) {
            port.unread = installed.error;
            const XStringW shown = r.address.Text();
            const XStringW why = CSpooler::ListUnreadText(installed.error);
            XTrace::Info(Fn("AddNetPort"), __LINE__, L"Port %@ not added : %@", &shown, &why);
        } else {
            // A key that could not be read tells neither whether it was there nor whether the
            // click made it.
            const CSpooler::Answer<bool> before = CPortMonitor::PortKeyExists(r.address);
            CPortMonitor::AddNetPort(r.address);
            const CSpooler::Answer<bool> after =
                before.known && !before.value ? CPortMonitor::PortKeyExists(r.address) : before;
            port.existed = before.known && before.value;
            port.created = !port.existed && after.known && after.value;
            port.keyError = !before.known ? before.error : !after.known ? after.error : 0;
        }
        m_addedPorts.push_back(port);
    }
}

CSpooler::Answer<XStringW> CNetPrinterJobs::FreePrinterName(CSpooler& spooler,
                                                            const XStringW& model, bool* traced) {
    CSpooler::Answer<XStringW> answer;
    *traced = true;
    for (int n = 1; n <= kMaxPrinterNumber; ++n) {
        XStringW name = model;
        if (n > 1)
            name.AppendFormat(L" #%d", n);
        const CSpooler::Answer<bool> taken = spooler.IsDriverInstalled(name);
        if (!taken.known) {
            answer.error = taken.error;
            *traced = false;
            return answer;
        }
        if (!taken.value) {
            answer.known = true;
            answer.value = name;
            return answer;
        }
    }
    *traced = false;
    answer.known = true;
    answer.value = model;
    return answer;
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
        if (!r.IsNotInstalled())
            continue;
        JobRow row;
        row.address = r.address;
        row.printer = r.name;
        const XStringW shownAddress = r.address.Text();
        for (const AddedPort& p : m_addedPorts)
            if (p.address == r.address && p.unread)
                row.unread = p.unread;
        if (row.unread) {
            const XStringW why = CSpooler::ListUnreadText(row.unread);
            XTrace::Info(fn, __LINE__, L"Installation of %@ not started : %@", &shownAddress, &why);
            m_jobRows.push_back(row);
            continue;
        }
        bool traced = false;
        const CSpooler::Answer<XStringW> name = FreePrinterName(spooler, r.name, &traced);
        XStringW command;
        if (!name.known) {
            row.unread = name.error;
            const XStringW why = CSpooler::ListUnreadText(row.unread);
            XTrace::Info(fn, __LINE__, L"Installation of %@ not started : %@", &shownAddress, &why);
        } else {
            if (traced) {
                const XStringW shown = XTrace::OutsideText(name.value);
                XTrace::Info(fn, __LINE__, L"driverName : %@", &shown);
            }
            if (!CCommandCheck::BuildInstallCommand(name.value, r.name, r.address, command)) {
                const XStringW shownName = XTrace::OutsideText(name.value);
                XTrace::Error(fn, __LINE__, L"Install command refused : %@ %@", &shownName,
                              &shownAddress);
            } else {
                const XStringW shown = XTrace::OutsideText(command);
                XTrace::Info(fn, __LINE__, L"Install command : %@", &shown);
                const CSpooler::RunResult run =
                    RunTool(fn, kInstallCommand, command, m_options.toolWaitMs, [&]() {
                        ++k;
                        XStringW status;
                        status.Format(kStatusInstalling, &r.name, &shownAddress);
                        view.SetStatus(status.GetBuffer());
                        SetCounter(view, k, total);
                    });
                if (!run.started)
                    XTrace::Info(fn, __LINE__, L"CreateProcess Failed!");
            }
        }
        // Whatever the tool answered, the spooler says whether the printer is there; when it
        // cannot say, the port stays as it is.
        const CSpooler::Answer<int> made = spooler.IsDriverInstalled(r.name, r.address);
        if (!made.known && !row.unread)
            row.unread = made.error;
        if (!made.known || made.value < 0)
            row.port = SettlePort(view, spooler, r.address, row.unread);
        XTrace::Info(fn, __LINE__, L"installion end");
        m_jobRows.push_back(row);
    }
}

CNetPrinterJobs::PortFate CNetPrinterJobs::SettlePort(IPrinterListView& view, CSpooler& spooler,
                                                      const IPv4Address& address, DWORD& unread) {
    const XStringA fn = Fn("InstallLabelWindowsDriver");
    const XStringW shown = address.Text();
    const AddedPort* added = nullptr;
    for (const AddedPort& p : m_addedPorts)
        if (p.address == address)
            added = &p;
    if (!added)
        return PortFate::Untouched;  // not of this job's click: not ours to judge
    // What is so now: another job may have removed the port meanwhile.
    const CSpooler::Answer<bool> key =
        added->keyError ? CSpooler::Answer<bool>() : CPortMonitor::PortKeyExists(address);
    if (!key.known) {
        XTrace::Info(fn, __LINE__, kPortKeyUnread, &shown,
                     static_cast<unsigned>(added->keyError ? added->keyError : key.error));
        return PortFate::KeyUnread;
    }
    const bool there = key.value;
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
    const CSpooler::Answer<int> users =
        unread ? CSpooler::Answer<int>() : spooler.CountPrintersOnPort(address);
    if (!users.known) {
        if (!unread)
            unread = users.error;
        const XStringW why = CSpooler::ListUnreadText(unread);
        XTrace::Info(fn, __LINE__, L"Port %@ kept: %@", &shown, &why);
        return PortFate::Unread;
    }
    if (users.value > 0) {
        XTrace::Info(fn, __LINE__, L"Port %@ kept: printers use it (%d)", &shown, users.value);
        return PortFate::KeptInUse;
    }
    const int deleted = RemovePort(view, spooler, address);
    if (deleted == CPortMonitor::kKeyDeleted) {
        XTrace::Info(fn, __LINE__, L"Port %@ removed: no printer uses it", &shown);
        return PortFate::Removed;
    }
    if (deleted == CPortMonitor::kKeyGone) {
        XTrace::Info(fn, __LINE__, L"Port %@ gone: it was removed before the job settled it",
                     &shown);
        return PortFate::Gone;
    }
    XTrace::Info(fn, __LINE__, L"Port %@ not removed: %s", &shown,
                 deleted == CPortMonitor::kKeyNotOpened ? L"Registry open error"
                                                        : L"Registry delete failed");
    return PortFate::NotRemoved;
}

CNetPrinterJobs::Shown CNetPrinterJobs::ShownAs(IPrinterListView& view,
                                                const IPv4Address& address) {
    Shown shown = Shown::NotListed;
    for (const PrinterRecord& r : view.Records()) {
        if (r.address != address)
            continue;
        shown = shown == Shown::NotListed ? Shown::NotInstalled : shown;
        if (r.IsInstalled())
            return Shown::Installed;
        if (!r.IsNotInstalled())
            shown = Shown::Unknown;
    }
    return shown;
}

CNetPrinterJobs::JobRow* CNetPrinterJobs::FindJobRow(const IPv4Address& address) {
    for (JobRow& row : m_jobRows)
        if (row.address == address)
            return &row;
    return nullptr;
}

XStringW CNetPrinterJobs::JobStatus(const wchar_t* done, const wchar_t* failed,
                                    const wchar_t* unchecked, const std::vector<XStringW>& failures,
                                    const std::vector<XStringW>& unread, DWORD error) {
    if (failures.empty() && unread.empty())
        return XStringW(done);
    XStringW status;
    if (!failures.empty()) {
        const XStringW list = Join(failures);
        status.Format(failed, &list);
    }
    if (!unread.empty()) {
        const XStringW list = Join(unread);
        const XStringW why = CSpooler::ListUnreadText(error);
        XStringW part;
        part.Format(status.HasText() ? kStatusAlsoUnchecked : unchecked, &why, &list);
        if (status.HasText())
            status += L"; ";
        status += part;
    }
    return status;
}

void CNetPrinterJobs::InstallSearched(IPrinterListView& view) {
    CSpooler spooler = MakeSpooler(view);
    std::vector<XStringW> missing;
    std::vector<XStringW> unread;
    DWORD error = m_searchUnread;
    for (JobRow& row : m_jobRows) {
        Shown shown = ShownAs(view, row.address);
        // A printer the closing search did not find again (busy, or a reply lost) is no
        // failed installation: the spooler says whether its printer is there.
        if (shown == Shown::NotListed && !row.unread) {
            const CSpooler::Answer<int> made = spooler.IsDriverInstalled(row.printer, row.address);
            if (!made.known)
                row.unread = made.error;
            else if (made.value >= 0)
                shown = Shown::Installed;
        }
        if (shown == Shown::Installed)
            continue;
        XStringW text = row.address.Text();
        switch (row.port) {
        case PortFate::Removed:
            text += L" (port removed)";
            break;
        case PortFate::KeptExisting:
        case PortFate::KeptInUse:
        case PortFate::Unread:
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
        case PortFate::KeyUnread:
            text += L" (port not read)";
            break;
        case PortFate::Untouched:
            break;
        }
        // Not shown installed, and the job or the search could not see enough to judge it.
        if (row.unread || shown == Shown::Unknown) {
            unread.push_back(text);
            if (row.unread)
                error = row.unread;
        } else {
            missing.push_back(text);
        }
    }
    const XStringW status = JobStatus(kStatusInstallDone, kStatusInstallFailed,
                                      kStatusInstallUnchecked, missing, unread, error);
    view.SetStatus(status.GetBuffer());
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
        row.printer = r.name;
        const XStringW shownAddress = r.address.Text();
        XStringW driverName = r.name;
        // What the row's removals are decided from; a list that cannot be read leaves the row
        // as it is.
        const CSpooler::Answer<std::vector<XStringW>> ports = spooler.GetPortsOfDriver(r.name);
        CSpooler::Answer<int> number;
        number.known = true;
        if (ports.known && r.name.Find(L"#") < 0)
            number = spooler.IsDriverInstalled(r.name, r.address);
        if (!ports.known || !number.known) {
            row.unread = !ports.known ? ports.error : number.error;
            const XStringW why = CSpooler::ListUnreadText(row.unread);
            XTrace::Info(fn, __LINE__, L"Nothing of %@ removed : %@", &shownAddress, &why);
            m_jobRows.push_back(row);
            continue;
        }
        const int count = static_cast<int>(ports.value.size());
        XTrace::Info(fn, __LINE__, L"dwPortNum : %d", count);
        XStringW printerName = r.name;
        if (number.value > 0)
            printerName.AppendFormat(L" #%d", number.value);
        const XStringW shownName = XTrace::OutsideText(printerName);
        XTrace::Info(fn, __LINE__, L"printerName : %@", &shownName);
        row.printer = printerName;
        // A row of a driver that no printer uses any more goes straight to the driver.
        const CSpooler::Answer<bool> there = spooler.FindPrinter(printerName);
        if (!there.known) {
            row.unread = there.error;
            const XStringW why = CSpooler::ListUnreadText(row.unread);
            XTrace::Info(fn, __LINE__, L"Nothing of %@ removed : %@", &shownAddress, &why);
            m_jobRows.push_back(row);
            continue;
        }
        m_jobRows.push_back(row);
        XStringW command;
        if (!there.value) {
            XTrace::Info(fn, __LINE__, L"Printer %@ is not there : no printer to remove",
                         &shownName);
        } else if (!CCommandCheck::BuildRemovePrinterCommand(printerName, command)) {
            XTrace::Error(fn, __LINE__, L"Uninstall printer command refused : %@", &shownAddress);
            continue;
        }
        if (there.value) {
            const XStringW shownCommand = XTrace::OutsideText(command);
            XTrace::Info(fn, __LINE__, L"Uninstall printer command : %@", &shownCommand);
            const CSpooler::RunResult run =
                RunTool(fn, kRemovePrinterCommand, command, m_options.toolWaitMs, [&]() {
                    ++k;
                    XStringW status;
                    status.Format(kStatusUninstalling, &printerName, &shownAddress);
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
            const CSpooler::Answer<bool> left = spooler.FindPrinter(printerName);
            if (!left.known) {
                const XStringW why = CSpooler::ListUnreadText(left.error);
                XTrace::Info(fn, __LINE__, L"Printer %@ after its removal : %@", &shownName, &why);
            } else if (left.value) {
                XTrace::Info(fn, __LINE__, L"Printer %@ is still there after its removal",
                             &shownName);
            } else {
                XTrace::Info(fn, __LINE__, L"Uninstallation printer was successful");
            }
        } else {
            ++k;
            SetCounter(view, k, total);
            const CSpooler::Answer<bool> key = CPortMonitor::PortKeyExists(r.address);
            if (!key.known) {
                XTrace::Info(fn, __LINE__, kPortKeyUnread, &shownAddress,
                             static_cast<unsigned>(key.error));
            } else if (key.value) {
                DeleteNetPort(view, spooler);
            }
        }
        // The driver goes when no printer but the row's own used it before the removal.
        if (there.value ? count - 1 <= 0 : count == 0) {
            if (printerName.Find(L"\\") >= 0)
                driverName = GetUninstallDriverName(printerName);
            const CSpooler::Answer<bool> gone =
                UnInstallLabelWindowsDriver(view, spooler, driverName);
            if (!gone.known) {
                if (JobRow* kept = FindJobRow(r.address))
                    kept->unread = kept->unread ? kept->unread : gone.error;
            } else if (!gone.value && driverName.HasText()) {
                m_failedDrivers.push_back(driverName);
            }
        }
    }
}
void CNetPrinterJobs::UninstallSearched(IPrinterListView& view) {
    // What is left is what the spooler shows of the rows clicked: a row whose printer is
    // there, or whose address still has a printer (another queue of it), is named; a row
    // gone for its driver's sake is not (the driver is named on its own).
    CSpooler spooler = MakeSpooler(view);
    std::vector<XStringW> left;
    std::vector<XStringW> unread;
    DWORD error = m_searchUnread;
    for (JobRow& row : m_jobRows) {
        XStringW text = row.address.Text();
        const CSpooler::Answer<bool> printer =
            row.unread ? CSpooler::Answer<bool>() : spooler.FindPrinter(row.printer);
        const Shown shown = ShownAs(view, row.address);
        if (!row.unread && !printer.known)
            row.unread = printer.error;
        if (row.unread || shown == Shown::Unknown) {
            unread.push_back(text);
            if (row.unread)
                error = row.unread;
        } else if (printer.value) {
            left.push_back(text);
        } else if (shown == Shown::Installed) {
            const XStringW still = StillInstalledAs(spooler, view, row.address);
            text.AppendFormat(kStillInstalledAs, &still);
            left.push_back(text);
        }
    }
    for (const XStringW& driver : m_failedDrivers)
        left.push_back(XStringW(L"driver ") + driver);
    const XStringW status = JobStatus(kStatusUninstallDone, kStatusUninstallFailed,
                                      kStatusUninstallUnchecked, left, unread, error);
    view.SetStatus(status.GetBuffer());
}

XStringW CNetPrinterJobs::StillInstalledAs(CSpooler& spooler, IPrinterListView& view,
                                           const IPv4Address& address) {
    for (const PrinterRecord& r : view.Records()) {
        if (r.address != address || !r.IsInstalled())
            continue;
        if (r.name.Find(L"\\") >= 0)
            return r.name;  // a printer connection is named by itself
        const CSpooler::Answer<int> n = spooler.IsDriverInstalled(r.name, address);
        XStringW name = r.name;
        if (n.known && n.value > 0)
            name.AppendFormat(L" #%d", n.value);
        return name;
    }
    return XStringW();
}

void CNetPrinterJobs::DeleteNetPort(IPrinterListView& view, CSpooler& spooler) {
    const XStringA fn = Fn("DeleteNetPort");
    XTrace::Info(fn, __LINE__, L"DeleteNetPort Start");
    for (const PrinterRecord& r : view.SelectedRecords()) {
        if (!r.HasSomethingToRemove())
            continue;
        const XStringW shown = r.address.Text();
        const CSpooler::Answer<int> users = spooler.CountPrintersOnPort(r.address);
        if (!users.known) {
            const XStringW why = CSpooler::ListUnreadText(users.error);
            XTrace::Info(fn, __LINE__, L"%@ port kept : %@", &shown, &why);
            if (JobRow* row = FindJobRow(r.address))
                row->unread = row->unread ? row->unread : users.error;
            continue;
        }
        if (users.value >= 1) {
            XTrace::Info(fn, __LINE__, L"%@ address is used", &shown);
            continue;
        }
        const int deleted = RemovePort(view, spooler, r.address);
        if (deleted == CPortMonitor::kKeyNotOpened) {
            XTrace::Info(fn, __LINE__, L"Registry open error");
            continue;
        }
        XTrace::Info(fn, __LINE__,
                     deleted == CPortMonitor::kKeyDeleted ? L"Registry delete success"
                     : deleted == CPortMonitor::kKeyGone  ? L"Registry key already gone"
                                                          : L"Registry delete failed");
    }
    XTrace::Info(fn, __LINE__, L"DeleteNetPort End");
}

int CNetPrinterJobs::RemovePort(IPrinterListView& view, CSpooler& spooler,
                                const IPv4Address& address) {
    const int deleted = CPortMonitor::DeletePortKey(address);
    if (deleted == CPortMonitor::kKeyNotOpened)
        return deleted;
    const XStringW name = address.Text();
    XStringW status;
    status.Format(kStatusDeletePort, &name);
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

CSpooler::Answer<bool> CNetPrinterJobs::UnInstallLabelWindowsDriver(IPrinterListView& view,
                                                                    CSpooler& spooler,
                                                                    const XStringW& driverName) {
    const XStringA fn = Fn("UnInstallLabelWindowsDriver");
    const XStringW shownDriver = XTrace::OutsideText(driverName);
    XTrace::Info(fn, __LINE__, L"%@ Uninstall driver start", &shownDriver);
    view.SetCounter(kCounterOne);
    CSpooler::Answer<bool> gone;
    const CSpooler::Answer<bool> listed = spooler.FindDriver(driverName);
    if (!listed.known) {
        gone.error = listed.error;
        const XStringW why = CSpooler::ListUnreadText(gone.error);
        XTrace::Info(fn, __LINE__, L"Driver %@ kept : %@", &shownDriver, &why);
        return gone;
    }
    gone.known = true;
    if (!listed.value) {
        XTrace::Info(fn, __LINE__, L"Driver %@ is not there : no driver to remove", &shownDriver);
        gone.value = true;
        return gone;
    }
    XStringW command;
    if (!CCommandCheck::BuildRemoveDriverCommand(driverName, command)) {
        XTrace::Error(fn, __LINE__, L"Uninstall driver command refused");
        return gone;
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
        return gone;
    }
    // Whatever the tool answered, the spooler says whether the driver is gone.
    const CSpooler::Answer<bool> after = spooler.FindDriver(driverName);
    if (!after.known) {
        const XStringW why = CSpooler::ListUnreadText(after.error);
        XTrace::Info(fn, __LINE__, L"Driver %@ after its removal : %@", &shownDriver, &why);
        return after;
    }
    if (after.value) {
        XTrace::Info(fn, __LINE__, L"Driver %@ is still there after its removal", &shownDriver);
        return gone;
    }
    view.SetStatus(kStatusDriverDone);
    XTrace::Info(fn, __LINE__, L"%@ Uninstall Driver success", &shownDriver);
    gone.value = true;
    return gone;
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
