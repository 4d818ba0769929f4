// The printer list questions against the prefix's spooler, with printers the test adds
// through the installation tool stand-in's library; free printer names and the driver
// name of a printer connection.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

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
    for (const Case& c : cases) {
        const CSpooler::Answer<int> n =
            spooler.IsDriverInstalled(XStringW(c.model), IPv4Address::Parse(c.address));
        EXPECT_TRUE(n.known) << c.model << " " << c.address;
        EXPECT_EQ(c.number, n.value) << c.model << " " << c.address;
    }
}

// Names as the spooler compares them: without regard to case.
TEST_F(SpoolerTest, NamesPortsAndDriversAsTheSpoolerComparesThem) {
    EXPECT_TRUE(spooler.IsDriverInstalled(XStringW(L"QZ RV200 #3")).value);
    EXPECT_FALSE(spooler.IsDriverInstalled(XStringW(L"QZ RV200")).value);
    EXPECT_TRUE(spooler.IsDriverInstalled(XStringW(L"qz rv203")).value);
    EXPECT_TRUE(spooler.FindPrinter(XStringW(L"front DESK")).value);
    EXPECT_EQ(1, spooler.CountPrintersOnPort(IPv4Address::Parse(L"10.231.9.12")).value);
    EXPECT_EQ(0, spooler.CountPrintersOnPort(IPv4Address::Parse(L"10.231.9.1")).value);
    for (const wchar_t* driver : {L"QZ RV200", L"qz rv200"}) {
        const CSpooler::Answer<std::vector<XStringW>> ports =
            spooler.GetPortsOfDriver(XStringW(driver));
        ASSERT_TRUE(ports.known);
        std::set<std::wstring> got;
        for (const XStringW& port : ports.value)
            got.insert(port.GetBuffer());
        EXPECT_EQ((std::set<std::wstring>{L"10.231.9.3", L"10.231.9.4"}), got) << driver;
    }
    EXPECT_EQ(
        2,
        spooler.IsDriverInstalled(XStringW(L"qz rv303"), IPv4Address::Parse(L"10.231.9.7")).value);
    EXPECT_TRUE(spooler.FindDriver(XStringW(L"qz rv100")).value);
    EXPECT_FALSE(spooler.IsSharedPrinter(XStringW(L"QZ RV200"), IPv4Address::Parse(L"10.231.9.3"))
                     .value.HasText());
}

// A list that cannot be read answers nothing: every question says so, with the error, and
// the spooler is started once when it does not answer.
TEST_F(SpoolerTest, AListThatCannotBeReadAnswersNothing) {
    const IPv4Address port = IPv4Address::Parse(L"10.231.9.12");
    for (const DWORD error : {DWORD(5), DWORD(1722)}) {
        int calls = 0;
        CSpooler::SetListFailureForTests([&calls, error](const char*) {
            ++calls;
            return error;
        });
        const CSpooler::Answer<int> number = spooler.IsDriverInstalled(XStringW(L"QZ RV300"), port);
        const CSpooler::Answer<bool> named = spooler.IsDriverInstalled(XStringW(L"QZ RV300"));
        const CSpooler::Answer<XStringW> shared =
            spooler.IsSharedPrinter(XStringW(L"QZ RV300"), port);
        const CSpooler::Answer<std::vector<XStringW>> ports =
            spooler.GetPortsOfDriver(XStringW(L"QZ RV300"));
        const CSpooler::Answer<int> users = spooler.CountPrintersOnPort(port);
        const CSpooler::Answer<bool> printer = spooler.FindPrinter(XStringW(L"QZ RV300"));
        const CSpooler::Answer<bool> driver = spooler.FindDriver(XStringW(L"QZ RV300"));
        CSpooler::SetListFailureForTests(nullptr);
        const bool known[] = {number.known, named.known,   shared.known, ports.known,
                              users.known,  printer.known, driver.known};
        const DWORD errors[] = {number.error, named.error,   shared.error, ports.error,
                                users.error,  printer.error, driver.error};
        for (size_t i = 0; i < sizeof(known) / sizeof(known[0]); ++i) {
            EXPECT_FALSE(known[i]) << "question " << i << ", error " << error;
            EXPECT_EQ(error, errors[i]) << "question " << i;
        }
        // 1722: each question tries once more after starting the spooler.
        EXPECT_EQ(error == 1722 ? 14 : 7, calls) << error;
    }
    EXPECT_STREQ(L"the printer list could not be read (error 1722)",
                 CSpooler::ListUnreadText(1722).GetBuffer());
    EXPECT_EQ(0, spooler.IsDriverInstalled(XStringW(L"QZ RV300"), port).value);
}

TEST_F(SpoolerTest, FreePrinterNameCountsUpFromTwo) {
    bool traced = false;
    auto free = [this, &traced](const wchar_t* model) {
        return std::wstring(
            CNetPrinterJobs::FreePrinterName(spooler, XStringW(model), &traced).value.GetBuffer());
    };
    EXPECT_EQ(L"QZ RV100", free(L"QZ RV100"));
    EXPECT_EQ(L"QZ RV203 #2", free(L"QZ RV203"));
    // Taken under another case is taken.
    ASSERT_EQ(0u, kestrion::InstallPrinter(L"qz rv203 #2", L"QZ RV203", L"10.231.9.9", false));
    EXPECT_EQ(L"QZ RV203 #3", free(L"QZ RV203"));
    kestrion::RemovePrinter(L"qz rv203 #2");
    CSpooler::SetListFailureForTests([](const char*) { return DWORD(5); });
    const CSpooler::Answer<XStringW> unread =
        CNetPrinterJobs::FreePrinterName(spooler, XStringW(L"QZ RV100"), &traced);
    CSpooler::SetListFailureForTests(nullptr);
    EXPECT_FALSE(unread.known);
    EXPECT_EQ(5u, unread.error);
}

// A port is the address when its whole name reads as the address, and only then: the same
// reading as the port's key and the install command's port name.
TEST(PortListTest, WholePortNamesOnly) {
    const struct {
        const wchar_t* ports;
        bool has;
    } cases[] = {
        {L"10.0.0.1", true},
        {L"LPT1:,10.0.0.1", true},
        {L"10.0.0.1,LPT1:", true},
        {L"10.0.0.12", false},
        {L"IP_10.0.0.1", false},
        {L" 10.0.0.1", false},
        {L"10.0.0.1 ", false},
        {L"LPT1:, 10.0.0.1", false},
        {L"010.0.0.1", false},
        {L"10.0.0.1:9100", false},
        {L"", false},
        {L",", false},
    };
    const IPv4Address address = IPv4Address::Parse(L"10.0.0.1");
    for (const auto& c : cases)
        EXPECT_EQ(c.has, CSpooler::PortListHasAddress(XStringW(c.ports), address))
            << testing::PrintToString(std::wstring(c.ports));
    EXPECT_FALSE(CSpooler::PortListHasAddress(XStringW(L"0.0.0.0"), IPv4Address()));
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
