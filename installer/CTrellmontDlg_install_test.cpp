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
    CNetPrinterJobs jobs(LoopbackOptions(printer));
    DialogThread run(&jobs);
    ASSERT_TRUE(run.WaitSearched());
    ASSERT_EQ(1, run.Dlg().m_PrinterList.GetCount());
    EXPECT_EQ(L"QZ RV100:127.0.0.1:N", run.Record(0));
    EXPECT_EQ(L"Not Installed", run.Cell(0, 2));
    EXPECT_TRUE(IsWindowEnabled(run.Item(IDC_BUTTON_INSTALL)));
    ExpectBarAtRest(run.Dlg().m_hWnd, m_artefacts + L"\\install_1_found.bmp");

    ASSERT_TRUE(run.RunJob(IDC_BUTTON_INSTALL, run.Dlg().m_bInstallIdle));
    std::string dump = ReadFile(m_artefacts + L"\\AddPort_127.0.0.1.bin");
    EXPECT_EQ(GoldenPortData(L"127.0.0.1"), dump) << "AddPort input of " << dump.size() << " bytes";
    EXPECT_TRUE(KeyExists(kPortKey.c_str()));
    ASSERT_EQ(1, run.Dlg().m_PrinterList.GetCount());
    EXPECT_EQ(L"QZ RV100:127.0.0.1:Y", run.Record(0));
    EXPECT_EQ(L"QZ RV100", run.Cell(0, 2));
    EXPECT_EQ(L"Installation was successful", run.Text(IDC_STATIC_STATUS));
    ExpectBarAtRest(run.Dlg().m_hWnd, m_artefacts + L"\\install_2_installed.bmp");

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
    ExpectBarAtRest(run.Dlg().m_hWnd, m_artefacts + L"\\install_3_removed.bmp");
}

}  // namespace
