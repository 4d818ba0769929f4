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

using serialbed::kPatienceMs;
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
    std::atomic<int> queries{0};   // status queries: one at the start of every round
    std::atomic<DWORD> queryError{ERROR_NOT_SUPPORTED};  // what a failing query says

protected:
    bool QueryStatusByte(uint8_t& byte) override {
        ++queries;
        if (status == kQueryFails) {
            SetLastError(queryError);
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

TEST_F(LptPort, AQueryFailingFromTheStartIsOnLineOnlyWhenThePortHasNoStatus) {
    port.status = SeamLpt::kQueryFails;
    const struct {
        DWORD error;
        bool opens;
    } cases[] = {
        // A port without the query (wine's on a pseudo-terminal says 50) is taken as on-line.
        {ERROR_NOT_SUPPORTED, true},
        {ERROR_INVALID_FUNCTION, true},
        // Anything else never read the printer: it is not on-line.
        {ERROR_DEVICE_NOT_CONNECTED, false},
        {ERROR_GEN_FAILURE, false},
        {ERROR_IO_DEVICE, false},
        {ERROR_OPERATION_ABORTED, false},
    };
    int refused = 0;
    for (const auto& c : cases) {
        refused += c.opens ? 0 : 1;
        port.queryError = c.error;
        EXPECT_EQ(c.opens, OpenByHand()) << c.error;
        EXPECT_EQ(c.opens, (bool)port.m_bOpen) << c.error;
        if (c.opens) {
            EXPECT_EQ(PORTSTAT_ONLINE, port.GetStatus()) << c.error;
            // The rounds that follow keep it so.
            uint8_t buffer[CPortInterface::kReadBufferSize];
            port.silentReads = true;
            EXPECT_EQ(0, port.ReadPort(buffer, sizeof(buffer)));
            EXPECT_EQ(PORTSTAT_ONLINE, port.GetStatus()) << c.error;
            port.silentReads = false;
        }
        port.ClosePort();
    }
    // A refused open leaves no status of its own behind: an off-line byte seen before a
    // reopen is not what counts for a port without the query.
    port.status = CPortLpt::LPT_STATUS_OFFLINE;
    EXPECT_FALSE(OpenByHand());
    port.ClosePort();
    port.status = SeamLpt::kQueryFails;
    port.queryError = ERROR_NOT_SUPPORTED;
    EXPECT_TRUE(OpenByHand());
    EXPECT_EQ(refused, TraceFolder::Count(traces.Text(port.m_nPortId), L"no status yet: off-line"));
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
    const DWORD opened = GetTickCount();  // every NUL byte leaves after this
    ASSERT_TRUE(port.OpenPort());         // with its read thread, reading the silent pty
    // They come by themselves, one at once, then one a second at most: never more than the
    // time since the open allows (a busy machine makes them fewer, never more).
    const std::string idle = printer.Read(3, kPatienceMs);
    const DWORD since = Since(opened);
    EXPECT_EQ(std::string(3, '\0'), idle);
    EXPECT_LE(idle.size(), since / 1000 + 1) << since << " ms";

    port.m_bWriting = true;  // as while CPortInterface::Write runs
    // A check that was under way may still land: it has once the next round has begun.
    const int queries = port.queries;
    ASSERT_TRUE(serialbed::WaitFor([&] { return port.queries > queries; }, kPatienceMs));
    printer.Read(16, 300);
    EXPECT_EQ("", printer.Read(100, 2500));
    port.m_bWriting = false;
    EXPECT_FALSE(printer.Read(1, kPatienceMs).empty());
    port.ClosePort();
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
    const DWORD opened = GetTickCount();
    ASSERT_EQ(1, mng->OpenPort(id));
    EXPECT_EQ(std::wstring(L"FILE:"), testprinters::PortOf(printers.lpt1));

    std::string job(10 * 1024, '\0');
    for (size_t i = 0; i < job.size(); ++i)
        job[i] = static_cast<char>('A' + i % 26);
    CQVMQueue out;
    out.Write(static_cast<int>(job.size()), job.data());
    // The reader takes the job, then what comes in the two seconds after it.
    std::string got;
    DWORD readerEnd = 0;
    std::thread reader([&] {
        auto jobBytes = [&] { return got.size() - std::count(got.begin(), got.end(), '\0'); };
        const DWORD start = GetTickCount();
        while (jobBytes() < job.size() && Since(start) < kPatienceMs)
            got += printer.Read(4096, 200);
        got += printer.Read(64, 2000);
        readerEnd = GetTickCount();
    });
    const DWORD writeStart = GetTickCount();
    EXPECT_EQ(static_cast<int>(job.size()), mng->Write(id, out));
    const DWORD writeEnd = GetTickCount();
    reader.join();
    // The job holds no NUL byte; the NUL bytes around it are the idle link check's, one at
    // once and then one a second at most, which never runs during a write: no more before
    // the job and after it than those times allow, none inside it.
    const size_t first = got.find_first_not_of('\0');
    ASSERT_NE(std::string::npos, first) << got.size() << " NUL bytes and no job";
    const size_t last = got.find_last_not_of('\0');
    EXPECT_LE(first, (writeStart - opened) / 1000 + 1) << "NUL bytes before the job";
    const std::string middle = got.substr(first, last + 1 - first);
    const auto diff = std::mismatch(job.begin(), job.end(), middle.begin(), middle.end());
    EXPECT_TRUE(middle == job) << middle.size()
                               << " bytes between the NUL bytes, first difference at "
                               << (diff.first - job.begin());
    EXPECT_LE(got.size() - 1 - last, (readerEnd - writeEnd) / 1000 + 1)
        << "NUL bytes after the job";

    // What the printer sends comes back in reads of at most 20 bytes.
    const std::string reply(100, 'r');
    ASSERT_TRUE(printer.Write(reply));
    CQVMQueue in;
    EXPECT_EQ(100, mng->Read(id, in, 100, 3000));

    EXPECT_EQ(0, mng->ClosePort(id));
    EXPECT_EQ(std::wstring(L"LPT1:"), testprinters::PortOf(printers.lpt1));
    EXPECT_EQ(0, mng->Remove(id));
    CPortListMng::DestroyInstance();
}

}  // namespace
