// Install and uninstall runs that go wrong, through the real dialog and the real network
// search inside the namespaces of netns-run: two fake printers of the printer namespace
// (10.231.7.2 QZ RV100, 10.231.7.3 QZ RV303), the test port monitor, and the installation
// tool stand-in told to fail (KESTRION_FAIL) or to hang until the test releases it
// (KESTRION_HANG). After each run the port keys, printers and drivers of the prefix, the
// status and the job's trace lines are printed as one block of a table. The namespace driver
// runs this program once per set (DISCOVERY_SCENARIO "install" or "uninstall").
#include "InstallTestSupport.h"

#include <cstdio>
#include <cstdlib>

#include "KestrionSpool.h"
#include "XTrace.h"

using namespace installtest;

namespace {

const wchar_t kFirst[] = L"10.231.7.2";
const wchar_t kSecond[] = L"10.231.7.3";
const wchar_t kPortsRoot[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports";
// The job's own functions; the searches and spooler restarts between them are left out.
const wchar_t* const kJobFunctions[] = {
    L"::AddNetPort(",    L"::InstallLabelWindowsDriver(",   L"::UnInstallLabelWindowsPrinter(",
    L"::DeleteNetPort(", L"::UnInstallLabelWindowsDriver(", L"::GetUninstallDriverName("};

bool InSet(const char* name) {
    const char* set = std::getenv("DISCOVERY_SCENARIO");
    return set && std::string(set) == name;
}

#define FAULTS_SET(name)                                                                           \
    do {                                                                                           \
        if (!InSet(name))                                                                          \
            GTEST_SKIP() << "runs in set " name;                                                   \
        ASSERT_TRUE(testenv::OnlyTestNetworks())                                                   \
            << "refusing to broadcast outside the test namespaces";                                \
    } while (0)

std::vector<std::wstring> PortKeys() {
    std::vector<std::wstring> keys;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPortsRoot, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return keys;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        keys.push_back(name);
    }
    RegCloseKey(key);
    return keys;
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

std::vector<std::wstring> Drivers() {
    std::vector<std::wstring> out;
    DWORD needed = 0, count = 0;
    EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!EnumPrinterDriversW(nullptr, nullptr, 1, buffer.data(), needed, &needed, &count))
        return out;
    const DRIVER_INFO_1W* info = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        out.push_back(info[i].pName);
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

class FaultsNetnsTest : public InstallJobTest {
protected:
    void SetUp() override {
        InstallJobTest::SetUp();
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_home = std::wstring(temp) + L"faults_netns_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_home.c_str(), nullptr);
        XTrace::SetHomeFolder(XStringW(m_home.c_str()));
        const std::wstring release = testenv::UniqueName(L"kestrion_release");
        m_release = CreateEventW(nullptr, TRUE, FALSE, release.c_str());
        ASSERT_NE(nullptr, m_release);
        SetEnvironmentVariableW(L"KESTRION_RELEASE", release.c_str());
        Faults(nullptr, nullptr);
        RemoveTestPrinters();
    }
    void TearDown() override {
        // A held tool run ends, having done nothing, before the next test starts.
        if (m_release) {
            SetEvent(m_release);
            EXPECT_TRUE(WaitFor([this] { return Holding() == 0; })) << ReadFile(m_toolLog);
            CloseHandle(m_release);
        }
        Faults(nullptr, nullptr);
        RemoveTestPrinters();
        XTrace::SetHomeFolder(XStringW());
        InstallJobTest::TearDown();
    }

    // The tool stand-in's faults for the runs to come (null: none).
    static void Faults(const wchar_t* fail, const wchar_t* hang) {
        SetEnvironmentVariableW(L"KESTRION_FAIL", fail);
        SetEnvironmentVariableW(L"KESTRION_HANG", hang);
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
            if (p.port.compare(0, 9, L"10.231.7.") == 0)
                kestrion::RemovePrinter(p.name);
        for (const std::wstring& key : PortKeys())
            if (key.compare(0, 9, L"10.231.7.") == 0)
                RegDeleteKeyW(HKEY_LOCAL_MACHINE, (std::wstring(kPortsKey) + key).c_str());
        for (const std::wstring& driver : Drivers())
            if (driver.compare(0, 3, L"QZ ") == 0)
                kestrion::RemoveDriver(driver);
    }

    std::vector<std::wstring> TraceLines() const {
        std::vector<std::wstring> lines;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((m_home + L"\\Log\\*.log").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return lines;
        FindClose(find);
        const std::string bytes = ReadFile(m_home + L"\\Log\\" + data.cFileName);
        std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
        size_t start = 0;
        for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    // Clicks a job's button and keeps the trace lines of that job's own functions.
    bool Job(DialogThread& run, int button) {
        const size_t mark = TraceLines().size();
        const bool ended =
            run.RunJob(button, button == IDC_BUTTON_INSTALL ? run.Dlg().m_bInstallIdle
                                                            : run.Dlg().m_bUnInstallIdle);
        m_jobTrace.clear();
        const std::vector<std::wstring> lines = TraceLines();
        for (size_t i = mark; i < lines.size(); ++i)
            for (const wchar_t* function : kJobFunctions)
                if (lines[i].find(function) != std::wstring::npos) {
                    // Without the time: "Class::Method(line) :  text".
                    const size_t at = lines[i].find(L") ");
                    m_jobTrace.push_back(at == std::wstring::npos ? lines[i]
                                                                  : lines[i].substr(at + 2));
                    break;
                }
        return ended;
    }
    bool Traced(const std::wstring& part) const {
        for (const std::wstring& line : m_jobTrace)
            if (line.find(part) != std::wstring::npos)
                return true;
        return false;
    }

    // Selects exactly the rows of these addresses, as the user's clicks would.
    static void Select(DialogThread& run, std::vector<const wchar_t*> addresses) {
        HWND list = run.Item(IDC_LIST_SEARCHED_PRINTER);
        LVITEMW item = {};
        item.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(&item));
        item.state = LVIS_SELECTED;
        for (const wchar_t* address : addresses) {
            const int row = RowOf(run, address);
            ASSERT_GE(row, 0) << "no row for this address";
            SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
        }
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

    // The start-up search has ended and listed both namespace printers.
    static bool Listed(DialogThread& run) {
        return run.WaitSearched() && RowOf(run, kFirst) >= 0 && RowOf(run, kSecond) >= 0;
    }

    std::wstring m_home;
    HANDLE m_release = nullptr;
    std::vector<std::wstring> m_jobTrace;
};

class FaultsInstall : public FaultsNetnsTest {};
class FaultsUninstall : public FaultsNetnsTest {};

const std::wstring kFirstKey = std::wstring(kPortsKey) + kFirst;
const std::wstring kSecondKey = std::wstring(kPortsKey) + kSecond;

TEST_F(FaultsInstall, AFailingToolLeavesNoPortOfTheJobAndTheNextInstallWorks) {
    FAULTS_SET("install");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    Select(run, {kFirst});
    EXPECT_TRUE(IsWindowEnabled(run.Item(IDC_BUTTON_INSTALL)));
    Faults(L"install", nullptr);
    ASSERT_TRUE(Job(run, IDC_BUTTON_INSTALL));
    Show(run, "install, the tool fails (exit 1603)");
    EXPECT_EQ(L"QZ RV100:10.231.7.2:N", run.Record(RowOf(run, kFirst)));
    EXPECT_FALSE(KeyExists(kFirstKey.c_str())) << "the job's port stays";
    EXPECT_FALSE(HasPrinterOn(kFirst));
    EXPECT_FALSE(DriverInstalled(L"QZ RV100"));
    EXPECT_EQ(L"Installation failed: 10.231.7.2 (port removed)", run.Text(IDC_STATIC_STATUS));
    EXPECT_TRUE(Traced(L"Adding port, ipAddress : 10.231.7.2"));
    EXPECT_TRUE(Traced(L"Install command failed : exit code 1603"));
    EXPECT_TRUE(Traced(L"Port 10.231.7.2 removed: no printer uses it"));
    EXPECT_FALSE(Traced(L"success"));

    Faults(nullptr, nullptr);
    Select(run, {kFirst});
    ASSERT_TRUE(Job(run, IDC_BUTTON_INSTALL));
    Show(run, "install again, the tool works");
    EXPECT_EQ(L"QZ RV100:10.231.7.2:Y", run.Record(RowOf(run, kFirst)));
    EXPECT_TRUE(KeyExists(kFirstKey.c_str()));
    EXPECT_TRUE(HasPrinterOn(kFirst));
    EXPECT_EQ(L"Installation was successful", run.Text(IDC_STATIC_STATUS));
    EXPECT_FALSE(Traced(L"failed"));
    EXPECT_FALSE(Traced(L"Port 10.231.7.2"));
}

TEST_F(FaultsInstall, APortThatWasThereBeforeTheJobIsKept) {
    FAULTS_SET("install");
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFirstKey.c_str(), 0, nullptr, 0,
                                             KEY_WRITE, nullptr, &key, nullptr));
    RegCloseKey(key);
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    Select(run, {kFirst});
    Faults(L"install", nullptr);
    ASSERT_TRUE(Job(run, IDC_BUTTON_INSTALL));
    Show(run, "install, the tool fails, the port was there before");
    EXPECT_EQ(L"QZ RV100:10.231.7.2:N", run.Record(RowOf(run, kFirst)));
    EXPECT_TRUE(KeyExists(kFirstKey.c_str()));
    EXPECT_FALSE(HasPrinterOn(kFirst));
    EXPECT_EQ(L"Installation failed: 10.231.7.2 (port kept)", run.Text(IDC_STATIC_STATUS));
    EXPECT_TRUE(Traced(L"Install command failed : exit code 1603"));
    EXPECT_TRUE(Traced(L"Port 10.231.7.2 kept: it was there before the installation"));
    EXPECT_FALSE(Traced(L"success"));
}

TEST_F(FaultsInstall, AToolThatHangsPastItsWaitLeavesNoPortOfTheJob) {
    FAULTS_SET("install");
    // The job's wait, shortened: the held tool outlasts any wait until the test ends it.
    CNetPrinterJobs::Options options;
    options.toolWaitMs = 5000;
    CNetPrinterJobs jobs(options);
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    Select(run, {kFirst});
    Faults(nullptr, L"install");
    ASSERT_TRUE(Job(run, IDC_BUTTON_INSTALL));
    Show(run, "install, the tool hangs past the job's wait");
    EXPECT_EQ(1, Holding()) << ReadFile(m_toolLog);
    EXPECT_EQ(L"QZ RV100:10.231.7.2:N", run.Record(RowOf(run, kFirst)));
    EXPECT_FALSE(KeyExists(kFirstKey.c_str()));
    EXPECT_FALSE(HasPrinterOn(kFirst));
    EXPECT_EQ(L"Installation failed: 10.231.7.2 (port removed)", run.Text(IDC_STATIC_STATUS));
    EXPECT_TRUE(Traced(L"WAIT_TIMEOUT"));
    EXPECT_TRUE(Traced(L"Install command failed : no end within 5000 ms"));
    EXPECT_TRUE(Traced(L"Port 10.231.7.2 removed: no printer uses it"));
    EXPECT_FALSE(Traced(L"success"));

    SetEvent(m_release);
    ASSERT_TRUE(WaitFor([this] { return Holding() == 0; })) << ReadFile(m_toolLog);
    EXPECT_FALSE(HasPrinterOn(kFirst)) << "the released tool did something";
}

TEST_F(FaultsInstall, OfTwoSelectedTheFailingSecondLeavesNoPortAndTheFirstIsInstalled) {
    FAULTS_SET("install");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    // The job takes the rows in list order, which follows discovery.
    const bool firstLeads = RowOf(run, kFirst) < RowOf(run, kSecond);
    const std::wstring good = firstLeads ? kFirst : kSecond;
    const std::wstring bad = firstLeads ? kSecond : kFirst;
    Select(run, {kFirst, kSecond});
    Faults((L"install /port:" + bad).c_str(), nullptr);
    ASSERT_TRUE(Job(run, IDC_BUTTON_INSTALL));
    Show(run, "install of two, the tool fails for the second");
    EXPECT_EQ(L'Y', run.Record(RowOf(run, good.c_str())).back());
    EXPECT_EQ(L'N', run.Record(RowOf(run, bad.c_str())).back());
    EXPECT_TRUE(KeyExists((kPortsKey + good).c_str()));
    EXPECT_FALSE(KeyExists((kPortsKey + bad).c_str())) << "the second's port stays";
    EXPECT_TRUE(HasPrinterOn(good.c_str()));
    EXPECT_FALSE(HasPrinterOn(bad.c_str()));
    EXPECT_EQ(L"Installation failed: " + bad + L" (port removed)", run.Text(IDC_STATIC_STATUS));
    EXPECT_TRUE(Traced(L"Install command failed : exit code 1603"));
    EXPECT_TRUE(Traced(L"Port " + bad + L" removed: no printer uses it"));
    EXPECT_FALSE(Traced(L"Port " + good));
}

TEST_F(FaultsUninstall, AFailingRemovalKeepsPrinterPortAndDriverAndTheTraceSaysSo) {
    FAULTS_SET("uninstall");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    Select(run, {kFirst});
    ASSERT_TRUE(Job(run, IDC_BUTTON_INSTALL));
    ASSERT_EQ(L"QZ RV100:10.231.7.2:Y", run.Record(RowOf(run, kFirst)));

    Select(run, {kFirst});
    EXPECT_TRUE(IsWindowEnabled(run.Item(IDC_BUTTON_UNINSTALL)));
    Faults(L"remove", nullptr);
    ASSERT_TRUE(Job(run, IDC_BUTTON_UNINSTALL));
    Show(run, "uninstall, both removals fail (exit 1603)");
    EXPECT_EQ(L"QZ RV100:10.231.7.2:Y", run.Record(RowOf(run, kFirst)));
    EXPECT_TRUE(KeyExists(kFirstKey.c_str()));
    EXPECT_TRUE(HasPrinterOn(kFirst));
    EXPECT_TRUE(DriverInstalled(L"QZ RV100"));
    EXPECT_EQ(L"Uninstallation failed: 10.231.7.2, driver QZ RV100", run.Text(IDC_STATIC_STATUS));
    EXPECT_TRUE(Traced(L"Uninstall printer command failed : exit code 1603"));
    EXPECT_TRUE(Traced(L"10.231.7.2 address is used"));
    EXPECT_TRUE(Traced(L"Uninstall driver command failed : exit code 1603"));
    EXPECT_FALSE(Traced(L"success"));

    Faults(nullptr, nullptr);
    Select(run, {kFirst});
    ASSERT_TRUE(Job(run, IDC_BUTTON_UNINSTALL));
    Show(run, "uninstall again, the tool works");
    EXPECT_EQ(L"QZ RV100:10.231.7.2:N", run.Record(RowOf(run, kFirst)));
    EXPECT_FALSE(KeyExists(kFirstKey.c_str()));
    EXPECT_FALSE(HasPrinterOn(kFirst));
    EXPECT_FALSE(DriverInstalled(L"QZ RV100"));
    EXPECT_EQ(L"Uninstallation was successful", run.Text(IDC_STATIC_STATUS));
    EXPECT_TRUE(Traced(L"Uninstallation printer was successful"));
    EXPECT_TRUE(Traced(L"QZ RV100 Uninstall Driver success"));
    EXPECT_FALSE(Traced(L"failed"));
}

TEST_F(FaultsUninstall, AFailingDriverRemovalAfterTheRemovedPrinterIsReported) {
    FAULTS_SET("uninstall");
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(Listed(run)) << "the two namespace printers were not listed";
    Select(run, {kFirst});
    ASSERT_TRUE(Job(run, IDC_BUTTON_INSTALL));
    ASSERT_EQ(L"QZ RV100:10.231.7.2:Y", run.Record(RowOf(run, kFirst)));

    Select(run, {kFirst});
    Faults(L"remove /driver:", nullptr);
    ASSERT_TRUE(Job(run, IDC_BUTTON_UNINSTALL));
    Show(run, "uninstall, the driver removal fails (exit 1603)");
    EXPECT_EQ(L"QZ RV100:10.231.7.2:N", run.Record(RowOf(run, kFirst)));
    EXPECT_FALSE(KeyExists(kFirstKey.c_str()));
    EXPECT_FALSE(HasPrinterOn(kFirst));
    EXPECT_TRUE(DriverInstalled(L"QZ RV100"));
    EXPECT_EQ(L"Uninstallation failed: driver QZ RV100", run.Text(IDC_STATIC_STATUS));
    EXPECT_TRUE(Traced(L"Uninstallation printer was successful"));
    EXPECT_TRUE(Traced(L"Uninstall driver command failed : exit code 1603"));
    EXPECT_FALSE(Traced(L"Uninstall Driver success"));
}

}  // namespace
