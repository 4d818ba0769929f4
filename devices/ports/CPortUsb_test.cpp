// The USB port through the port manager against fake USB devices: open by port name and by
// model name, a scripted reply through the read thread, hot plug with the observer, the
// write's reopen, a device that enumerates but will not open, write and read time-outs,
// pauses, close, writers racing the observer, and jobs written while the observer's passes
// cannot tell.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CPortListMng.h"
#include "CPortUsb.h"
#include "CQVMParser.h"
#include "CQVMQueue.h"
#include "FakeUsbDevice.h"
#include "loopback_printer.h"
#include "TestPowerLog.h"
#include "UsbEnumerationFaults_test.h"
#include "UsbPathLookup.h"
#include "XTrace.h"
#include "test_env.h"

namespace {

// A BRC-LX40 of the catalogue: admitted by the filter, found by its model name.
const wchar_t kVid[] = L"5B2D";
const wchar_t kPid[] = L"1A40";
const wchar_t kModel[] = L"BRC-LX40";
const std::string kHostStatusQuery = "~HS";
const std::string kHostStatusReply = "\x02"
                                     "030,0,0,1245,000,0,0,0,000,0,0,0\x03\r\n"
                                     "\x02"
                                     "000,0,0,0,0,2,4,0,00000000,1,000\x03\r\n"
                                     "\x02"
                                     "1234,0\x03\r\n";
const DWORD kUnplugReportMs = 1000;  // the observer reports an unplug within this
const DWORD kPatienceMs = 5000;      // other waits end early once what they wait for came

std::wstring W(const XStringW& s) {
    return s.c_str();
}

// Opens that fail while fail is set, and count themselves.
std::atomic<bool> g_failOpens(false);
std::atomic<int> g_failedOpens(0);
HANDLE WINAPI OpenUnlessFailing(LPCWSTR path, DWORD access, DWORD share,
                                LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                HANDLE templateFile) {
    if (g_failOpens) {
        ++g_failedOpens;
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path, access, share, security, disposition, flags, templateFile);
}

// The text of trace id's current file.
std::wstring TraceText(int id) {
    const std::wstring path =
        std::wstring(XTrace::LogFolder().c_str()) + L"\\" + XTrace::CurrentFileName(id).c_str();
    return testenv::ReadUtf16File(path);
}

// The lines of a trace text from start on, in order, that end in one of the wanted texts.
std::vector<std::wstring> TraceLines(const std::wstring& text, size_t start,
                                     const std::vector<std::wstring>& wanted) {
    std::vector<std::wstring> found;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        for (const std::wstring& w : wanted) {
            if (line.size() >= w.size() && line.compare(line.size() - w.size(), w.size(), w) == 0) {
                found.push_back(w);
                break;
            }
        }
        start = end + 1;
    }
    return found;
}

class UsbPort : public ::testing::Test {
protected:
    void SetUp() override {
        CPortListMng::DestroyInstance();
        mng = CPortListMng::GetInstance();
    }
    void TearDown() override {
        if (id)
            CloseAndRemove();
        CPortUsb::SetOpenDevice(nullptr);
        g_failOpens = false;
        CPortListMng::DestroyInstance();
    }

    // Creates and opens a port for the name with the facade's settings (read thread on
    // unless told otherwise); the port object, or null.
    CPortUsb* Open(const std::wstring& name, bool readThread = true, bool overlapped = true) {
        id = mng->Create(PORTTYPE_USB, XStringW(name.c_str()));
        if (!id)
            return nullptr;
        // The manager gives its ports level 0; this one writes debug lines too.
        XTrace::Register(id, XTrace::LEVEL_DEBUG, XStringW(L"PortUsb"), XStringW());
        // Ids come again with every fresh manager: this test's lines follow its mark.
        traceMark = L"test " + std::to_wstring(GetTickCount()) + L" " +
                    std::to_wstring(reinterpret_cast<uintptr_t>(this));
        XTrace::InfoId(id, XStringA("UsbPort::Open"), __LINE__, L"%ls", traceMark.c_str());
        mng->SetConnectMode(id, CONNECT_MODE_PRINTER);
        mng->SetUseReadThread(id, readThread);
        mng->SetUseOverlappedIO(id, overlapped);
        port = dynamic_cast<CPortUsb*>(mng->FindPort(id));
        if (!port || mng->OpenPort(id) != 1)
            return nullptr;
        port->GetParser()->SetPowerCallbackCtx(0, &PowerLog::OnPower, &power);
        return port;
    }
    void CloseAndRemove() {
        EXPECT_EQ(mng->ClosePort(id), 0);
        EXPECT_EQ(mng->Remove(id), 0);
        id = 0;
    }
    int Status() const { return port->GetStatus(); }
    bool StatusBecomes(int status, DWORD ms = kPatienceMs) const {
        return WaitUntil([&] { return Status() == status; }, ms);
    }

