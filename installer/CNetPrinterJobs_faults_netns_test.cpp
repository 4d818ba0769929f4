// Install and uninstall runs that go wrong, through the real dialog and the real network
// search inside the namespaces of netns-run: two fake printers of the printer namespace
// (10.231.7.2 QZ RV100, 10.231.7.3 QZ RV303), the test port monitor, and the installation
// tool stand-in told to fail (KESTRION_FAIL), to do nothing and end with 0 (KESTRION_IDLE)
// or to hang until the test releases it (KESTRION_HANG), and this process's printer list
// made to fail while the tool's own spooler calls work. After each run the port keys,
// printers and drivers of the prefix, the rows, the status and the job's trace lines are
// printed as one block of a table. The namespace driver runs this program once per set
// ("install", "uninstall" and "spooler").
#include "InstallTestSupport.h"

#include <atomic>
#include <cstdio>
#include <memory>

#include "KestrionSpool.h"

using namespace installtest;

namespace {

const wchar_t kFirst[] = L"10.231.7.2";
const wchar_t kSecond[] = L"10.231.7.3";
const int kInstall = IDC_BUTTON_INSTALL;
const int kUninstall = IDC_BUTTON_UNINSTALL;
// The job's own functions; the searches and spooler restarts between them are left out.
const wchar_t* const kJobFunctions[] = {
    L"::AddNetPort(",    L"::InstallLabelWindowsDriver(",   L"::UnInstallLabelWindowsPrinter(",
    L"::DeleteNetPort(", L"::UnInstallLabelWindowsDriver(", L"::GetUninstallDriverName("};

std::wstring PortKey(const wchar_t* address) {
    return std::wstring(kPortsKey) + address;
}

// The ports of the TCP/IP port monitor, as the spooler lists them: the test monitor's ports
// are the keys below the real monitor's "Ports" key.
std::vector<std::wstring> PortKeys() {
    std::vector<std::wstring> out;
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &count))
        return out;
    const PORT_INFO_2W* info = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (info[i].pMonitorName && wcscmp(info[i].pMonitorName, L"Standard TCP/IP Port") == 0)
            out.push_back(info[i].pPortName);
    return out;
}

struct Printer {
    std::wstring name, port, driver;
};

std::vector<Printer> Printers() {
    std::vector<Printer> out;
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count))
        return out;
    const PRINTER_INFO_2W* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        out.push_back({info[i].pPrinterName ? info[i].pPrinterName : L"",
                       info[i].pPortName ? info[i].pPortName : L"",
                       info[i].pDriverName ? info[i].pDriverName : L""});
    return out;
}

bool HasPrinterOn(const wchar_t* port) {
    for (const Printer& p : Printers())
        if (p.port == port)
            return true;
    return false;
}

std::wstring Joined(const std::vector<std::wstring>& items) {
    std::wstring text;
    for (const std::wstring& item : items)
        text += (text.empty() ? L"" : L", ") + item;
    return text.empty() ? L"(none)" : text;
}

int RowOf(DialogThread& run, const wchar_t* address) {
    for (int i = 0; i < run.Dlg().m_PrinterList.GetCount(); ++i)
        if (run.Cell(i, 3) == address)
            return i;
    return -1;
}

// What a run left of one printer: its row installed, its port key, a printer on that port,
// its model's driver.
struct Left {
    bool installed;
    bool port;
    bool printer;
    bool driver;
};
const Left kAll = {true, true, true, true};
const Left kNothing = {false, false, false, false};

class FaultsNetnsTest : public InstallJobTest {
protected:
    void SetUp() override {
        InstallJobTest::SetUp();
        m_home = UseOwnTraceFolder(L"faults_netns");
        const std::wstring release = testenv::UniqueName(L"kestrion_release");
        m_release = CreateEventW(nullptr, TRUE, FALSE, release.c_str());
        ASSERT_NE(nullptr, m_release);
        SetEnvironmentVariableW(L"KESTRION_RELEASE", release.c_str());
        Faults(nullptr, nullptr);
        RemoveTestPrinters();
    }
    void TearDown() override {
        if (m_releaseB)
            SetEvent(m_releaseB);
        // A held tool run ends, having done nothing, before the next test starts.
        if (m_release) {
            SetEvent(m_release);
            EXPECT_TRUE(WaitFor([this] { return Holding() == 0; })) << ReadFile(m_toolLog);
            CloseHandle(m_release);
        }
        if (m_releaseB)
            CloseHandle(m_releaseB);
        Faults(nullptr, nullptr);
        CSpooler::SetListFailureForTests(nullptr);
        RemoveTestPrinters();
        XTrace::SetHomeFolder(XStringW());
        InstallJobTest::TearDown();
    }

