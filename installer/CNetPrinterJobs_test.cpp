// Install and uninstall through the real dialog on a display: a loopback printer answers
// the model query, the test port monitor takes the port (its AddPort input is compared with
// bytes built from the port description's rules), the installation tool stand-in runs
// through cmd /c, and a recorder stands in for net.exe. Screenshots go to the artefacts.
#include "InstallTestSupport.h"

using namespace installtest;

namespace {

const std::wstring kPortKey = std::wstring(kPortsKey) + L"127.0.0.1";

TEST_F(InstallJobTest, InstallThenUninstallOneLoopbackPrinter) {
    QueryPrinter printer({{kQueryStatus, kStatusOk}, {kQueryModel, "RV100\r\n"}});
    CNetPrinterJobs::Options options;
    options.queryPort = printer.Port();
    options.findAddresses = [] {
        XStringWList list;
        list.Add(L"127.0.0.1");
        return list;
    };
    CNetPrinterJobs jobs(options);
    DialogThread run(&jobs);
    ASSERT_TRUE(run.WaitSearched());
    ASSERT_EQ(1, run.Dlg().m_PrinterList.GetCount());
    EXPECT_EQ(L"QZ RV100:127.0.0.1:N", run.Record(0));
    EXPECT_EQ(L"Not Installed", run.Cell(0, 2));
    EXPECT_TRUE(IsWindowEnabled(run.Item(IDC_BUTTON_INSTALL)));
    SaveWindowShot(run.Dlg().m_hWnd, m_artefacts + L"\\install_1_found.bmp");

    ASSERT_TRUE(run.RunJob(IDC_BUTTON_INSTALL, run.Dlg().m_bInstallIdle));
    std::string dump = ReadFile(m_artefacts + L"\\AddPort_127.0.0.1.bin");
    EXPECT_EQ(GoldenPortData(L"127.0.0.1"), dump) << "AddPort input of " << dump.size() << " bytes";
    EXPECT_TRUE(KeyExists(kPortKey.c_str()));
    ASSERT_EQ(1, run.Dlg().m_PrinterList.GetCount());
    EXPECT_EQ(L"QZ RV100:127.0.0.1:Y", run.Record(0));
    EXPECT_EQ(L"QZ RV100", run.Cell(0, 2));
    EXPECT_EQ(L"Installation was successful", run.Text(IDC_STATIC_STATUS));
    SaveWindowShot(run.Dlg().m_hWnd, m_artefacts + L"\\install_2_installed.bmp");

    ASSERT_TRUE(run.RunJob(IDC_BUTTON_UNINSTALL, run.Dlg().m_bUnInstallIdle));
    ASSERT_EQ(1, run.Dlg().m_PrinterList.GetCount());
    EXPECT_EQ(L"QZ RV100:127.0.0.1:N", run.Record(0));
    EXPECT_EQ(L"Not Installed", run.Cell(0, 2));
    EXPECT_FALSE(KeyExists(kPortKey.c_str()));
    EXPECT_FALSE(DriverInstalled(L"QZ RV100"));
    EXPECT_EQ(L"Uninstallation was successful", run.Text(IDC_STATIC_STATUS));
    std::string net = ReadFile(m_netLog);
    EXPECT_NE(std::string::npos, net.find("net stop spooler")) << net;
    EXPECT_NE(std::string::npos, net.find("net start spooler")) << net;
    SaveWindowShot(run.Dlg().m_hWnd, m_artefacts + L"\\install_3_removed.bmp");
}

}  // namespace