    CPortListMng* mng = nullptr;
    int id = 0;
    CPortUsb* port = nullptr;
    PowerLog power;
    std::wstring traceMark;
    // This port's trace lines since it was made that end in one of the wanted texts.
    std::vector<std::wstring> Traced(const std::vector<std::wstring>& wanted) const {
        const std::wstring text = TraceText(id);
        const size_t mark = text.rfind(traceMark);
        return TraceLines(text, mark == std::wstring::npos ? text.size() : mark, wanted);
    }
};

TEST_F(UsbPort, OpensByPortNameOrModelNameAndReadsTheScriptedReplyThroughTheParser) {
    for (const std::wstring& name : {std::wstring(L"USB01:"), std::wstring(kModel)}) {
        SCOPED_TRACE(name);
        FakeUsbDevice fake(kVid, kPid, L"rs1");
        ASSERT_TRUE(fake.IsReady());
        fake.ScriptReply(kHostStatusQuery, kHostStatusReply);
        ASSERT_TRUE(Open(name));
        EXPECT_EQ(W(port->m_physicalPortName), fake.Path());
        EXPECT_EQ(Status(), PORTSTAT_ONLINE);

        CQVMQueue query;
        query.Write((int)kHostStatusQuery.size(), kHostStatusQuery.data());
        EXPECT_EQ(mng->Write(id, query), (int)kHostStatusQuery.size());
        CQVMQueue reply;
        EXPECT_EQ(mng->Read(id, reply, (int)kHostStatusReply.size(), 1500),
                  (int)kHostStatusReply.size());
        std::string got(reply.GetCount(), '\0');
        reply.Read(reinterpret_cast<uint8_t*>(&got[0]), (int)got.size());
        EXPECT_EQ(got, kHostStatusReply);
        EXPECT_EQ(fake.Received(), kHostStatusQuery);
        CloseAndRemove();
    }
}

TEST_F(UsbPort, UnplugAndPlugMoveTheStatusWithOnePowerEventEach) {
    FakeUsbDevice fake(kVid, kPid, L"rs1");
    ASSERT_TRUE(fake.IsReady());
    ASSERT_TRUE(Open(fake.Path()));

    ASSERT_TRUE(fake.Unplug());
    EXPECT_TRUE(StatusBecomes(PORTSTAT_OFFLINE, kUnplugReportMs));
    EXPECT_FALSE(port->HasDeviceHandle());
    uint8_t buffer[CPortUsb::kReadBytes];
    const DWORD readStart = GetTickCount();
    EXPECT_EQ(port->ReadPort(buffer, sizeof(buffer)), 0);
    // No read is started without a device: one started would wait its whole time.
    EXPECT_LT(GetTickCount() - readStart, (DWORD)CPortUsb::kReadWaitMs);

    ASSERT_TRUE(fake.Plug());
    EXPECT_TRUE(StatusBecomes(PORTSTAT_ONLINE));
    EXPECT_TRUE(port->HasDeviceHandle());
    Sleep(3 * CUsbObserver::kIntervalMs);  // passes that find nothing new report nothing
    EXPECT_EQ(power.Count(0), 1);
    EXPECT_EQ(power.Count(1), 1);

    // The new handle works.
    const uint8_t data[] = "^XA^XZ";
    EXPECT_EQ(port->WritePort(data, 6, -1), 6);
    EXPECT_TRUE(WaitUntil([&] { return fake.Received() == "^XA^XZ"; }, 1000));
}

