// The install and uninstall jobs without a window: a recording view stands in for the
// dialog, a loopback printer answers the model query, the test port monitor takes the port,
// the installation tool stand-in runs through cmd /c, and a recorder stands in for net.exe.
#include "InstallTestSupport.h"

#include "CPortMonitor.h"

#include <memory>

using namespace installtest;

namespace {

// A reply that tries to run a command and to name another address installs the matched
// model's own name on the queried address, and runs nothing.
TEST_F(InstallJobTest, HostileModelReplyRunsNothing) {
    std::wstring marker = m_artefacts + L"\\hostile_ran.txt";
    DeleteFileW(marker.c_str());
    std::string markerA(marker.begin(), marker.end());
    QueryPrinter printer({{kQueryStatus, kStatusOk},
                          {kQueryModel, "RV200:10.9.9.9\" & echo x > " + markerA + " & rem \r\n"}});
    CNetPrinterJobs jobs(LoopbackOptions(printer));
    RecordingView view;
    view.Search(jobs);
    ASSERT_EQ(1u, view.records.size());
    EXPECT_EQ(L"QZ RV200:127.0.0.1:N", view.Record(0));
    view.Install(jobs);
    EXPECT_EQ(L"QZ RV200:127.0.0.1:Y", view.Record(0));
    std::string tool = ReadFile(m_toolLog);
    EXPECT_NE(std::string::npos,
              tool.find("[/name:QZ RV200] [/model:QZ RV200] [/port:127.0.0.1] -> 0"))
        << tool;
    EXPECT_EQ(std::string::npos, tool.find("10.9.9.9")) << tool;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(marker.c_str()));
    view.Uninstall(jobs);
    EXPECT_EQ(L"QZ RV200:127.0.0.1:N", view.Record(0));
}

// Without the tool the command processor still runs and ends; the closing search shows the
// printer uninstalled, and the status says so in place of a success, and that the port the
// job added went with it.
TEST_F(InstallJobTest, MissingToolReportsThePrinterNotInstalled) {
    std::wstring empty = m_artefacts + L"\\no_tool";
    CreateDirectoryW(empty.c_str(), nullptr);
    SetCurrentDirectoryW(empty.c_str());
    QueryPrinter printer({{kQueryStatus, kStatusOk}, {kQueryModel, "RV303\r\n"}});
    CNetPrinterJobs jobs(LoopbackOptions(printer));
    RecordingView view;
    view.Search(jobs);
    view.Install(jobs);
    EXPECT_EQ(L"QZ RV303:127.0.0.1:N", view.Record(0));
    EXPECT_EQ(L"Installation failed: 127.0.0.1 (port removed)", view.Status());
    EXPECT_FALSE(KeyExists((std::wstring(kPortsKey) + L"127.0.0.1").c_str()));
    SetCurrentDirectoryW(testenv::ProgramDir().c_str());
}