    // The tool stand-in's faults for the runs to come (null: none).
    static void Faults(const wchar_t* fail, const wchar_t* hang, const wchar_t* idle = nullptr) {
        SetEnvironmentVariableW(L"KESTRION_FAIL", fail);
        SetEnvironmentVariableW(L"KESTRION_HANG", hang);
        SetEnvironmentVariableW(L"KESTRION_IDLE", idle);
    }
    // Tool runs that are held: "-> holding" lines without their "-> 1223".
    int Holding() const {
        const std::string log = ReadFile(m_toolLog);
        int held = 0;
        for (size_t at = 0; (at = log.find("-> holding", at)) != std::string::npos; ++at)
            ++held;
        for (size_t at = 0; (at = log.find("-> 1223", at)) != std::string::npos; ++at)
            --held;
        return held;
    }
    // What the tests made in the prefix: printers and keys of the namespace's ports, the
    // supported models' drivers.
    static void RemoveTestPrinters() {
        for (const Printer& p : Printers())
            if (p.port.find(L"10.231.7.") != std::wstring::npos)
                kestrion::RemovePrinter(p.name);
        for (const std::wstring& key : PortKeys())
            if (key.compare(0, 9, L"10.231.7.") == 0)
                RegDeleteKeyW(HKEY_LOCAL_MACHINE, (std::wstring(kPortsKey) + key).c_str());
        for (const std::wstring& driver : Drivers())
            if (driver.compare(0, 3, L"QZ ") == 0)
                kestrion::RemoveDriver(driver);
    }

    // The start-up search has ended and listed both namespace printers.
    static bool Listed(DialogThread& run) {
        return run.WaitSearched() && RowOf(run, kFirst) >= 0 && RowOf(run, kSecond) >= 0;
    }

    // One run as the user makes it: selects exactly these rows, sets the tool's faults,
    // clicks the job's button (which the selection enabled) and waits for the job's end;
    // keeps the trace lines of the job's own functions and prints the run's block.
    bool Step(DialogThread& run, const char* what, int button, std::vector<const wchar_t*> rows,
              const wchar_t* fail = nullptr, const wchar_t* hang = nullptr,
              const wchar_t* idle = nullptr) {
        Select(run, rows);
        EXPECT_TRUE(IsWindowEnabled(run.Item(button))) << what;
        Faults(fail, hang, idle);
        const size_t mark = AppTraceLines(m_home).size();
        const bool ended = run.RunJob(button, button == kInstall ? run.Dlg().m_bInstallIdle
                                                                 : run.Dlg().m_bUnInstallIdle);
        KeepJobTrace(mark);
        Show(run, what);
        return ended;
    }
    static void Select(DialogThread& run, const std::vector<const wchar_t*>& rows) {
        HWND list = run.Item(IDC_LIST_SEARCHED_PRINTER);
        LVITEMW item = {};
        item.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(&item));
        item.state = LVIS_SELECTED;
        for (const wchar_t* address : rows)
            SendMessageW(list, LVM_SETITEMSTATE, RowOf(run, address),
                         reinterpret_cast<LPARAM>(&item));
    }
    // The job's own trace lines since mark (a count of lines).
    void KeepJobTrace(size_t mark) {
        m_jobTrace.clear();
        const std::vector<std::wstring> lines = AppTraceLines(m_home);
        for (size_t i = mark; i < lines.size(); ++i)
            for (const wchar_t* function : kJobFunctions)
                if (lines[i].find(function) != std::wstring::npos) {
                    // Without the time: "Class::Method(line) :  text".
                    const size_t at = lines[i].find(L") ");
                    m_jobTrace.push_back(at == std::wstring::npos ? lines[i]
                                                                  : lines[i].substr(at + 2));
                    break;
                }
    }

    bool Traced(const std::wstring& part) const {
        for (const std::wstring& line : m_jobTrace)
            if (line.find(part) != std::wstring::npos)
                return true;
        return false;
    }
    // The run's status, and texts that its trace holds and does not hold.
    void ExpectSaid(DialogThread& run, const std::wstring& status,
                    const std::vector<std::wstring>& traced,
                    const std::vector<std::wstring>& notTraced) const {
        EXPECT_EQ(status, run.Text(IDC_STATIC_STATUS));
        for (const std::wstring& part : traced)
            EXPECT_TRUE(Traced(part)) << "not traced: " << testing::PrintToString(part);
        for (const std::wstring& part : notTraced)
            EXPECT_FALSE(Traced(part)) << "traced: " << testing::PrintToString(part);
    }

    static void ExpectLeft(DialogThread& run, const wchar_t* address, const wchar_t* model,
                           const Left& left) {
        const int row = RowOf(run, address);
        ASSERT_GE(row, 0) << "no row for this address";
        const std::wstring record =
            std::wstring(model) + L":" + address + (left.installed ? L":Y" : L":N");
        EXPECT_EQ(record, run.Record(row));
        EXPECT_EQ(left.port, KeyExists(PortKey(address).c_str())) << "port key";
        EXPECT_EQ(left.printer, HasPrinterOn(address)) << "printer on the port";
        EXPECT_EQ(left.driver, DriverInstalled(model)) << "driver";
    }

    // One block of the table: what the prefix holds after the run, its status and trace.
    void Show(DialogThread& run, const char* what) {
        std::printf("=== %s\n", what);
        std::printf("  port keys : %ls\n", Joined(PortKeys()).c_str());
        std::vector<std::wstring> printers;
        for (const Printer& p : Printers())
            printers.push_back(p.name + L" on " + p.port + L" (" + p.driver + L")");
        std::printf("  printers  : %ls\n", Joined(printers).c_str());
        std::printf("  drivers   : %ls\n", Joined(Drivers()).c_str());
        std::vector<std::wstring> rows;
        for (int i = 0; i < run.Dlg().m_PrinterList.GetCount(); ++i)
            rows.push_back(run.Record(i));
        std::printf("  rows      : %ls\n", Joined(rows).c_str());
        std::printf("  status    : %ls\n", run.Text(IDC_STATIC_STATUS).c_str());
        for (const std::wstring& line : m_jobTrace)
            std::printf("  trace     : %ls\n", line.c_str());
        std::fflush(stdout);
    }

    std::wstring m_home;
    HANDLE m_release = nullptr;
    HANDLE m_releaseB = nullptr;  // a second dialog's held run
    std::vector<std::wstring> m_jobTrace;
};