TEST_F(UsbPort, AWriteAfterTheObserverClosedTheHandleReopensTheDevice) {
    FakeUsbDevice fake(kVid, kPid, L"rs1");
    ASSERT_TRUE(fake.IsReady());
    ASSERT_TRUE(Open(fake.Path()));
    ASSERT_TRUE(fake.Unplug());
    ASSERT_TRUE(StatusBecomes(PORTSTAT_OFFLINE));
    // From here only writes may bring the device back.
    port->GetObserver().StopObserving();
    const uint8_t data[] = "^XA^XZ";

    // Still gone: the reopen fails and the port stays off-line.
    EXPECT_EQ(port->WritePort(data, 6, -1), -1);
    EXPECT_EQ(Status(), PORTSTAT_OFFLINE);
    EXPECT_FALSE(port->HasDeviceHandle());

    // Back: this write is lost, but the port is on-line again with a new handle.
    ASSERT_TRUE(fake.Plug());
    EXPECT_EQ(port->WritePort(data, 6, -1), -1);
    EXPECT_EQ(Status(), PORTSTAT_ONLINE);
    EXPECT_TRUE(port->HasDeviceHandle());
    EXPECT_EQ(power.Count(0), 1);
    EXPECT_EQ(power.Count(1), 1);
    EXPECT_EQ(port->WritePort(data, 6, -1), 6);
    EXPECT_TRUE(WaitUntil([&] { return fake.Received() == "^XA^XZ"; }, 1000));

    const std::vector<std::wstring> story = {L"usb disconnect",
                                             L"Failed GetLastError 6 trying close/open",
                                             L"disconnect in write",
                                             L"-USB Write(dwWrittenResult : -1)",
                                             L"-success",
                                             L"-USB Write(dwWrittenResult : 6)"};
    EXPECT_EQ(Traced(story),
              (std::vector<std::wstring>{story[4], story[0], story[1], story[2], story[3], story[1],
                                         story[4], story[3], story[5]}));
}

TEST_F(UsbPort, ADeviceThatComesBackButWillNotOpenStaysOfflineUntilItOpens) {
    CPortUsb::SetOpenDevice(&OpenUnlessFailing);
    FakeUsbDevice fake(kVid, kPid, L"rs1");
    ASSERT_TRUE(fake.IsReady());
    ASSERT_TRUE(Open(fake.Path()));
    ASSERT_TRUE(fake.Unplug());
    ASSERT_TRUE(StatusBecomes(PORTSTAT_OFFLINE));

    g_failedOpens = 0;
    g_failOpens = true;
    ASSERT_TRUE(fake.Plug());
    // Every pass tries again and the port stays off-line meanwhile.
    EXPECT_TRUE(WaitUntil([] { return g_failedOpens >= 3; }, kPatienceMs));
    EXPECT_EQ(Status(), PORTSTAT_OFFLINE);
    EXPECT_FALSE(port->HasDeviceHandle());

    g_failOpens = false;
    EXPECT_TRUE(StatusBecomes(PORTSTAT_ONLINE));
    EXPECT_TRUE(port->HasDeviceHandle());
    // The status is set before the receivers hear of it.
    EXPECT_TRUE(WaitUntil([&] { return power.Count(1) == 1; }, kPatienceMs));
    EXPECT_EQ(power.Count(0), 1);
}

TEST_F(UsbPort, AWriteThatNeverCompletesIsCancelledAndAnIdleReadEndsEmpty) {
    FakeUsbDevice fake(kVid, kPid, L"rs1", FakeUsbDevice::USB_DEVICE_CLASS, FakeUsbDevice::LINKED,
                       FakeUsbDevice::NEVER_READS);
    ASSERT_TRUE(fake.IsReady());
    ASSERT_TRUE(Open(fake.Path(), false));

    const uint8_t one[] = "~";
    DWORD start = GetTickCount();
    EXPECT_EQ(port->WritePort(one, 1, -1), -1);
    const DWORD writeMs = GetTickCount() - start;
    const DWORD writeLimitMs = 1 * CPortUsb::kWriteWaitPerByteMs + CPortUsb::kWriteWaitBaseMs;
    // Its own time-out ended it (the story below says so); a busy machine only lengthens it.
    EXPECT_GE(writeMs, writeLimitMs);

    // The port goes on: still on-line, and a read on the same handle waits its time and
    // comes back empty.
    EXPECT_EQ(Status(), PORTSTAT_ONLINE);
    EXPECT_TRUE(port->HasDeviceHandle());
    uint8_t buffer[CPortUsb::kReadBytes];
    start = GetTickCount();
    EXPECT_EQ(port->ReadPort(buffer, sizeof(buffer)), 0);
    const DWORD readMs = GetTickCount() - start;
    EXPECT_GE(readMs, (DWORD)CPortUsb::kReadWaitMs - 20);  // and the cancel ended it

    const std::vector<std::wstring> story = {L" ERROR_IO_PENDING", L"timeout error",
                                             L"Read ERROR_IO_PENDING wait", L"Read wait cancelled"};
    EXPECT_EQ(Traced(story), story);
}