// The search's end status says how the search ended: a close that its time cut left replies
// unread, so the list may lack a printer that answered; an interface list not had is no
// search at all. What was read is listed either way.
TEST_F(InstallJobTest, ASearchThatLeftRepliesUnreadSaysSo) {
    QueryPrinter printer({{kQueryStatus, kStatusOk}, {kQueryModel, "RV303\r\n"}});
    const struct {
        int closeLate;
        DWORD listFailure;
        const wchar_t* status;
    } cases[] = {
        {0, 0, L""},
        {1, 0, L"Not every printer's reply could be read: search again"},
        {2, 10050, L"The network could not be searched (error 10050)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        CNetPrinterJobs::Options options = LoopbackOptions(printer);
        options.findAddresses = [&c](CQVMUdpScanner::ScanEnd& end) {
            end.closeLate = c.closeLate;
            end.readAtClose = 307;
            end.listFailure = c.listFailure;
            return std::vector<IPv4Address>{IPv4Address::FromBytes(127, 0, 0, 1)};
        };
        CNetPrinterJobs jobs(options);
        RecordingView view;
        view.Search(jobs);
        EXPECT_EQ(L"QZ RV303:127.0.0.1:N", view.Record(0));
        EXPECT_EQ(std::wstring(c.status), jobs.SearchEndStatus().GetBuffer());
    }
}

// A printer the closing search does not find again (busy on its one connection, a reply
// lost) is judged by the spooler: installed when its printer is there, failed when it is not.
TEST_F(InstallJobTest, APrinterTheClosingSearchMissesIsJudgedByTheSpooler) {
    std::wstring empty = m_artefacts + L"\\no_tool_missed";
    CreateDirectoryW(empty.c_str(), nullptr);
    QueryPrinter printer({{kQueryStatus, kStatusOk}, {kQueryModel, "RV103\r\n"}});
    for (const bool withTool : {true, false}) {
        SCOPED_TRACE(withTool ? "with the tool" : "without the tool");
        SetCurrentDirectoryW(withTool ? testenv::ProgramDir().c_str() : empty.c_str());
        CNetPrinterJobs::Options options = LoopbackOptions(printer);
        auto searches = std::make_shared<int>(0);
        options.findAddresses = [searches](CQVMUdpScanner::ScanEnd&) {
            // Only the first search finds it.
            return ++*searches == 1 ? std::vector<IPv4Address>{IPv4Address::FromBytes(127, 0, 0, 1)}
                                    : std::vector<IPv4Address>{};
        };
        CNetPrinterJobs jobs(options);
        RecordingView view;
        view.Search(jobs);
        ASSERT_EQ(L"QZ RV103:127.0.0.1:N", view.Record(0));
        view.Install(jobs);
        EXPECT_TRUE(view.records.empty());
        EXPECT_EQ(withTool ? L"Installation was successful"
                           : L"Installation failed: 127.0.0.1 (port removed)",
                  view.Status());
        if (withTool) {
            *searches = 0;
            view.Search(jobs);
            EXPECT_EQ(L"QZ RV103:127.0.0.1:Y", view.Record(0));
            view.Uninstall(jobs);
        }
    }
    SetCurrentDirectoryW(testenv::ProgramDir().c_str());
}

// When no process can be started at all, the uninstall job goes through its rows, ends with
// the search, and says which printer is still installed.
TEST_F(InstallJobTest, UninstallWithoutProcessesReportsThePrinterStillInstalled) {
    QueryPrinter printer({{kQueryStatus, kStatusOk}, {kQueryModel, "RV203\r\n"}});
    CNetPrinterJobs jobs(LoopbackOptions(printer));
    RecordingView view;
    view.Search(jobs);
    view.Install(jobs);
    ASSERT_EQ(L"QZ RV203:127.0.0.1:Y", view.Record(0));
    std::wstring empty = m_artefacts + L"\\no_system";
    CreateDirectoryW(empty.c_str(), nullptr);
    CSpooler::SetSystemFolderForTests(empty.c_str());
    view.Uninstall(jobs);
    EXPECT_EQ(L"QZ RV203:127.0.0.1:Y", view.Record(0));
    EXPECT_EQ(L"Uninstallation failed: 127.0.0.1", view.Status());
    CSpooler::SetSystemFolderForTests(m_system.c_str());
    view.Uninstall(jobs);
    EXPECT_EQ(L"QZ RV203:127.0.0.1:N", view.Record(0));
}

// The port key's witness: only a key that is not there reads as absent, and a key that was
// not there to delete is no failed delete; an open that failed otherwise tells nothing.
TEST(PortKeys, AbsentUnreadableAndGoneAreToldApart) {
    const IPv4Address address = IPv4Address::Parse(XStringW(L"10.231.9.77"));
    const std::wstring path = std::wstring(kPortsKey) + L"10.231.9.77";
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, (path + L"\\child").c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
    const struct {
        const char* what;
        bool make;   // the key is made first
        bool deny;   // with a DACL that grants nothing
        bool child;  // with a subkey of its own
        bool known;  // PortKeyExists
        bool exists;
        DWORD error;
        int deleted;  // DeletePortKey
    } cases[] = {
        {"no key", false, false, false, true, false, 0, CPortMonitor::kKeyGone},
        {"a key", true, false, false, true, true, 0, CPortMonitor::kKeyDeleted},
        {"a key that cannot be read", true, true, false, false, false, ERROR_ACCESS_DENIED,
         CPortMonitor::kKeyDeleted},
        {"a key with a subkey", true, false, true, true, true, 0, CPortMonitor::kKeyNotDeleted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.make) {
            HKEY key = nullptr;
            ASSERT_EQ(ERROR_SUCCESS,
                      RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                                      (c.child ? path + L"\\child" : path).c_str(), 0, nullptr, 0,
                                      KEY_WRITE, nullptr, &key, nullptr));
            RegCloseKey(key);
        }
        if (c.deny) {
            ASSERT_TRUE(MakeDeniedKey(path.c_str()));
        }
        const CSpooler::Answer<bool> there = CPortMonitor::PortKeyExists(address);
        EXPECT_EQ(c.known, there.known);
        EXPECT_EQ(c.exists, there.value);
        EXPECT_EQ(c.error, there.error);
        EXPECT_EQ(c.deleted, CPortMonitor::DeletePortKey(address));
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, (path + L"\\child").c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
    }
}

}  // namespace