class FaultsInstall : public FaultsNetnsTest {};
class FaultsUninstall : public FaultsNetnsTest {};

// The spooler's corners: a printer list that this process cannot read while the tool's own
// calls work (set "spooler"); names under another case, ports named with spaces, two queues
// on one address (set "names").
class FaultsSpooler : public FaultsNetnsTest {
protected:
    // What a row of an address that the printer list could not tell shows.
    static void ExpectUntold(DialogThread& run, const wchar_t* address, const wchar_t* model,
                             const Left& left) {
        const int row = RowOf(run, address);
        ASSERT_GE(row, 0) << "no row for this address";
        EXPECT_EQ(std::wstring(model) + L":" + address + L":", run.Record(row));
        EXPECT_EQ(L"Unknown (printer list not read)", run.Cell(row, 2));
        EXPECT_EQ(left.port, KeyExists(PortKey(address).c_str())) << "port key";
        EXPECT_EQ(left.printer, HasPrinterOn(address)) << "printer on the port";
        EXPECT_EQ(left.driver, DriverInstalled(model)) << "driver";
    }
    // The printers of the prefix as "name on port (driver)", to compare before and after.
    static std::vector<std::wstring> PrinterTexts() {
        std::vector<std::wstring> out;
        for (const Printer& p : Printers())
            out.push_back(p.name + L" on [" + p.port + L"] (" + p.driver + L")");
        return out;
    }
    // This process's printer and driver lists fail with error from now on, or, with
    // afterTool, once the tool has logged a run of that text.
    void FailLists(DWORD error, const char* afterTool = nullptr) {
        const std::wstring log = m_toolLog;
        const std::string after = afterTool ? afterTool : "";
        // Once failing, always failing: the log is read only until the tool's run shows.
        auto failing = std::make_shared<std::atomic<bool>>(after.empty());
        CSpooler::SetListFailureForTests([log, after, error, failing](const char*) {
            if (!*failing && ReadFile(log).find(after) != std::string::npos)
                *failing = true;
            return *failing ? error : DWORD(0);
        });
    }
    void ClickSearch(DialogThread& run, const char* what) {
        const size_t mark = AppTraceLines(m_home).size();
        // The Search button's search runs on the UI thread: the message returns after it.
        SendMessageW(run.Dlg().m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_SEARCH, BN_CLICKED),
                     reinterpret_cast<LPARAM>(run.Item(IDC_BUTTON_SEARCH)));
        KeepJobTrace(mark);
        Show(run, what);
    }
};
class FaultsNames : public FaultsSpooler {};

