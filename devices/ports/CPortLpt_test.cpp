// Parallel port: the port name and its device path; the status byte, the power events, the
// 20-byte reads and the NUL byte through the device seam on the test bed's LPT1 (a pseudo-
// terminal whose peer is COM7); and "LPT1:" through the manager, with the Windows printer on
// LPT1: moved to "FILE:" while the port is open.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CPortListMng.h"
#include "CPortLpt.h"
#include "CQVMParser.h"
#include "CQVMQueue.h"
#include "DriverHelperTestPrinters_test.h"
#include "SerialTestBed_test.h"
#include "TestPowerLog.h"
#include "XTrace.h"

using serialbed::PrinterEnd;
using serialbed::Since;
using serialbed::TraceFolder;

namespace {

const int kPortTraceId = 4100;

std::wstring LptPeer() {
    wchar_t value[16] = {};
    const DWORD n = GetEnvironmentVariableW(L"PTY_PEER_LPT1", value, 16);
    return n > 0 && n < 16 ? std::wstring(value) : std::wstring();
}

TEST(LptName, TakesTheDeviceNameBeforeTheColonAndRefusesOthers) {
    struct Case {
        const char* what;
        const wchar_t* name;
        bool ok;
        const wchar_t* device;
    } cases[] = {
        {"the name Windows gives", L"LPT1:", true, L"LPT1"},
        {"lower case", L"lpt2:", true, L"LPT2"},
        {"no colon", L"LPT1", true, L"LPT1"},
        {"not a parallel port", L"PRN", false, L""},
        {"a path after LPT1", L"LPT1\\..\\x", false, L""},
        {"letters after LPT", L"LPTX:", false, L""},
    };
    for (const Case& c : cases) {
        CPortLpt port;
        EXPECT_EQ(c.ok, port.CreateDeviceOption(PORTTYPE_PARALLEL, XStringW(c.name))) << c.what;
        EXPECT_EQ(std::wstring(c.device), port.m_physicalPortName.c_str()) << c.what;
    }
    // LPT10 and above are no device names of their own: a bare one would open a file.
    EXPECT_EQ(std::wstring(L"LPT9"), LptDevicePath(XStringW(L"LPT9")).c_str());
    EXPECT_EQ(std::wstring(L"\\\\.\\LPT12"), LptDevicePath(XStringW(L"LPT12")).c_str());
    EXPECT_FALSE(LptDevicePath(XStringW(L"LPT1234")).HasText());
}

// The parallel port with its status byte set by the test (or a failing query) and, when
// asked, a read that delivers as much as it is asked for.
class SeamLpt : public CPortLpt {
public:
    enum { kQueryFails = -1 };
    std::atomic<int> status{0x90};
    std::atomic<bool> floodReads{false};
    std::atomic<bool> silentReads{false};
    std::vector<DWORD> readSizes;  // read thread or test, one at a time

protected:
    bool QueryStatusByte(uint8_t& byte) override {
        if (status == kQueryFails) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return false;
        }
        byte = static_cast<uint8_t>(status);
        return true;
    }
    int ReadDevice(uint8_t* buffer, DWORD count) override {
        if (silentReads)
            return 0;
        if (!floodReads)
            return CPortLpt::ReadDevice(buffer, count);
        readSizes.push_back(count);
        memset(buffer, 'x', count);
        return static_cast<int>(count);
    }
};

class LptPort : public ::testing::Test {
protected:
    void SetUp() override {
        if (LptPeer().empty())
            GTEST_SKIP() << "needs LPT1 of pty_testbed.sh";
        port.m_nPortId = kPortTraceId;
        XTrace::Open(XTrace::LEVEL_INFO, kPortTraceId, XStringW(L"PortLpt"), XStringW(), false);
        ASSERT_TRUE(port.CreateDeviceOption(PORTTYPE_PARALLEL, XStringW(L"LPT1:")));
    }
    void TearDown() override {
        port.ClosePort();
        XTrace::Close(kPortTraceId);
    }
    // Opens with the rounds run by the test, and the power events recorded.
    bool OpenByHand() {
        port.m_bUseReadThread = false;
        if (!port.OpenPort())
            return false;
        port.GetParser()->SetPowerCallbackCtx(0, PowerLog::OnPower, &power);
        return true;
    }
    std::vector<int> Events() {
        std::lock_guard<std::mutex> g(power.lock);
        return power.events;
    }

    TraceFolder traces;
    SeamLpt port;
    PowerLog power;
};

TEST_F(LptPort, OnlyStatusD0IsOffLineAndEachChangeIsOnePowerEvent) {
    ASSERT_TRUE(OpenByHand());
    port.silentReads = true;
    struct Round {
        int status;  // kQueryFails: the query fails
        int expected;
    } rounds[] = {
        {0x90, PORTSTAT_ONLINE},
        {0xD0, PORTSTAT_OFFLINE},
        {0xD0, PORTSTAT_OFFLINE},
        {0xDF, PORTSTAT_ONLINE},
        {0x10, PORTSTAT_ONLINE},
        {0xD0, PORTSTAT_OFFLINE},
        // A failing query keeps the last byte: off-line stays off-line, on-line on-line.
        {SeamLpt::kQueryFails, PORTSTAT_OFFLINE},
        {SeamLpt::kQueryFails, PORTSTAT_OFFLINE},
        {0x90, PORTSTAT_ONLINE},
        {SeamLpt::kQueryFails, PORTSTAT_ONLINE},
    };
    uint8_t buffer[CPortInterface::kReadBufferSize];
    std::vector<int> statuses;
    for (const Round& r : rounds) {
        port.status = r.status;
        EXPECT_EQ(0, port.ReadPort(buffer, sizeof(buffer)));
        statuses.push_back(port.GetStatus());
    }
    std::vector<int> expected;
    for (const Round& r : rounds)
        expected.push_back(r.expected);
    EXPECT_EQ(expected, statuses);
    // On-line since the open, then one event per change.
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 1}), Events());
    // Each run of failures is said once.
    EXPECT_EQ(2, TraceFolder::Count(traces.Text(port.m_nPortId), L"status query failed"));
}

