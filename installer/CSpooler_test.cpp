// The printer list questions against the prefix's spooler, with printers the test adds
// through the installation tool stand-in's library; free printer names and the driver
// name of a printer connection.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "CNetPrinterJobs.h"
#include "CSpooler.h"
#include "KestrionSpool.h"
#include "test_env.h"

namespace {

struct TestPrinter {
    const wchar_t* name;
    const wchar_t* driver;
    const wchar_t* port;
};

// Every printer the test adds; removed again at the end.
const TestPrinter kPrinters[] = {
    {L"QZ RV200 #3", L"QZ RV200", L"10.231.9.3"},
    {L"QZ RV200 #12", L"QZ RV200", L"10.231.9.4"},
    {L"QZ RV203", L"QZ RV203", L"10.231.9.5"},
    {L"QZ RV300", L"QZ RV300", L"10.231.9.12"},
    {L"Front desk", L"QZ RV100", L"10.231.9.6"},
    {L"QZ RV303 #2", L"QZ RV303", L"10.231.9.7,10.231.9.8"},
};

class SpoolerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const TestPrinter& p : kPrinters)
            ASSERT_EQ(0u, kestrion::InstallPrinter(p.name, p.driver, p.port, false)) << p.name;
    }
    static void TearDownTestSuite() {
        for (const TestPrinter& p : kPrinters)
            kestrion::RemovePrinter(p.name);
    }
    CSpooler spooler;
};

TEST_F(SpoolerTest, NumberOfTheInstalledPrinterForModelAndAddress) {
    struct Case {
        const wchar_t* model;
        const wchar_t* address;
        int number;
    } cases[] = {
        {L"QZ RV200", L"10.231.9.3", 3},  {L"QZ RV200", L"10.231.9.4", 12},
        {L"QZ RV203", L"10.231.9.5", 0},  {L"QZ RV300", L"10.231.9.12", 0},
        {L"QZ RV300", L"10.231.9.1", -1},  // a whole port name, not its beginning
        {L"QZ RV300", L"10.231.9.1", -1}, {L"QZ RV100", L"10.231.9.6", -1},  // renamed by the user
        {L"QZ RV303", L"10.231.9.8", 2},                                     // one of two ports
        {L"QZ RV203", L"10.231.9.3", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.number, spooler.IsDriverInstalled(XStringW(c.model), XStringW(c.address)))
            << c.model << " " << c.address;
}

TEST_F(SpoolerTest, ExactNamesPortsAndDrivers) {
    EXPECT_TRUE(spooler.IsDriverInstalled(XStringW(L"QZ RV200 #3")));
    EXPECT_FALSE(spooler.IsDriverInstalled(XStringW(L"QZ RV200")));
    EXPECT_FALSE(spooler.IsDriverInstalled(XStringW(L"qz rv203")));
    EXPECT_EQ(1, spooler.CountPrintersOnPort(XStringW(L"10.231.9.12")));
    EXPECT_EQ(0, spooler.CountPrintersOnPort(XStringW(L"10.231.9.1")));
    std::unique_ptr<XStringWList> ports = spooler.GetPortsOfDriver(XStringW(L"QZ RV200"));
    ASSERT_EQ(2, ports->GetCount());
    EXPECT_TRUE(ports->Find(L"10.231.9.3") >= 0);
    EXPECT_TRUE(ports->Find(L"10.231.9.4") >= 0);
    EXPECT_FALSE(spooler.IsSharedPrinter(XStringW(L"QZ RV200"), XStringW(L"10.231.9.3")).HasText());
}

TEST_F(SpoolerTest, FreePrinterNameCountsUpFromTwo) {
    bool traced = false;
    EXPECT_STREQ(
        L"QZ RV100",
        CNetPrinterJobs::FreePrinterName(spooler, XStringW(L"QZ RV100"), &traced).GetBuffer());
    EXPECT_STREQ(
        L"QZ RV203 #2",
        CNetPrinterJobs::FreePrinterName(spooler, XStringW(L"QZ RV203"), &traced).GetBuffer());
    ASSERT_EQ(0u, kestrion::InstallPrinter(L"QZ RV203 #2", L"QZ RV203", L"10.231.9.9", false));
    EXPECT_STREQ(
        L"QZ RV203 #3",
        CNetPrinterJobs::FreePrinterName(spooler, XStringW(L"QZ RV203"), &traced).GetBuffer());
    kestrion::RemovePrinter(L"QZ RV203 #2");
}

TEST(PortListTest, WholePortNamesOnly) {
    EXPECT_TRUE(CSpooler::PortListHasAddress(XStringW(L"10.0.0.1"), XStringW(L"10.0.0.1")));
    EXPECT_TRUE(CSpooler::PortListHasAddress(XStringW(L"LPT1:, 10.0.0.1"), XStringW(L"10.0.0.1")));
    EXPECT_FALSE(CSpooler::PortListHasAddress(XStringW(L"10.0.0.12"), XStringW(L"10.0.0.1")));
    EXPECT_FALSE(CSpooler::PortListHasAddress(XStringW(L"IP_10.0.0.1"), XStringW(L"10.0.0.1")));
    EXPECT_EQ(12, CSpooler::NumberAtEnd(XStringW(L"QZ RV200 #12")));
    EXPECT_EQ(0, CSpooler::NumberAtEnd(XStringW(L"QZ RV200")));
    EXPECT_EQ(0, CSpooler::NumberAtEnd(XStringW(L"QZ RV200 #")));
}

TEST(UninstallDriverNameTest, ShareNameCutAtItsNumber) {
    struct Case {
        const wchar_t* connection;
        const wchar_t* driver;
    } cases[] = {
        {L"\\\\server\\QZ RV100 #2", L"QZ RV100"},
        {L"\\\\server\\QZ RV100 #12", L"QZ RV100"},
        {L"\\\\server\\QZ RV100 #123", L"QZ RV100"},
        {L"\\\\server\\QZ RV100", L"QZ RV100"},
        {L"\\\\server", L""},
    };
    for (const Case& c : cases) {
        XStringW driver = CNetPrinterJobs::GetUninstallDriverName(XStringW(c.connection));
        EXPECT_STREQ(c.driver, driver.HasText() ? driver.GetBuffer() : L"") << c.connection;
    }
}

}  // namespace