TEST_F(FaultsInstall, AFailingToolLeavesNoPortOfTheJobAndTheNextInstallWorks) {
    NETNS_SET("install");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    ASSERT_TRUE(Step(run, "install, the tool fails (exit 1603)", kInstall, {kFirst}, L"install"));
    ExpectLeft(run, kFirst, L"QZ RV100", kNothing);
    ExpectSaid(run, L"Installation failed: 10.231.7.2 (port removed)",
               {L"Adding port, ipAddress : 10.231.7.2", L"Install command failed : exit code 1603",
                L"Port 10.231.7.2 removed: no printer uses it"},
               {L"success"});

    ASSERT_TRUE(Step(run, "install again, the tool works", kInstall, {kFirst}));
    ExpectLeft(run, kFirst, L"QZ RV100", kAll);
    ExpectSaid(run, L"Installation was successful", {L"installion end"},
               {L"failed", L"Port 10.231.7.2"});
}

TEST_F(FaultsInstall, APortThatWasThereBeforeTheJobIsKept) {
    NETNS_SET("install");
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, PortKey(kFirst).c_str(), 0,
                                             nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    RegCloseKey(key);
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    ASSERT_TRUE(Step(run, "install, the tool fails, the port was there before", kInstall, {kFirst},
                     L"install"));
    ExpectLeft(run, kFirst, L"QZ RV100", {false, true, false, false});
    ExpectSaid(run, L"Installation failed: 10.231.7.2 (port kept)",
               {L"Install command failed : exit code 1603",
                L"Port 10.231.7.2 kept: it was there before the installation"},
               {L"success"});
}

TEST_F(FaultsInstall, TwoDialogsOnOneAddressReportThePortAsItIsWhenTheySettleIt) {
    NETNS_SET("install");
    CNetPrinterJobs jobsA, jobsB;
    DialogThread a(&jobsA);
    ASSERT_TRUE(Listed(a)) << "A: the two namespace printers were not listed";
    DialogThread b(&jobsB);
    ASSERT_TRUE(Listed(b)) << "B: the two namespace printers were not listed";
    const std::wstring releaseB = testenv::UniqueName(L"kestrion_release_b");
    m_releaseB = CreateEventW(nullptr, TRUE, FALSE, releaseB.c_str());
    ASSERT_NE(nullptr, m_releaseB);
    auto click = [](DialogThread& run) {
        SendMessageW(run.Dlg().m_hWnd, WM_COMMAND, MAKEWPARAM(kInstall, BN_CLICKED),
                     reinterpret_cast<LPARAM>(run.Item(kInstall)));
    };
    const size_t mark = AppTraceLines(m_home).size();
    // A's click makes the port, and its tool is held; B's click finds the port there, and
    // its tool is held by an event of its own.
    Faults(nullptr, L"install");
    Select(a, {kFirst});
    click(a);
    ASSERT_TRUE(WaitFor([this] { return Holding() == 1; })) << ReadFile(m_toolLog);
    SetEnvironmentVariableW(L"KESTRION_RELEASE", releaseB.c_str());
    Select(b, {kFirst});
    click(b);
    ASSERT_TRUE(WaitFor([this] { return Holding() == 2; })) << ReadFile(m_toolLog);
    // A's tool ends having done nothing: A takes back the port its click made.
    SetEvent(m_release);
    ASSERT_TRUE(WaitFor([&a] { return a.Dlg().m_bInstallIdle.load(); }, 180000));
    KeepJobTrace(mark);
    Show(a, "dialog A: install, the tool ends having done nothing, B's run still held");
    ExpectLeft(a, kFirst, L"QZ RV100", kNothing);
    ExpectSaid(a, L"Installation failed: 10.231.7.2 (port removed)",
               {L"Port 10.231.7.2 removed: no printer uses it"}, {L"success"});
    // B's tool ends the same way: the port B found is gone, and B says so.
    const size_t markB = AppTraceLines(m_home).size();
    SetEvent(m_releaseB);
    ASSERT_TRUE(WaitFor([&b] { return b.Dlg().m_bInstallIdle.load(); }, 180000));
    KeepJobTrace(markB);
    Show(b, "dialog B: install after A's, its port found there before and gone since");
    ExpectLeft(b, kFirst, L"QZ RV100", kNothing);
    ExpectSaid(b, L"Installation failed: 10.231.7.2 (port gone)",
               {L"Port 10.231.7.2 gone: it was there before the installation and is no more"},
               {L"kept", L"success"});
}