TEST_F(UsbPort, ThePauseAfterAWriteFollowsTheCallerOrThePortDefault) {
    FakeUsbDevice fake(kVid, kPid, L"rs1");
    ASSERT_TRUE(fake.IsReady());
    ASSERT_TRUE(Open(fake.Path(), false));
    port->m_nDefaultWriteSleepMs = 400;
    // The port says which pause it takes; the clock shows that it really waited (a busy
    // machine only lengthens that).
    const struct {
        int pause;
        DWORD atLeastMs;
        const wchar_t* said;  // null: no pause
    } cases[] = {
        {0, 400, L"pause 400 ms after the write"},  // the port's default
        {-1, 0, nullptr},                           // none
        {250, 250, L"pause 250 ms after the write"},
    };
    const uint8_t data[] = "^XA^XZ";
    std::vector<std::wstring> pauses;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pause);
        const DWORD start = GetTickCount();
        EXPECT_EQ(port->WritePort(data, 6, c.pause), 6);
        const DWORD ms = GetTickCount() - start;
        EXPECT_GE(ms + 16, c.atLeastMs);  // the tick count moves in steps
        if (c.said)
            pauses.push_back(c.said);
        EXPECT_EQ(pauses, Traced({cases[0].said, cases[2].said}));
    }
}

TEST_F(UsbPort, CloseEndsObservationAndTheObserverGoesIdle) {
    FakeUsbDevice fake(kVid, kPid, L"rs1");
    ASSERT_TRUE(fake.IsReady());
    ASSERT_TRUE(Open(fake.Path()));
    EXPECT_TRUE(port->GetObserver().IsObserved(port->m_physicalPortName));
    EXPECT_EQ(mng->ClosePort(id), 0);
    EXPECT_FALSE(port->GetObserver().IsObserved(port->m_physicalPortName));
    EXPECT_FALSE(port->HasDeviceHandle());
    EXPECT_TRUE(WaitUntil(
        [&] { return port->GetObserver().GetState() == XThread::STATE_SUSPENDED; }, kPatienceMs));
    EXPECT_EQ(Status(), PORTSTAT_ONLINE);  // a close leaves the status as it was
    // Unplugged now, nobody reports it.
    ASSERT_TRUE(fake.Unplug());
    Sleep(3 * CUsbObserver::kIntervalMs);
    EXPECT_EQ(power.Count(0), 0);
}

TEST_F(UsbPort, PortsClosedAndRemovedWhileTheirObserverRunsEndWithoutAHang) {
    FakeUsbDevice fake(kVid, kPid, L"rs1");
    ASSERT_TRUE(fake.IsReady());
    // At different moments of the observer's passes (they take a few ms each).
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(Open(fake.Path())) << i;
        Sleep(i * 17);
        CloseAndRemove();
    }
}