TEST_F(LptPort, AFailingQueryAtTheStartCountsAsOnLine) {
    port.status = SeamLpt::kQueryFails;
    ASSERT_TRUE(OpenByHand());
    EXPECT_EQ(PORTSTAT_ONLINE, port.GetStatus());
}

TEST_F(LptPort, AnOffLinePrinterFailsTheOpen) {
    port.status = CPortLpt::LPT_STATUS_OFFLINE;
    EXPECT_FALSE(OpenByHand());
    EXPECT_FALSE(port.m_bOpen);
    EXPECT_EQ(
        1, TraceFolder::Count(traces.Text(port.m_nPortId), L"CheckDeviceIoControl result OFFLINE"));
}

TEST_F(LptPort, AReadOf4096GivesAtMost20Bytes) {
    ASSERT_TRUE(OpenByHand());
    port.floodReads = true;
    uint8_t buffer[CPortInterface::kReadBufferSize];
    EXPECT_EQ(CPortLpt::kLptReadSize, port.ReadPort(buffer, sizeof(buffer)));
    EXPECT_EQ(5, port.ReadPort(buffer, 5));
    EXPECT_EQ((std::vector<DWORD>{20, 5}), port.readSizes);
}

TEST_F(LptPort, AnIdleLinkGetsANulByteAboutOnceASecondButNotDuringAWrite) {
    PrinterEnd printer(LptPeer());
    ASSERT_TRUE(printer.ok());
    ASSERT_TRUE(port.OpenPort());  // with its read thread, reading the silent pty
    // Whatever came before counts from here.
    printer.Read(16, 300);
    const std::string idle = printer.Read(100, 3500);
    EXPECT_GE(idle.size(), 2u);
    EXPECT_LE(idle.size(), 5u);
    EXPECT_EQ(std::string(idle.size(), '\0'), idle);

    port.m_bWriting = true;  // as while CPortInterface::Write runs
    printer.Read(16, 1200);  // a check that was under way may still land
    EXPECT_EQ("", printer.Read(100, 2500));
    port.m_bWriting = false;
    EXPECT_FALSE(printer.Read(1, 2500).empty());

    const DWORD start = GetTickCount();
    port.ClosePort();
    EXPECT_LT(Since(start), 2500u);
}

// "LPT1:" through the manager, with a Windows printer on LPT1: in the prefix's spooler.
TEST(LptThroughManager, CarriesTenKilobytesWhileItsWindowsPrinterSitsOnFile) {
    if (LptPeer().empty())
        GTEST_SKIP() << "needs LPT1 of pty_testbed.sh";
    TraceFolder traces;
    testprinters::Printers& printers = testprinters::Get();
    ASSERT_TRUE(printers.ok());
    printers.Reset();
    PrinterEnd printer(LptPeer());
    ASSERT_TRUE(printer.ok());

    CPortListMng::DestroyInstance();
    CPortListMng* mng = CPortListMng::GetInstance();
    const int id = mng->Create(PORTTYPE_PARALLEL, XStringW(L"LPT1:"));
    ASSERT_NE(0, id);
    // Every program with the device library gets the parallel port, without a creator.
    ASSERT_NE(nullptr, dynamic_cast<CPortLpt*>(mng->FindPort(id)));
    ASSERT_EQ(1, mng->OpenPort(id));
    EXPECT_EQ(std::wstring(L"FILE:"), testprinters::PortOf(printers.lpt1));

    std::string job(10 * 1024, '\0');
    for (size_t i = 0; i < job.size(); ++i)
        job[i] = static_cast<char>('A' + i % 26);
    CQVMQueue out;
    out.Write(static_cast<int>(job.size()), job.data());
    std::string got;
    std::thread reader([&] { got = printer.Read(job.size() + 64, 6000); });
    EXPECT_EQ(static_cast<int>(job.size()), mng->Write(id, out));
    reader.join();
    // The job holds no NUL byte; the NUL bytes around it are the idle link check's, about
    // one a second, which never runs during a write: a few before the job, none inside it,
    // and a few in the seconds the reader waits after it.
    const size_t first = got.find_first_not_of('\0');
    ASSERT_NE(std::string::npos, first) << got.size() << " NUL bytes and no job";
    const size_t last = got.find_last_not_of('\0');
    EXPECT_LE(first, 2u) << "NUL bytes before the job";
    const std::string middle = got.substr(first, last + 1 - first);
    const auto diff = std::mismatch(job.begin(), job.end(), middle.begin(), middle.end());
    EXPECT_TRUE(middle == job) << middle.size()
                               << " bytes between the NUL bytes, first difference at "
                               << (diff.first - job.begin());
    EXPECT_LE(got.size() - 1 - last, 8u) << "NUL bytes after the job";

    // What the printer sends comes back in reads of at most 20 bytes.
    const std::string reply(100, 'r');
    ASSERT_TRUE(printer.Write(reply));
    CQVMQueue in;
    EXPECT_EQ(100, mng->Read(id, in, 100, 3000));

    const DWORD start = GetTickCount();
    EXPECT_EQ(0, mng->ClosePort(id));
    EXPECT_LT(Since(start), 2500u);
    EXPECT_EQ(std::wstring(L"LPT1:"), testprinters::PortOf(printers.lpt1));
    EXPECT_EQ(0, mng->Remove(id));
    CPortListMng::DestroyInstance();
}

}  // namespace