// A port key that cannot be read tells neither whether the port was there before the click
// nor whether the click made it: the job leaves it as it is and says it could not read it.
TEST_F(FaultsInstall, APortKeyThatCannotBeReadIsLeftAndNamedUnread) {
    NETNS_SET("install");
    ASSERT_TRUE(MakeDeniedKey(PortKey(kFirst).c_str()));
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    ASSERT_TRUE(Step(run, "install, the tool fails, the port's key cannot be read", kInstall,
                     {kFirst}, L"install"));
    ExpectSaid(run, L"Installation failed: 10.231.7.2 (port not read)",
               {L"Install command failed : exit code 1603",
                L"Port 10.231.7.2 not checked: its key could not be read (error 5)"},
               {L"success", L"removed", L"gone", L"was not added"});
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_ACCESS_DENIED,
              RegOpenKeyExW(HKEY_LOCAL_MACHINE, PortKey(kFirst).c_str(), 0, KEY_READ, &key))
        << "the key was touched";
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_LOCAL_MACHINE, PortKey(kFirst).c_str()));
}

TEST_F(FaultsInstall, AToolThatHangsPastItsWaitLeavesNoPortOfTheJob) {
    NETNS_SET("install");
    // The job's wait, shortened: the held tool outlasts any wait until the test ends it.
    CNetPrinterJobs::Options options;
    options.toolWaitMs = 5000;
    CNetPrinterJobs jobs(options);
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    ASSERT_TRUE(Step(run, "install, the tool hangs past the job's wait", kInstall, {kFirst},
                     nullptr, L"install"));
    EXPECT_EQ(1, Holding()) << ReadFile(m_toolLog);
    ExpectLeft(run, kFirst, L"QZ RV100", kNothing);
    ExpectSaid(run, L"Installation failed: 10.231.7.2 (port removed)",
               {L"WAIT_TIMEOUT", L"Install command failed : no end within 5000 ms",
                L"Port 10.231.7.2 removed: no printer uses it"},
               {L"success"});

    SetEvent(m_release);
    ASSERT_TRUE(WaitFor([this] { return Holding() == 0; })) << ReadFile(m_toolLog);
    EXPECT_FALSE(HasPrinterOn(kFirst)) << "the released tool did something";
}

TEST_F(FaultsInstall, OfTwoSelectedTheFailingSecondLeavesNoPortAndTheFirstIsInstalled) {
    NETNS_SET("install");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    // The job takes the rows in list order, which follows discovery.
    const bool firstLeads = RowOf(run, kFirst) < RowOf(run, kSecond);
    const std::wstring good = firstLeads ? kFirst : kSecond;
    const std::wstring bad = firstLeads ? kSecond : kFirst;
    ASSERT_TRUE(Step(run, "install of two, the tool fails for the second", kInstall,
                     {kFirst, kSecond}, (L"install /port:" + bad).c_str()));
    ExpectLeft(run, good.c_str(), firstLeads ? L"QZ RV100" : L"QZ RV303", kAll);
    ExpectLeft(run, bad.c_str(), firstLeads ? L"QZ RV303" : L"QZ RV100", kNothing);
    ExpectSaid(run, L"Installation failed: " + bad + L" (port removed)",
               {L"Install command failed : exit code 1603",
                L"Port " + bad + L" removed: no printer uses it"},
               {L"Port " + good});
}

TEST_F(FaultsUninstall, AFailingRemovalKeepsPrinterPortAndDriverAndTheTraceSaysSo) {
    NETNS_SET("uninstall");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    ASSERT_TRUE(Step(run, "install", kInstall, {kFirst}));
    ExpectLeft(run, kFirst, L"QZ RV100", kAll);

    ASSERT_TRUE(
        Step(run, "uninstall, both removals fail (exit 1603)", kUninstall, {kFirst}, L"remove"));
    ExpectLeft(run, kFirst, L"QZ RV100", kAll);
    ExpectSaid(run, L"Uninstallation failed: 10.231.7.2, driver QZ RV100",
               {L"Uninstall printer command failed : exit code 1603", L"10.231.7.2 address is used",
                L"Uninstall driver command failed : exit code 1603"},
               {L"success"});

    ASSERT_TRUE(Step(run, "uninstall again, the tool works", kUninstall, {kFirst}));
    ExpectLeft(run, kFirst, L"QZ RV100", kNothing);
    ExpectSaid(run, L"Uninstallation was successful",
               {L"Uninstallation printer was successful", L"QZ RV100 Uninstall Driver success"},
               {L"failed"});
}