TEST_F(UsbPort, WritersRacingTheObserversCloseAlwaysGetACountOrFailure) {
    FakeUsbDevice fake(kVid, kPid, L"rs1");
    ASSERT_TRUE(fake.IsReady());
    ASSERT_TRUE(Open(fake.Path()));
    std::atomic<bool> stop(false);
    std::atomic<int> odd(-2);  // a result that is neither a count of the chunk, 0 nor -1
    std::atomic<int> written(0), failed(0);
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&] {
            const uint8_t data[] = "^XA^FDrace^FS^XZ";
            while (!stop) {
                const int r = port->WritePort(data, 16, -1);
                if (r == 16)
                    ++written;
                else if (r == -1)
                    ++failed;
                else if (r != 0)
                    odd = r;
            }
        });
    }
    for (int round = 0; round < 6; ++round) {
        Sleep(200);
        ASSERT_TRUE(fake.Unplug());
        Sleep(200);
        ASSERT_TRUE(fake.Plug());
    }
    stop = true;
    for (auto& t : writers)
        t.join();
    EXPECT_EQ(odd, -2);
    EXPECT_GT(written, 0);
    EXPECT_GT(failed, 0);
    // The port ends up on-line with a working handle. A replug within one observer pass
    // (a loaded machine stretches a pass) leaves the handle of the device that went: the
    // first write finds that out and reopens, and the next one is taken.
    EXPECT_TRUE(StatusBecomes(PORTSTAT_ONLINE));
    const uint8_t data[] = "^XA^XZ";
    const int first = port->WritePort(data, 6, -1);
    EXPECT_TRUE(first == 6 || first == -1) << first;
    if (first != 6) {
        EXPECT_EQ(port->WritePort(data, 6, -1), 6);
    }
}

