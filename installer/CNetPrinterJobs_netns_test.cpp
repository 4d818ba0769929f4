// The whole road inside the namespaces of netns-run: the real network search finds the fake
// printer of the printer namespace (10.231.7.2, TCP 9100), the dialog installs it through
// the test port monitor and the tool stand-in, and removes it again. Refuses to broadcast
// anywhere but in those namespaces.
#include "InstallTestSupport.h"

using namespace installtest;

namespace {

const wchar_t kPrinterAddress[] = L"10.231.7.2";

int RowOf(DialogThread& run, const wchar_t* address) {
    for (int i = 0; i < run.Dlg().m_PrinterList.GetCount(); ++i)
        if (run.Cell(i, 3) == address)
            return i;
    return -1;
}

TEST_F(InstallJobTest, NetworkSearchInstallAndUninstallOfTheNamespacePrinter) {
    if (!testenv::OnlyTestNetworks())
        GTEST_SKIP() << "not inside the test namespaces: no broadcast";
    const std::wstring portKey = std::wstring(kPortsKey) + kPrinterAddress;
    CNetPrinterJobs jobs;
    DialogThread run(&jobs);
    ASSERT_TRUE(run.WaitSearched());
    int row = RowOf(run, kPrinterAddress);
    ASSERT_GE(row, 0) << "the namespace printer was not listed";
    EXPECT_EQ(L"QZ RV100:10.231.7.2:N", run.Record(row));
    EXPECT_EQ(L"Not Installed", run.Cell(row, 2));
    SaveWindowShot(run.Dlg().m_hWnd, m_artefacts + L"\\netns_1_found.bmp");

    ASSERT_TRUE(run.RunJob(IDC_BUTTON_INSTALL, run.Dlg().m_bInstallIdle));
    EXPECT_EQ(GoldenPortData(kPrinterAddress), ReadFile(m_artefacts + L"\\AddPort_10.231.7.2.bin"));
    EXPECT_TRUE(KeyExists(portKey.c_str()));
    row = RowOf(run, kPrinterAddress);
    ASSERT_GE(row, 0);
    EXPECT_EQ(L"QZ RV100:10.231.7.2:Y", run.Record(row));
    EXPECT_EQ(L"QZ RV100", run.Cell(row, 2));
    EXPECT_EQ(L"Installation was successful", run.Text(IDC_STATIC_STATUS));
    SaveWindowShot(run.Dlg().m_hWnd, m_artefacts + L"\\netns_2_installed.bmp");

    ASSERT_TRUE(run.RunJob(IDC_BUTTON_UNINSTALL, run.Dlg().m_bUnInstallIdle));
    row = RowOf(run, kPrinterAddress);
    ASSERT_GE(row, 0);
    EXPECT_EQ(L"QZ RV100:10.231.7.2:N", run.Record(row));
    EXPECT_FALSE(KeyExists(portKey.c_str()));
    EXPECT_FALSE(DriverInstalled(L"QZ RV100"));
    EXPECT_EQ(L"Uninstallation was successful", run.Text(IDC_STATIC_STATUS));
    SaveWindowShot(run.Dlg().m_hWnd, m_artefacts + L"\\netns_3_removed.bmp");
}

}  // namespace