TEST_F(FaultsUninstall, AFailingDriverRemovalAfterTheRemovedPrinterIsReported) {
    NETNS_SET("uninstall");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    ASSERT_TRUE(Step(run, "install", kInstall, {kFirst}));
    ExpectLeft(run, kFirst, L"QZ RV100", kAll);

    ASSERT_TRUE(Step(run, "uninstall, the driver removal fails (exit 1603)", kUninstall, {kFirst},
                     L"remove /driver:"));
    // The driver left behind keeps its row offering Uninstall (beside Install).
    ExpectLeft(run, kFirst, L"QZ RV100", {false, false, false, true});
    EXPECT_EQ(L"QZ RV100 (driver only)", run.Cell(RowOf(run, kFirst), 2));
    Select(run, {kFirst});
    EXPECT_TRUE(IsWindowEnabled(run.Item(kUninstall))) << "the driver's removal is not offered";
    EXPECT_TRUE(IsWindowEnabled(run.Item(kInstall))) << "the printer's install is not offered";
    ExpectSaid(run, L"Uninstallation failed: driver QZ RV100",
               {L"Uninstallation printer was successful",
                L"Uninstall driver command failed : exit code 1603",
                L"Driver QZ RV100 is still there after its removal"},
               {L"Uninstall Driver success"});
}

// The tool's word is not taken: removals that end with 0 having done nothing are failures,
// and what is left is named.
// The port deletion runs after each removed printer for every selected row: the port that
// the first round deleted is found gone by the second, which is no failed delete.
TEST_F(FaultsUninstall, APortDeletedByAnEarlierRoundIsAlreadyGoneNotFailed) {
    NETNS_SET("uninstall");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    ASSERT_TRUE(Step(run, "install of two", kInstall, {kFirst, kSecond}));
    ExpectLeft(run, kFirst, L"QZ RV100", kAll);
    ExpectLeft(run, kSecond, L"QZ RV303", kAll);

    ASSERT_TRUE(Step(run, "uninstall of two", kUninstall, {kFirst, kSecond}));
    ExpectLeft(run, kFirst, L"QZ RV100", kNothing);
    ExpectLeft(run, kSecond, L"QZ RV303", kNothing);
    ExpectSaid(run, L"Uninstallation was successful",
               {L"Registry delete success", L"Registry key already gone"},
               {L"Registry delete failed", L"Registry open error"});
}

TEST_F(FaultsUninstall, RemovalsThatExitZeroHavingDoneNothingAreNotTakenAsDone) {
    NETNS_SET("uninstall");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    ASSERT_TRUE(Step(run, "install", kInstall, {kFirst}));
    ExpectLeft(run, kFirst, L"QZ RV100", kAll);

    ASSERT_TRUE(Step(run, "uninstall, both removals exit 0 having done nothing", kUninstall,
                     {kFirst}, nullptr, nullptr, L"remove"));
    ExpectLeft(run, kFirst, L"QZ RV100", kAll);
    ExpectSaid(run, L"Uninstallation failed: 10.231.7.2, driver QZ RV100",
               {L"Printer QZ RV100 is still there after its removal",
                L"Driver QZ RV100 is still there after its removal"},
               {L"successful", L"success", L"failed : exit code"});

    ASSERT_TRUE(Step(run, "uninstall, the driver removal exits 0 having done nothing", kUninstall,
                     {kFirst}, nullptr, nullptr, L"remove /driver:"));
    ExpectLeft(run, kFirst, L"QZ RV100", {false, false, false, true});
    EXPECT_EQ(L"QZ RV100 (driver only)", run.Cell(RowOf(run, kFirst), 2));
    // The next step selects the row and finds Uninstall offered.
    ExpectSaid(run, L"Uninstallation failed: driver QZ RV100",
               {L"Uninstallation printer was successful",
                L"Driver QZ RV100 is still there after its removal"},
               {L"Uninstall Driver success"});

    ASSERT_TRUE(
        Step(run, "uninstall of the driver left behind, the tool works", kUninstall, {kFirst}));
    ExpectLeft(run, kFirst, L"QZ RV100", kNothing);
    ExpectSaid(run, L"Uninstallation was successful",
               {L"Printer QZ RV100 is not there : no printer to remove",
                L"QZ RV100 Uninstall Driver success"},
               {L"failed", L"Uninstall printer command"});
}