TEST_F(UsbPort, JobsWrittenWhileTheObserverCannotTellOrFindsTheDeviceHeldGoThroughWhole) {
    FakeUsbDevice fake(kVid, kPid, L"rs2");
    ASSERT_TRUE(fake.IsReady());
    UsbEnumerationFaults faults;
    ASSERT_TRUE(Open(fake.Path()));
    const std::string chunk = "^XA^FO10,10^FDwhole job^FS^XZ";
    std::string sent;
    // Each round one fault, and chunks of a job written until passes have met it twice.
    for (int round = 0; round < 30; ++round) {
        int met = 0;
        std::function<int()> passes;
        switch (round % 3) {
        case 0:
            met = faults.RefusedClassLists();
            faults.RefuseClassLists(true);
            passes = [&] { return faults.RefusedClassLists() - met; };
            break;
        case 1:
        case 2:
            met = faults.RefusedOpens();
            faults.RefuseOpen(fake.Path(),
                              round % 3 == 1 ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
            passes = [&] { return faults.RefusedOpens() - met; };
            break;
        }
        const DWORD start = GetTickCount();
        while (passes() < 2 && GetTickCount() - start < kPatienceMs) {
            ASSERT_EQ(port->WritePort(reinterpret_cast<const uint8_t*>(chunk.data()),
                                      (int)chunk.size(), -1),
                      (int)chunk.size())
                << round;
            sent += chunk;
            ASSERT_EQ(Status(), PORTSTAT_ONLINE) << round;
        }
        ASSERT_GE(passes(), 2) << round;
        faults.RefuseClassLists(false);
        faults.RefuseOpen(fake.Path(), 0);
    }
    EXPECT_TRUE(port->HasDeviceHandle());
    EXPECT_EQ(power.Count(0), 0);
    EXPECT_TRUE(WaitUntil([&] { return fake.Received().size() >= sent.size(); }, kPatienceMs));
    EXPECT_TRUE(fake.Received() == sent) << fake.Received().size() << " of " << sent.size();
    EXPECT_TRUE(Traced({L"usb disconnect"}).empty());
}

TEST_F(UsbPort, AReplugTheObserverNeverSawIsMendedByTheNextWrite) {
    FakeUsbDevice fake(kVid, kPid, L"rs1");
    ASSERT_TRUE(fake.IsReady());
    ASSERT_TRUE(Open(fake.Path()));
    // No pass runs between the unplug and the plug: the port still holds the old handle.
    port->GetObserver().StopObserving();
    ASSERT_TRUE(fake.Unplug());
    ASSERT_TRUE(fake.Plug());
    EXPECT_EQ(Status(), PORTSTAT_ONLINE);
    const uint8_t data[] = "^XA^XZ";
    // Never 0 for bytes that went nowhere: the failure, with the device opened again...
    EXPECT_EQ(port->WritePort(data, 6, -1), -1);
    EXPECT_EQ(Traced({L"trying close/open"}).size(), 1u);
    EXPECT_EQ(Status(), PORTSTAT_ONLINE);
    // ...so that the next write reaches the printer.
    EXPECT_EQ(port->WritePort(data, 6, -1), 6);
    EXPECT_TRUE(WaitUntil([&] { return fake.Received() == "^XA^XZ"; }, 1000));
}

TEST_F(UsbPort, AnExclusivePortDeclinesTheObserversGoneWhileItHoldsTheDevice) {
    FakeUsbDevice fake(kVid, kPid, L"rs1");
    ASSERT_TRUE(fake.IsReady());
    ASSERT_TRUE(Open(fake.Path(), true, false));
    // What the observer says when its own test open fails on the port's exclusive handle.
    EXPECT_FALSE(CPortUsb::UsbConnectCallback(false, port));
    EXPECT_EQ(Status(), PORTSTAT_ONLINE);
    EXPECT_TRUE(port->HasDeviceHandle());
    const uint8_t data[] = "^XA^XZ";
    EXPECT_EQ(port->WritePort(data, 6, -1), 6);
    EXPECT_EQ(power.Count(0), 0);

    // A shared port takes the same report.
    CloseAndRemove();
    ASSERT_TRUE(Open(fake.Path(), false, true));
    EXPECT_TRUE(CPortUsb::UsbConnectCallback(false, port));
    EXPECT_EQ(Status(), PORTSTAT_OFFLINE);
    EXPECT_FALSE(port->HasDeviceHandle());
}

TEST(UsbPortName, EmptyNamesAreRefusedAndUnresolvedNamesFailAtOpen) {
    CPortUsb port;
    EXPECT_FALSE(port.CreateDeviceOption(PORTTYPE_USB, XStringW(L"")));
    EXPECT_TRUE(port.CreateDeviceOption(PORTTYPE_USB, XStringW(L"NO-SUCH-MODEL")));
    EXPECT_EQ(W(port.m_physicalPortName), L"");
    EXPECT_FALSE(port.OpenPort());
    port.ClosePort();

    CPortListMng::DestroyInstance();
    CPortListMng* mng = CPortListMng::GetInstance();
    EXPECT_EQ(mng->Create(PORTTYPE_USB, XStringW(L"")), 0);
    const int id = mng->Create(PORTTYPE_USB, XStringW(L"USB01:"));  // nothing present
    ASSERT_NE(id, 0);
    EXPECT_EQ(mng->OpenPort(id), 0);
    EXPECT_EQ(mng->Remove(id), 0);
    CPortListMng::DestroyInstance();
}

TEST(UsbPortName, ANumberPastThePresentDevicesOpensNone) {
    // A printer switched off leaves one device: its job must not reach the other one.
    FakeUsbDevice only(kVid, kPid, L"rsA");
    ASSERT_TRUE(only.IsReady());
    for (const wchar_t* name : {L"USB02:", L"USB2", L"USB09:"}) {
        CPortUsb port;
        ASSERT_TRUE(port.CreateDeviceOption(PORTTYPE_USB, XStringW(name))) << name;
        EXPECT_EQ(W(port.m_physicalPortName), L"") << name;
        EXPECT_FALSE(port.OpenPort()) << name;
        const uint8_t job[] = "^XA^XZ";
        EXPECT_EQ(port.WritePort(job, 6, 0), -1) << name;
        port.ClosePort();
        EXPECT_EQ(only.Received(), "") << name;
    }
    CPortUsb first;
    ASSERT_TRUE(first.CreateDeviceOption(PORTTYPE_USB, XStringW(L"USB1")));
    EXPECT_EQ(W(first.m_physicalPortName), only.Path());
    first.ClosePort();
}

TEST(UsbPortName, ANameOfSeveralDevicesOpensTheFirst) {
    FakeUsbDevice first(kVid, kPid, L"rsA");
    FakeUsbDevice second(kVid, kPid, L"rsB");
    ASSERT_TRUE(first.IsReady() && second.IsReady());
    const std::wstring both = W(GetUsbPathByPid(XStringW(L"1a40")));
    ASSERT_NE(both.find(L'|'), std::wstring::npos);
    CPortUsb port;
    ASSERT_TRUE(port.CreateDeviceOption(PORTTYPE_USB, XStringW(kPid)));
    EXPECT_EQ(W(port.m_physicalPortName), both.substr(0, both.find(L'|')));
    EXPECT_TRUE(port.OpenPort());
    EXPECT_EQ(port.GetStatus(), PORTSTAT_ONLINE);
    port.ClosePort();
}

}  // namespace