namespace {

CNetPrinterJobs::Options LoopbackOptions(const QueryPrinter& printer) {
    CNetPrinterJobs::Options options;
    options.queryPort = printer.Port();
    options.findAddresses = [] {
        XStringWList list;
        list.Add(L"127.0.0.1");
        return list;
    };
    return options;
}

// A reply that tries to run a command and to name another address installs the matched
// model's own name on the queried address, and runs nothing.
TEST_F(InstallJobTest, HostileModelReplyRunsNothing) {
    std::wstring marker = m_artefacts + L"\\hostile_ran.txt";
    DeleteFileW(marker.c_str());
    std::string markerA(marker.begin(), marker.end());
    QueryPrinter printer({{kQueryStatus, kStatusOk},
                          {kQueryModel, "RV200:10.9.9.9\" & echo x > " + markerA + " & rem \r\n"}});
    CNetPrinterJobs jobs(LoopbackOptions(printer));
    DialogThread run(&jobs);
    ASSERT_TRUE(run.WaitSearched());
    ASSERT_EQ(1, run.Dlg().m_PrinterList.GetCount());
    EXPECT_EQ(L"QZ RV200:127.0.0.1:N", run.Record(0));
    ASSERT_TRUE(run.RunJob(IDC_BUTTON_INSTALL, run.Dlg().m_bInstallIdle));
    EXPECT_EQ(L"QZ RV200:127.0.0.1:Y", run.Record(0));
    std::string tool = ReadFile(m_toolLog);
    EXPECT_NE(std::string::npos,
              tool.find("[/name:QZ RV200] [/model:QZ RV200] [/port:127.0.0.1] -> 0"))
        << tool;
    EXPECT_EQ(std::string::npos, tool.find("10.9.9.9")) << tool;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(marker.c_str()));
    ASSERT_TRUE(run.RunJob(IDC_BUTTON_UNINSTALL, run.Dlg().m_bUnInstallIdle));
    EXPECT_EQ(L"QZ RV200:127.0.0.1:N", run.Record(0));
}

// Without the tool the command processor still runs and ends; the closing search shows the
// printer uninstalled, and the status says so in place of a success.
TEST_F(InstallJobTest, MissingToolReportsThePrinterNotInstalled) {
    std::wstring empty = m_artefacts + L"\\no_tool";
    CreateDirectoryW(empty.c_str(), nullptr);
    SetCurrentDirectoryW(empty.c_str());
    QueryPrinter printer({{kQueryStatus, kStatusOk}, {kQueryModel, "RV303\r\n"}});
    CNetPrinterJobs jobs(LoopbackOptions(printer));
    DialogThread run(&jobs);
    ASSERT_TRUE(run.WaitSearched());
    ASSERT_TRUE(run.RunJob(IDC_BUTTON_INSTALL, run.Dlg().m_bInstallIdle));
    EXPECT_EQ(L"QZ RV303:127.0.0.1:N", run.Record(0));
    EXPECT_EQ(L"Installation failed: 127.0.0.1", run.Text(IDC_STATIC_STATUS));
    SetCurrentDirectoryW(testenv::ProgramDir().c_str());
}

// When no process can be started at all, the uninstall job goes through its rows, ends with
// the search, and says which printer is still installed.
TEST_F(InstallJobTest, UninstallWithoutProcessesReportsThePrinterStillInstalled) {
    QueryPrinter printer({{kQueryStatus, kStatusOk}, {kQueryModel, "RV203\r\n"}});
    CNetPrinterJobs jobs(LoopbackOptions(printer));
    DialogThread run(&jobs);
    ASSERT_TRUE(run.WaitSearched());
    ASSERT_TRUE(run.RunJob(IDC_BUTTON_INSTALL, run.Dlg().m_bInstallIdle));
    ASSERT_EQ(L"QZ RV203:127.0.0.1:Y", run.Record(0));
    std::wstring empty = m_artefacts + L"\no_system";
    CreateDirectoryW(empty.c_str(), nullptr);
    CSpooler::SetSystemFolderForTests(empty.c_str());
    ASSERT_TRUE(run.RunJob(IDC_BUTTON_UNINSTALL, run.Dlg().m_bUnInstallIdle));
    EXPECT_EQ(L"QZ RV203:127.0.0.1:Y", run.Record(0));
    EXPECT_EQ(L"Uninstallation failed: 127.0.0.1", run.Text(IDC_STATIC_STATUS));
    CSpooler::SetSystemFolderForTests(m_system.c_str());
    ASSERT_TRUE(run.RunJob(IDC_BUTTON_UNINSTALL, run.Dlg().m_bUnInstallIdle));
    EXPECT_EQ(L"QZ RV203:127.0.0.1:N", run.Record(0));
}

}  // namespace