// A printer list that cannot be read is no empty list: with this process's list calls
// failing (the tool's own work), an install the tool completed keeps its port, an uninstall
// removes nothing, and a search draws no row as installed or not; each says why.
TEST_F(FaultsSpooler, APrinterListThatCannotBeReadChangesNothing) {
    NETNS_SET("spooler");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    ASSERT_TRUE(Step(run, "install of the first, the lists readable", kInstall, {kFirst}));
    ExpectLeft(run, kFirst, L"QZ RV100", kAll);

    // The tool makes the printer, then the list cannot be read (the spooler not available).
    const std::vector<std::wstring> portsBefore = PortKeys();
    FailLists(1722, "[install] [/name:QZ RV303]");
    ASSERT_TRUE(Step(run, "install of the second; the printer list fails once the tool has run",
                     kInstall, {kSecond}));
    ExpectUntold(run, kSecond, L"QZ RV303", kAll);
    ExpectUntold(run, kFirst, L"QZ RV100", kAll);
    ExpectSaid(run,
               L"Installation not checked: the printer list could not be read (error 1722): "
               L"10.231.7.3 (port kept)",
               {L"Install command : ", L"Port 10.231.7.3 kept: the printer list could not be read "
                                       L"(error 1722)"},
               {L"removed", L"success"});
    EXPECT_EQ(portsBefore.size() + 1, PortKeys().size()) << "the new printer's port is gone";
    EXPECT_FALSE(IsWindowEnabled(run.Item(kInstall))) << "an untold row offers Install";
    EXPECT_FALSE(IsWindowEnabled(run.Item(kUninstall))) << "an untold row offers Uninstall";

    // The lists readable for the search, failing (access denied) from the Uninstall on.
    CSpooler::SetListFailureForTests(nullptr);
    ClickSearch(run, "search, the lists readable again");
    ExpectLeft(run, kFirst, L"QZ RV100", kAll);
    ExpectLeft(run, kSecond, L"QZ RV303", kAll);
    const std::vector<std::wstring> printersBefore = PrinterTexts();
    const std::vector<std::wstring> keysBefore = PortKeys();
    const std::vector<std::wstring> driversBefore = Drivers();
    Select(run, {kFirst, kSecond});
    EXPECT_TRUE(IsWindowEnabled(run.Item(kUninstall)));
    FailLists(ERROR_ACCESS_DENIED);
    const size_t mark = AppTraceLines(m_home).size();
    ASSERT_TRUE(run.RunJob(kUninstall, run.Dlg().m_bUnInstallIdle));
    KeepJobTrace(mark);
    Show(run, "uninstall of both, the printer list cannot be read (error 5)");
    EXPECT_EQ(printersBefore, PrinterTexts());
    EXPECT_EQ(keysBefore, PortKeys());
    EXPECT_EQ(driversBefore, Drivers());
    ExpectUntold(run, kFirst, L"QZ RV100", kAll);
    ExpectUntold(run, kSecond, L"QZ RV303", kAll);
    const bool firstLeads = RowOf(run, kFirst) < RowOf(run, kSecond);
    ExpectSaid(run,
               std::wstring(L"Uninstallation not checked: the printer list could not be read "
                            L"(error 5): ") +
                   (firstLeads ? L"10.231.7.2, 10.231.7.3" : L"10.231.7.3, 10.231.7.2"),
               {L"Nothing of 10.231.7.2 removed : the printer list could not be read (error 5)"},
               {L"Uninstall printer command", L"Uninstall driver command", L"Registry delete",
                L"success"});

    // The search itself: no row drawn as installed or not, and the status says why.
    ClickSearch(run, "search, the printer list cannot be read (error 5)");
    ExpectUntold(run, kFirst, L"QZ RV100", kAll);
    EXPECT_EQ(L"The printer list could not be read (error 5)", run.Text(IDC_STATIC_STATUS));
    EXPECT_EQ(printersBefore, PrinterTexts());
    EXPECT_EQ(keysBefore, PortKeys());
}

// The spooler names drivers without regard to case: a driver that a user's queue uses under
// another case is not left behind, and stays.
TEST_F(FaultsNames, ADriverAQueueUsesUnderAnotherCaseIsNeverOfferedForRemoval) {
    NETNS_SET("names");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    ASSERT_TRUE(Step(run, "install", kInstall, {kFirst}));
    ASSERT_TRUE(Step(run, "uninstall, the driver removal fails: the driver is left", kUninstall,
                     {kFirst}, L"remove /driver:"));
    EXPECT_EQ(L"QZ RV100 (driver only)", run.Cell(RowOf(run, kFirst), 2));
    // The user's queue, made with the driver's name in lower case.
    ASSERT_EQ(0u, kestrion::InstallPrinter(L"Shipping", L"qz rv100", L"10.231.7.9", false));
    ClickSearch(run, "search, a user's queue Shipping on driver \"qz rv100\"");
    ExpectLeft(run, kFirst, L"QZ RV100", {false, false, false, true});
    EXPECT_EQ(L"Not Installed", run.Cell(RowOf(run, kFirst), 2));
    Select(run, {kFirst});
    EXPECT_FALSE(IsWindowEnabled(run.Item(kUninstall))) << "the used driver's removal is offered";
    EXPECT_TRUE(IsWindowEnabled(run.Item(kInstall)));
    // The tool stand-in refuses as the spooler does: the driver is in use.
    EXPECT_EQ(static_cast<unsigned long>(ERROR_PRINTER_DRIVER_IN_USE),
              kestrion::RemoveDriver(L"QZ RV100"));
    bool shipping = false;
    for (const Printer& p : Printers())
        if (p.name == L"Shipping")
            shipping = CSpooler::SameName(XStringW(p.driver.c_str()), XStringW(L"QZ RV100"));
    EXPECT_TRUE(shipping) << "the user's queue lost its driver";
    EXPECT_TRUE(DriverInstalled(L"QZ RV100"));
}

// A port is the address only when its name reads as the address: queues on " 10.231.7.2" and
// "10.231.7.2 " are on other ports in the list, the port step and the removal alike.
TEST_F(FaultsNames, PortNamesWithSpacesAreOtherPortsInEveryStep) {
    NETNS_SET("names");
    ASSERT_EQ(0u, kestrion::InstallPrinter(L"QZ RV100", L"QZ RV100", L" 10.231.7.2", false));
    ASSERT_EQ(0u, kestrion::InstallPrinter(L"QZ RV100 right", L"QZ RV100", L"10.231.7.2 ", false));
    const std::vector<std::wstring> spaced = PrinterTexts();
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    Show(run, "search beside queues on \" 10.231.7.2\" and \"10.231.7.2 \"");
    ExpectLeft(run, kFirst, L"QZ RV100", {false, false, false, true});
    EXPECT_EQ(L"Not Installed", run.Cell(RowOf(run, kFirst), 2)) << "the driver is in use";

    ASSERT_TRUE(
        Step(run, "install: a port of the address and a queue of its own", kInstall, {kFirst}));
    ExpectLeft(run, kFirst, L"QZ RV100", kAll);
    EXPECT_EQ(L"QZ RV100 #2", run.Cell(RowOf(run, kFirst), 2));
    EXPECT_EQ(L"Installation was successful", run.Text(IDC_STATIC_STATUS));

    ASSERT_TRUE(Step(run,
                     "uninstall: that queue and port go, the spaced queues and the driver stay",
                     kUninstall, {kFirst}));
    ExpectLeft(run, kFirst, L"QZ RV100", {false, false, false, true});
    EXPECT_EQ(spaced, PrinterTexts()) << "the spaced queues changed";
    ExpectSaid(run, L"Uninstallation was successful",
               {L"printerName : QZ RV100 #2", L"Registry delete success"},
               {L"Registry delete failed", L"Uninstall driver command"});
}

// Two queues on one address, as two dialogs installing at once leave them: the row's removal
// takes one, and the status names the row as still installed.
TEST_F(FaultsNames, ARowWhoseAddressKeepsAPrinterIsNamedStillInstalled) {
    NETNS_SET("names");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    ASSERT_TRUE(Step(run, "install", kInstall, {kFirst}));
    ASSERT_EQ(0u, kestrion::InstallPrinter(L"QZ RV100 #2", L"QZ RV100", kFirst));
    ASSERT_TRUE(
        Step(run, "uninstall of the row with two queues on its address", kUninstall, {kFirst}));
    ExpectLeft(run, kFirst, L"QZ RV100", kAll);
    EXPECT_EQ(L"QZ RV100 #2", run.Cell(RowOf(run, kFirst), 2));
    ExpectSaid(run, L"Uninstallation failed: 10.231.7.2 (still installed as QZ RV100 #2)",
               {L"printerName : QZ RV100", L"Uninstallation printer was successful",
                L"10.231.7.2 address is used"},
               {L"Uninstall driver command"});
}

}  // namespace
