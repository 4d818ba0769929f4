// Serial and Bluetooth port: the port name and its device path, and through the manager on
// the test bed's pseudo-terminal pair (COM5, with COM6 as the printer's side): bytes both
// ways, the line settings handed to the driver, the modem-line watch with its events, the
// Bluetooth wait, drop and reopen, and the device switching before a Bluetooth open.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CPortCom.h"
#include "CPortListMng.h"
#include "CQVMParser.h"
#include "CQVMQueue.h"
#include "CWinHelper.h"
#include "TestPowerLog.h"
#include "SerialTestBed_test.h"
#include "XTrace.h"
#include "test_env.h"

using serialbed::FakeComm;
using serialbed::FakeDeviceTree;
using serialbed::FakeNode;
using serialbed::FakePortsDevice;
using serialbed::kPatienceMs;
using serialbed::PrinterEnd;
using serialbed::Since;
using serialbed::TraceFolder;
using serialbed::WaitFor;

namespace {

const DWORD kLinesOn = MS_CTS_ON | MS_DSR_ON;

// The outputs of ParseSerialOption, starting from a port's defaults.
struct Parsed {
    XStringW com = XStringW(L"unchanged");
    DWORD baud = 115200;
    int data = 8, parity = 0, stop = 0, flow = 0;
    bool Parse(const wchar_t* name) {
        return ParseSerialOption(XStringW(name), com, baud, data, parity, stop, flow);
    }
};

TEST(SerialOption, ReadsTheFieldsOfAPortNameAndItsDevicePath) {
    struct Case {
        const char* what;
        const wchar_t* name;
        const wchar_t* com;
        DWORD baud;
        int data, parity, stop, flow;
        const wchar_t* path;  // empty: refused as a device name
    } cases[] = {
        {"names and letters in any case", L"com3:9600:7:e:0:x", L"COM3", 9600, 7, 2, 0, 1, L"COM3"},
        {"a COM name alone keeps the defaults", L"COM1", L"COM1", 115200, 8, 0, 0, 0, L"COM1"},
        {"an empty field moves the later ones forward", L"COM1::8", L"COM1", 8, 8, 0, 0, 0,
         L"COM1"},
        {"numbers for parity, stop bits and flow", L"COM2:4800:5:4:2:2", L"COM2", 4800, 5, 4, 2, 2,
         L"COM2"},
        {"long names of parity and flow", L"COM2:4800:6:SPACE:1:RTS/CTS", L"COM2", 4800, 6, 4, 1, 0,
         L"COM2"},
        {"seven fields leave the flow field unread", L"COM2:9600:8:N:0:3:Z", L"COM2", 9600, 8, 0, 0,
         0, L"COM2"},
        {"COM10 and above open through \\\\.\\", L"COM12:19200", L"COM12", 19200, 8, 0, 0, 0,
         L"\\\\.\\COM12"},
        {"COM9 opens as it is", L"COM9", L"COM9", 115200, 8, 0, 0, 0, L"COM9"},
        {"a path in the COM name reaches no device", L"COM1\\..\\x", L"COM1\\..\\X", 115200, 8, 0,
         0, 0, L""},
        {"more than three digits reach no device", L"COM1234", L"COM1234", 115200, 8, 0, 0, 0, L""},
        {"letters after COM reach no device", L"COMX:9600", L"COMX", 9600, 8, 0, 0, 0, L""},
    };
    for (const Case& c : cases) {
        Parsed p;
        ASSERT_TRUE(p.Parse(c.name)) << c.what;
        EXPECT_STREQ(c.com, p.com.c_str()) << c.what;
        EXPECT_EQ(c.baud, p.baud) << c.what;
        EXPECT_EQ(c.data, p.data) << c.what;
        EXPECT_EQ(c.parity, p.parity) << c.what;
        EXPECT_EQ(c.stop, p.stop) << c.what;
        EXPECT_EQ(c.flow, p.flow) << c.what;
        EXPECT_STREQ(c.path, ComDevicePath(p.com).c_str()) << c.what;

        // The port takes only names that reach a COM device.
        CPortCom port;
        EXPECT_EQ(*c.path != 0, port.CreateDeviceOption(PORTTYPE_SERIAL, XStringW(c.name)))
            << c.what;
        EXPECT_STREQ(*c.path ? c.com : L"", port.m_physicalPortName.c_str()) << c.what;
    }
    struct Refusal {
        const char* what;
        const wchar_t* name;
    } refusals[] = {
        {"empty name", L""},
        {"not a COM name", L"LPT1:9600"},
        {"baud rate 0", L"COM1:0"},
        {"negative baud rate", L"COM1:-9600"},
        {"baud rate not a number", L"COM1:fast"},
        {"data bits 9", L"COM1:9600:9"},
        {"data bits 4", L"COM1:9600:4"},
        {"parity 5", L"COM1:9600:8:5"},
        {"unknown parity", L"COM1:9600:8:Q"},
        {"stop bits 3", L"COM1:9600:8:N:3"},
        {"flow 3", L"COM1:9600:8:N:0:3"},
        {"unknown flow", L"COM1:9600:8:N:0:FAST"},
    };
    for (const Refusal& r : refusals) {
        Parsed p;
        EXPECT_FALSE(p.Parse(r.name)) << r.what;
        EXPECT_STREQ(L"unchanged", p.com.c_str()) << r.what;
        EXPECT_EQ(115200u, p.baud) << r.what;
        CPortCom port;
        EXPECT_FALSE(port.CreateDeviceOption(PORTTYPE_SERIAL, XStringW(r.name))) << r.what;
    }
}

TEST(SerialOption, ABluetoothPortKeepsOnlyTheBaudRateOfItsName) {
    CPortCom port;
    ASSERT_TRUE(port.CreateDeviceOption(PORTTYPE_BLUETOOTH, XStringW(L"COM44:9600:7:E:2:X")));
    EXPECT_EQ(9600u, port.GetBaudRate());
    EXPECT_EQ(8, port.GetDataBits());
    EXPECT_EQ(COM_PARITY_NONE, port.GetParity());
    EXPECT_EQ(COM_STOPBITS_ONE, port.GetStopBits());
    EXPECT_EQ(COM_FLOW_HARDWARE, port.GetFlowControl());
    EXPECT_EQ(BTSTACK_OTHER, port.GetBluetoothStack());  // no "Ports" device has COM44
}

// Ports made through the manager on the test bed; each test leaves no port behind.
class SerialPort : public ::testing::Test {
protected:
    void SetUp() override {
        if (serialbed::HostPort().empty())
            GTEST_SKIP() << "needs the pseudo-terminal pair of pty_testbed.sh";
        CPortListMng::DestroyInstance();
        mng = CPortListMng::GetInstance();
    }
    void TearDown() override {
        if (!mng)
            return;
        for (int id : ids) {
            mng->ClosePort(id);
            mng->Remove(id);
        }
        EXPECT_EQ(0, mng->GetPortCount());
        CPortListMng::DestroyInstance();
    }
    int Create(int type, const std::wstring& name) {
        const int id = mng->Create(type, XStringW(name.c_str()));
        if (id) {
            ids.push_back(id);
            // Every program with the device library gets the serial port, without a creator.
            EXPECT_NE(nullptr, dynamic_cast<CPortCom*>(mng->FindPort(id)));
        }
        return id;
    }
    // Closes and removes a port, so that the next Create of its name makes a new one.
    void Discard(int id) {
        mng->ClosePort(id);
        EXPECT_EQ(0, mng->Remove(id));
        ids.erase(std::find(ids.begin(), ids.end(), id));
    }
    CPortCom* Port(int id) { return static_cast<CPortCom*>(mng->FindPort(id)); }
    void WatchPower(int id) {
        Port(id)->GetParser()->SetPowerCallbackCtx(0, PowerLog::OnPower, &power);
    }
    std::vector<int> Events() {
        std::lock_guard<std::mutex> g(power.lock);
        return power.events;
    }
    void ClearEvents() {
        std::lock_guard<std::mutex> g(power.lock);
        power.events.clear();
    }
    // Waits until the read thread has run that many whole rounds more. A round reads the
    // line status once or twice (the test's own thread reads none), so twice the rounds and
    // two more looks hold as many whole rounds, however slowly they come.
    bool AwaitRounds(FakeComm& comm, int rounds) {
        const DWORD me = GetCurrentThreadId();
        auto looks = [&] { return comm.Looks() - comm.LooksBy(me); };
        const int until = looks() + 2 * rounds + 2;
        return WaitFor([&] { return looks() >= until; }, kPatienceMs);
    }

    CPortListMng* mng = nullptr;
    std::vector<int> ids;
    PowerLog power;
};

TEST_F(SerialPort, CarriesTenKilobytesToThePrinterAndItsReplyBack) {
    PrinterEnd printer;
    ASSERT_TRUE(printer.ok());
    const int id = Create(PORTTYPE_SERIAL, serialbed::HostPort() + L":9600:8:N:0:N");
    ASSERT_NE(0, id);
    ASSERT_EQ(1, mng->OpenPort(id));
    EXPECT_EQ(PORTSTAT_ONLINE, Port(id)->GetStatus());

    std::string job(10 * 1024, '\0');
    for (size_t i = 0; i < job.size(); ++i)
        job[i] = static_cast<char>(i * 7 + i / 256);
    CQVMQueue out;
    out.Write(static_cast<int>(job.size()), job.data());
    std::string got;
    std::thread reader([&] { got = printer.Read(job.size(), 10000); });
    EXPECT_EQ(static_cast<int>(job.size()), mng->Write(id, out));
    reader.join();
    EXPECT_TRUE(got == job) << "got " << got.size() << " of " << job.size() << " bytes";

    const std::string reply = "~HS reply\r\n\x02"
                              "030,0,0,0924\x03";
    ASSERT_TRUE(printer.Write(reply));
    CQVMQueue in;
    EXPECT_EQ(static_cast<int>(reply.size()),
              mng->Read(id, in, static_cast<int>(reply.size()), 1500));
    EXPECT_EQ(reply, std::string(reinterpret_cast<const char*>(in.GetData()), in.GetCount()));
}

// A job whose every 4-byte word is its own index: a byte lost, doubled or moved shows.
std::string CountingJob(size_t bytes) {
    std::string job(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        job[i] = static_cast<char>((i / 4) >> (8 * (i % 4)));
    return job;
}

// The first offset where got leaves the start of job (or runs past it), -1 when got is a
// start of job.
long long Divergence(const std::string& job, const std::string& got) {
    const size_t n = std::min(job.size(), got.size());
    for (size_t i = 0; i < n; ++i) {
        if (job[i] != got[i])
            return static_cast<long long>(i);
    }
    return got.size() > job.size() ? static_cast<long long>(n) : -1;
}

TEST_F(SerialPort, ABusyPrinterInTheMiddleOfATwoMebibyteJobGetsEveryByteInOrder) {
    TraceFolder traces;
    FakeComm comm;
    const std::string job = CountingJob(2 * 1024 * 1024);
    const DWORD kBusyMs = 400;
    struct Case {
        const char* what;
        int type;
        const wchar_t* fields;
        int handshake;
        DWORD busyLines;
        bool busyHold;
    } cases[] = {
        {"serial, both lines, DSR low", PORTTYPE_SERIAL, L":115200", COM_HANDSHAKE_BOTH, MS_CTS_ON,
         false},
        {"serial, DTR/DSR handshake, DSR low", PORTTYPE_SERIAL, L":115200", COM_HANDSHAKE_DTRDSR,
         MS_CTS_ON, false},
        {"serial, XON/XOFF, XOFF held", PORTTYPE_SERIAL, L":115200:8:N:0:X", COM_HANDSHAKE_BOTH,
         kLinesOn, true},
        {"Bluetooth, DSR low", PORTTYPE_BLUETOOTH, L":115200", COM_HANDSHAKE_BOTH, MS_CTS_ON,
         false},
    };
    for (const Case& c : cases) {
        comm.SetLines(kLinesOn);
        comm.SetXoffHold(false);
        PrinterEnd printer;
        ASSERT_TRUE(printer.ok());
        const int id = Create(c.type, serialbed::HostPort() + c.fields);
        Port(id)->SetHandshake(c.handshake);
        ASSERT_EQ(1, mng->OpenPort(id)) << c.what;
        WatchPower(id);
        ASSERT_TRUE(AwaitRounds(comm, 1)) << c.what;  // the first round reports the open line
        ClearEvents();
        comm.ClearRecords();
        const int offLinesBefore = TraceFolder::Count(traces.Text(id), L"Serial Off-line signal");

        CQVMQueue out;
        out.Write(static_cast<int>(job.size()), job.data());
        std::string got;
        size_t beforeBusy = 0;
        bool closedWhileBusy = false;
        std::thread reader([&] {
            got = printer.Read(job.size() / 2, 30000);
            beforeBusy = got.size();
            // Busy: the printer takes nothing and says so on its lines or with XOFF, for a
            // while and until the port has seen it, however late its round comes.
            comm.SetLines(c.busyLines);
            comm.SetXoffHold(c.busyHold);
            const DWORD start = GetTickCount();
            auto seen = [&] { return Port(id)->GetStatus() == PORTSTAT_OFFLINE; };
            while (Since(start) < kBusyMs || (!seen() && Since(start) < kPatienceMs)) {
                closedWhileBusy = closedWhileBusy || !Port(id)->m_bOpen;
                Sleep(10);
            }
            comm.SetLines(kLinesOn);
            comm.SetXoffHold(false);
            got += printer.Read(job.size() - got.size(), 30000);
        });
        const DWORD start = GetTickCount();
        const int written = mng->Write(id, out);
        const DWORD writeMs = Since(start);
        reader.join();
        printf("  %-36s Write %d of %d bytes in %lu ms; printer got %lu (%lu before the "
               "busy %lu ms), first difference %ld\n",
               c.what, written, static_cast<int>(job.size()), static_cast<unsigned long>(writeMs),
               static_cast<unsigned long>(got.size()), static_cast<unsigned long>(beforeBusy),
               static_cast<unsigned long>(kBusyMs), static_cast<long>(Divergence(job, got)));
        EXPECT_EQ(static_cast<int>(job.size()), written) << c.what;
        EXPECT_EQ(job.size(), got.size()) << c.what;
        EXPECT_EQ(-1, Divergence(job, got)) << c.what << ": every byte, in order";
        EXPECT_GE(writeMs, kBusyMs) << c.what << ": the job waited for the printer";
        EXPECT_TRUE(comm.Purges().empty()) << c.what;
        EXPECT_FALSE(closedWhileBusy) << c.what << ": the link stays while the job waits";
        // The state change stays: off-line once, then on-line again.
        EXPECT_TRUE(WaitFor([&] { return Events().size() >= 2; }, kPatienceMs)) << c.what;
        EXPECT_EQ((std::vector<int>{0, 1}), Events()) << c.what;
        EXPECT_EQ(offLinesBefore + 1,
                  TraceFolder::Count(traces.Text(id), L"Serial Off-line signal"))
            << c.what;
        Discard(id);
    }
}

TEST_F(SerialPort, ABusyPeriodPastTheWriteTimeOutFailsTheJobWithTheBytesSent) {
    FakeComm comm;
    PrinterEnd printer;
    ASSERT_TRUE(printer.ok());
    const int id = Create(PORTTYPE_SERIAL, serialbed::HostPort() + L":115200");
    // Small chunks keep the comm write time-out of one chunk short (10 ms a byte + 5 s).
    const DWORD kChunk = 256;
    Port(id)->m_dwWriteChunkSize = kChunk;
    ASSERT_EQ(1, mng->OpenPort(id));
    const CPortCom::Timeouts& t = Port(id)->GetTimeouts();
    const DWORD chunkTimeoutMs = t.writeConstant + t.writePerByte * kChunk;
    const std::string job = CountingJob(256 * 1024);
    CQVMQueue out;
    out.Write(static_cast<int>(job.size()), job.data());

    std::atomic<bool> writerDone(false);
    std::string got;
    DWORD busyMs = 0;
    std::thread reader([&] {
        got = printer.Read(64 * 1024, 20000);
        comm.SetLines(MS_CTS_ON);
        const DWORD start = GetTickCount();
        WaitFor([&] { return writerDone.load(); }, 4 * chunkTimeoutMs);
        busyMs = Since(start);
        comm.SetLines(kLinesOn);
        // Everything the port sent arrives now.
        got += printer.Read(job.size() - got.size(), 3000);
    });
    const int written = mng->Write(id, out);
    writerDone = true;
    reader.join();
    printf("  busy past a write time-out of %lu ms: Write %d of %d bytes after %lu ms busy; "
           "printer got %lu, first difference %ld\n",
           static_cast<unsigned long>(chunkTimeoutMs), written, static_cast<int>(job.size()),
           static_cast<unsigned long>(busyMs), static_cast<unsigned long>(got.size()),
           static_cast<long>(Divergence(job, got)));
    EXPECT_LT(written, static_cast<int>(job.size())) << "the writer sees the failure";
    EXPECT_GE(written, 64 * 1024);
    EXPECT_GE(busyMs + 500, chunkTimeoutMs) << "the job waited its write time-out";
    EXPECT_LT(busyMs, 3 * chunkTimeoutMs);
    EXPECT_EQ(static_cast<size_t>(written), got.size()) << "the count is what the printer got";
    EXPECT_EQ(-1, Divergence(job, got));

    // Once the printer takes data again, so does the port.
    const std::string next = CountingJob(1000);
    CQVMQueue again;
    again.Write(static_cast<int>(next.size()), next.data());
    std::thread reader2([&] { got = printer.Read(next.size(), 5000); });
    EXPECT_EQ(static_cast<int>(next.size()), mng->Write(id, again));
    reader2.join();
    EXPECT_TRUE(got == next);
}

TEST_F(SerialPort, ReadsWhatThePrinterSendsOnEveryBluetoothStack) {
    FakeComm comm;
    PrinterEnd printer;
    ASSERT_TRUE(printer.ok());
    struct Case {
        const wchar_t* provider;  // of the "Ports" device on the host port; null: none
        int stack;
    } cases[] = {
        {nullptr, BTSTACK_OTHER},
        {L"Microsoft", BTSTACK_MICROSOFT},
        {L"IVT Corporation", BTSTACK_IVT},  // read after a comm event
    };
    for (const Case& c : cases) {
        std::unique_ptr<serialbed::FakeDriverInf> inf;
        std::unique_ptr<FakePortsDevice> device;
        if (c.provider) {
            inf.reset(new serialbed::FakeDriverInf(c.provider, L"QVMTEST\\BTLINK_READ"));
            device.reset(
                new FakePortsDevice(serialbed::HostPort().c_str(), L"QVMTEST\\BTLINK_READ"));
        }
        const int id = Create(PORTTYPE_BLUETOOTH, serialbed::HostPort());
        EXPECT_EQ(c.stack, Port(id)->GetBluetoothStack());
        ASSERT_EQ(1, mng->OpenPort(id));
        const std::string status = "\x02"
                                   "030,0,0,0924,000,0,0,0,000,0,0,0\x03\r\n";
        ASSERT_TRUE(printer.Write(status));
        CQVMQueue in;
        EXPECT_EQ(static_cast<int>(status.size()),
                  mng->Read(id, in, static_cast<int>(status.size()), 3000))
            << c.stack;
        EXPECT_EQ(status, std::string(reinterpret_cast<const char*>(in.GetData()), in.GetCount()));
        Discard(id);
    }
}

TEST_F(SerialPort, RefusesANameThatReachesNoComDevice) {
    TraceFolder traces;
    const int id = Create(PORTTYPE_SERIAL, L"COM1\\..\\x");
    ASSERT_NE(0, id);  // made all the same, as every port whose name does not parse
    EXPECT_EQ(0, mng->OpenPort(id));
    EXPECT_NE(std::wstring::npos, traces.Text(id).find(L"Invalid port name : COM1\\..\\x"));
}

TEST_F(SerialPort, HandsTheDriverTheLineSettingsOfEachFlowAndHandshake) {
    FakeComm comm;
    struct Case {
        const char* what;
        int type;
        const wchar_t* fields;
        int handshake;
        DWORD baud;
        int byteSize, parity, stop;
        bool cts, dsr;
        int dtr, rts;
        bool xon;
        DWORD writeConstant;
    } cases[] = {
        {"hardware flow, both lines", PORTTYPE_SERIAL, L":9600", COM_HANDSHAKE_BOTH, 9600, 8, 0, 0,
         true, true, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, false, 5000},
        {"DTR/DSR handshake", PORTTYPE_SERIAL, L":19200:7:E:2", COM_HANDSHAKE_DTRDSR, 19200, 7, 2,
         2, false, true, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_DISABLE, false, 20000},
        {"RTS/CTS handshake", PORTTYPE_SERIAL, L":38400:8:O:1", COM_HANDSHAKE_RTSCTS, 38400, 8, 1,
         1, true, false, DTR_CONTROL_DISABLE, RTS_CONTROL_HANDSHAKE, false, 20000},
        {"XON/XOFF", PORTTYPE_SERIAL, L":9600:8:M:0:X", COM_HANDSHAKE_BOTH, 9600, 8, 3, 0, false,
         false, DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, true, 5000},
        {"no flow control", PORTTYPE_SERIAL, L":4800:8:S:0:N", COM_HANDSHAKE_BOTH, 4800, 8, 4, 0,
         false, false, DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, false, 5000},
        {"Bluetooth takes 8N1 and hardware flow", PORTTYPE_BLUETOOTH, L":9600:7:E:2:X",
         COM_HANDSHAKE_BOTH, 9600, 8, 0, 0, true, true, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE,
         false, 5000},
    };
    for (const Case& c : cases) {
        comm.ClearRecords();
        const int id = Create(c.type, serialbed::HostPort() + c.fields);
        ASSERT_NE(0, id) << c.what;
        Port(id)->SetHandshake(c.handshake);
        ASSERT_EQ(1, mng->OpenPort(id)) << c.what;
        const std::vector<DCB> states = comm.States();
        ASSERT_EQ(1u, states.size()) << c.what;
        const DCB& d = states[0];
        EXPECT_EQ(c.baud, d.BaudRate) << c.what;
        EXPECT_EQ(c.byteSize, d.ByteSize) << c.what;
        EXPECT_EQ(c.parity, d.Parity) << c.what;
        EXPECT_EQ(c.parity != 0, d.fParity != 0) << c.what;
        EXPECT_EQ(c.stop, d.StopBits) << c.what;
        EXPECT_EQ(c.cts, d.fOutxCtsFlow != 0) << c.what;
        EXPECT_EQ(c.dsr, d.fOutxDsrFlow != 0) << c.what;
        EXPECT_EQ(c.dtr, static_cast<int>(d.fDtrControl)) << c.what;
        EXPECT_EQ(c.rts, static_cast<int>(d.fRtsControl)) << c.what;
        EXPECT_EQ(c.xon, d.fOutX != 0) << c.what;
        EXPECT_EQ(c.xon, d.fInX != 0) << c.what;
        EXPECT_FALSE(d.fDsrSensitivity || d.fTXContinueOnXoff || d.fNull) << c.what;
        EXPECT_EQ(c.writeConstant, Port(id)->GetTimeouts().writeConstant) << c.what;
        Discard(id);
    }

    // A handshake kind of no meaning keeps the device's own flow settings.
    DCB device = {};
    device.DCBlength = sizeof(device);
    {
        HANDLE h = CreateFileW(serialbed::HostPort().c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        GetCommState(h, &device);
        CloseHandle(h);
    }
    comm.ClearRecords();
    const int id = Create(PORTTYPE_SERIAL, serialbed::HostPort() + L":1200");
    Port(id)->SetHandshake(7);
    ASSERT_EQ(1, mng->OpenPort(id));
    ASSERT_EQ(1u, comm.States().size());
    const DCB kept = comm.States()[0];
    EXPECT_EQ(1200u, kept.BaudRate);
    EXPECT_EQ(device.fOutxCtsFlow, kept.fOutxCtsFlow);
    EXPECT_EQ(device.fOutxDsrFlow, kept.fOutxDsrFlow);
    EXPECT_EQ(device.fDtrControl, kept.fDtrControl);
    EXPECT_EQ(device.fRtsControl, kept.fRtsControl);
}

TEST_F(SerialPort, OpensASerialPortOnlyWithTheWatchedLinesOn) {
    FakeComm comm;
    struct Case {
        const char* what;
        int handshake;
        DWORD lines;
        int opened;
    } cases[] = {
        {"both lines on", COM_HANDSHAKE_BOTH, kLinesOn, 1},
        {"DSR off", COM_HANDSHAKE_BOTH, MS_CTS_ON, 0},
        {"CTS off", COM_HANDSHAKE_BOTH, MS_DSR_ON, 0},
        {"DTR/DSR handshake watches DSR only", COM_HANDSHAKE_DTRDSR, MS_DSR_ON, 1},
        {"DTR/DSR handshake with DSR off", COM_HANDSHAKE_DTRDSR, MS_CTS_ON, 0},
        {"RTS/CTS handshake watches CTS only", COM_HANDSHAKE_RTSCTS, MS_CTS_ON, 1},
    };
    const DWORD me = GetCurrentThreadId();
    for (const Case& c : cases) {
        comm.SetLines(c.lines);
        const int id = Create(PORTTYPE_SERIAL, serialbed::HostPort() + L":9600");
        Port(id)->SetHandshake(c.handshake);
        const int looksBefore = comm.LooksBy(me);
        EXPECT_EQ(c.opened, mng->OpenPort(id)) << c.what;
        // The open looks at the lines once on the caller's thread (a wait for them would
        // look every 100 ms); the read thread's rounds look on a thread of their own.
        EXPECT_EQ(1, comm.LooksBy(me) - looksBefore)
            << c.what << ": a serial port does not wait for lines";
        Discard(id);
    }
}

TEST_F(SerialPort, BluetoothOpenWaitsUpToFiveSecondsForTheLines) {
    FakeComm comm;
    comm.SetLines(0);
    const int id = Create(PORTTYPE_BLUETOOTH, serialbed::HostPort());
    // The open looks at the lines on the caller's thread, every 100 ms while they are off.
    const DWORD me = GetCurrentThreadId();
    int looksWhileOff = -1;
    std::thread lines([&] {
        // The lines come on while the open is waiting for them.
        WaitFor([&] { return comm.LooksBy(me) >= 3; }, kPatienceMs);
        looksWhileOff = comm.LooksBy(me);
        comm.SetLines(kLinesOn);
    });
    EXPECT_EQ(1, mng->OpenPort(id));
    lines.join();
    EXPECT_GE(looksWhileOff, 3) << "the open waited for the lines";
    // One look may have been under way as they came on: the next one found them.
    EXPECT_LE(comm.LooksBy(me) - looksWhileOff, 2) << "the open ended as they came on";
    mng->ClosePort(id);

    comm.SetLines(0);
    const int looksBefore = comm.LooksBy(me);
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, mng->OpenPort(id));
    EXPECT_GE(Since(start), 4900u) << "its whole limit";
    // ... and no longer: looks 100 ms apart at most fit 5 s some 50 times (a busy machine
    // makes them fewer, never more).
    const int looks = comm.LooksBy(me) - looksBefore;
    EXPECT_GE(looks, 3);
    EXPECT_LE(looks, 5000 / 100 + 2);
}

TEST_F(SerialPort, ReportsEachChangeOfTheLinesOnce) {
    FakeComm comm;
    struct Case {
        const char* what;
        const wchar_t* fields;
        int handshake;
        DWORD harmless;  // lines that leave the port on-line
        DWORD offLines;
        bool offHold;
    } cases[] = {
        {"hardware flow, DSR drops", L":9600", COM_HANDSHAKE_BOTH, kLinesOn, MS_CTS_ON, false},
        {"DTR/DSR handshake ignores CTS", L":9600", COM_HANDSHAKE_DTRDSR, MS_DSR_ON, MS_CTS_ON,
         false},
        {"XON/XOFF ignores the lines and watches the hold", L":9600:8:N:0:X", COM_HANDSHAKE_BOTH, 0,
         kLinesOn, true},
    };
    for (const Case& c : cases) {
        comm.SetLines(kLinesOn);
        comm.SetXoffHold(false);
        const int id = Create(PORTTYPE_SERIAL, serialbed::HostPort() + c.fields);
        Port(id)->SetHandshake(c.handshake);
        ASSERT_EQ(1, mng->OpenPort(id)) << c.what;
        WatchPower(id);
        ASSERT_TRUE(AwaitRounds(comm, 1)) << c.what;  // the first round reports the open line
        ClearEvents();
        comm.ClearRecords();

        comm.SetLines(c.harmless);
        ASSERT_TRUE(AwaitRounds(comm, 3)) << c.what;
        EXPECT_TRUE(Events().empty()) << c.what;
        comm.SetLines(c.offLines);
        comm.SetXoffHold(c.offHold);
        EXPECT_TRUE(WaitFor([&] { return Port(id)->GetStatus() == PORTSTAT_OFFLINE; }, kPatienceMs))
            << c.what;
        ASSERT_TRUE(AwaitRounds(comm, 3)) << c.what;  // more rounds off-line
        EXPECT_EQ(std::vector<int>{0}, Events()) << c.what;
        // A busy printer loses nothing that was handed over.
        EXPECT_TRUE(comm.Purges().empty()) << c.what;
        EXPECT_TRUE(Port(id)->m_bOpen) << c.what << ": a serial port stays open";

        comm.SetLines(kLinesOn);
        comm.SetXoffHold(false);
        EXPECT_TRUE(WaitFor([&] { return Port(id)->GetStatus() == PORTSTAT_ONLINE; }, kPatienceMs))
            << c.what;
        ASSERT_TRUE(AwaitRounds(comm, 3)) << c.what;
        EXPECT_EQ((std::vector<int>{0, 1}), Events()) << c.what;
        Discard(id);
    }
}

TEST_F(SerialPort, BluetoothReopensAfterTheLinesComeBackWhileAWriterGoesOn) {
    TraceFolder traces;
    FakeComm comm;
    PrinterEnd printer;
    ASSERT_TRUE(printer.ok());
    printer.StartDraining();
    const int id = Create(PORTTYPE_BLUETOOTH, serialbed::HostPort() + L":115200");
    ASSERT_EQ(1, mng->OpenPort(id));
    WatchPower(id);
    ASSERT_TRUE(AwaitRounds(comm, 1));  // the first round reports the open line
    ClearEvents();

    std::atomic<bool> writing(true);
    std::atomic<int> written(0), failed(0), other(0);
    const std::string chunk(256, 'Z');
    std::thread writer([&] {
        while (writing) {
            const int r = Port(id)->WritePort(reinterpret_cast<const uint8_t*>(chunk.data()),
                                              static_cast<int>(chunk.size()), 0);
            if (r == static_cast<int>(chunk.size()))
                ++written;
            else if (r == -1)
                ++failed;
            else
                ++other;
            Sleep(5);
        }
    });
    ASSERT_TRUE(WaitFor([&] { return written > 5; }, kPatienceMs)) << "the writer goes on";
    comm.SetLines(MS_CTS_ON);
    EXPECT_TRUE(WaitFor([&] { return !Port(id)->m_bOpen; }, kPatienceMs)) << "the link is closed";
    EXPECT_TRUE(WaitFor([&] { return failed > 0; }, kPatienceMs))
        << "a write without the link fails";
    // The first reopen waits five seconds for the lines in vain; the next one finds them.
    EXPECT_TRUE(
        WaitFor([&] { return TraceFolder::Count(traces.Text(id), L"failed. sleep time") > 0; },
                kPatienceMs));
    const int writtenBeforeReopen = written;
    comm.SetLines(kLinesOn);
    EXPECT_TRUE(WaitFor([&] { return Port(id)->m_bOpen.load(); }, kPatienceMs)) << "reopened";
    EXPECT_TRUE(WaitFor([&] { return written > writtenBeforeReopen + 5; }, kPatienceMs))
        << "writes go through again";
    writing = false;
    writer.join();
    printer.Stop();
    EXPECT_EQ(0, other.load()) << "every write gives its count or -1";
    EXPECT_EQ(1, TraceFolder::Count(traces.Text(id), L"retry :Success"));
    EXPECT_TRUE(WaitFor([&] { return Events().size() >= 2; }, kPatienceMs));
    EXPECT_EQ((std::vector<int>{0, 1}), Events());
}

TEST_F(SerialPort, StaysClosedWhenTheLinesReturnDuringAClose) {
    TraceFolder traces;
    FakeComm comm;
    const int id = Create(PORTTYPE_BLUETOOTH, serialbed::HostPort());
    ASSERT_EQ(1, mng->OpenPort(id));
    comm.SetLines(0);
    ASSERT_TRUE(WaitFor([&] { return !Port(id)->m_bOpen; }, kPatienceMs));
    // The read thread's reopen waits for the lines: it looks at them every 100 ms (a round
    // without the link looks at nothing).
    const DWORD me = GetCurrentThreadId();
    auto readThreadLooks = [&] { return comm.Looks() - comm.LooksBy(me); };
    const int looksClosed = readThreadLooks();
    ASSERT_TRUE(WaitFor([&] { return readThreadLooks() >= looksClosed + 3; }, kPatienceMs));
    std::thread closer([&] { EXPECT_EQ(0, mng->ClosePort(id)); });
    // The lines return once the close has told the read thread to stop, while it joins it.
    EXPECT_TRUE(WaitFor([&] { return Port(id)->IsTerminating(); }, kPatienceMs));
    comm.SetLines(kLinesOn);
    closer.join();
    EXPECT_FALSE(Port(id)->m_bOpen);
    EXPECT_EQ(0, TraceFolder::Count(traces.Text(id), L"retry :Success"));
    CQVMQueue out;
    out.Write(1, "x");
    EXPECT_EQ(0, mng->Write(id, out));
}

std::wstring ReadLog(const std::wstring& path) {
    std::wifstream f(path.c_str());
    return std::wstring((std::istreambuf_iterator<wchar_t>(f)),
                        std::istreambuf_iterator<wchar_t>());
}

TEST_F(SerialPort, SwitchesAnAbsentBluetoothDeviceBeforeItsOneRetry) {
    ASSERT_GE(CWinHelper::GetOSVersionCode(), static_cast<int>(CWinHelper::OS_WIN8));
    FakePortsDevice device(L"COM7", L"QVMTEST\\BTLINK_SWITCH");
    ASSERT_TRUE(device.ok());
    const std::wstring log = testenv::ArtifactsDir() + L"\\" + testenv::UniqueName(L"quendril") +
                             L"_" + std::to_wstring(GetTickCount()) + L".log";
    SetEnvironmentVariableW(L"QUENDRIL_LOG", log.c_str());
    struct Case {
        const char* what;
        ULONG state;
        bool wow64;
        int opens;               // attempts to open the absent device
        const wchar_t* program;  // what the stand-in logs, or null when it does not run
    } cases[] = {
        {"a started device is switched off", CDevManHelper::kStartedStatus, false, 2, nullptr},
        {"a stopped device is switched on", 0, false, 1, nullptr},
        {"Wow64: the stand-in switches it off", CDevManHelper::kStartedStatus, true, 2,
         L"COM7 0 -> "},
        {"Wow64: the stand-in switches it on", 0, true, 1, L"COM7 1 -> "},
    };
    for (const Case& c : cases) {
        TraceFolder traces;
        FakeComm comm;
        comm.SetWow64(c.wow64);
        FakeDeviceTree tree({{2, FakeDeviceTree::kRoot, true, L"Bluetooth link (COM7)", nullptr,
                              c.state, 0, false}});
        DeleteFileW(log.c_str());
        const int id = Create(PORTTYPE_BLUETOOTH, L"COM7");
        ASSERT_NE(0, id) << c.what;
        Port(id)->SetSwitchDeviceState(true);
        EXPECT_EQ(0, mng->OpenPort(id)) << c.what;
        const std::wstring port = traces.Text(id);
        EXPECT_EQ(c.opens,
                  TraceFolder::Count(port, L"port is INVALID_HANDLE_VALUE, GetLastError(2)"))
            << c.what << "\n"
            << std::string(port.begin(), port.end());
        EXPECT_EQ(1, TraceFolder::Count(port, L"Call OpenPortBluetooth in OpenPort")) << c.what;
        EXPECT_EQ(1, TraceFolder::Count(port, L"Switching Device State")) << c.what;
        EXPECT_EQ(c.opens == 1 ? 1 : 0, TraceFolder::Count(port, L"Comport state is not enable(0)"))
            << c.what;
        const std::wstring app = traces.Text(XTrace::APP_TRACE_ID);
        EXPECT_EQ(c.wow64 ? 0 : 1, TraceFolder::Count(app, L"SetupDiCallClassInstaller")) << c.what;
        const std::wstring ran = ReadLog(log);
        if (c.program) {
            EXPECT_NE(std::wstring::npos, ran.find(c.program))
                << c.what << ": " << std::string(ran.begin(), ran.end());
        } else {
            EXPECT_TRUE(ran.empty()) << c.what;
        }
        Discard(id);
    }
    SetEnvironmentVariableW(L"QUENDRIL_LOG", nullptr);
}

TEST(Quendril, TakesOnlyAComNameAndZeroOrOne) {
    const std::wstring program = testenv::ProgramDir() + L"\\Quendril.exe";
    struct Case {
        const wchar_t* arguments;
        DWORD code;
    } cases[] = {
        {L"", ERROR_INVALID_PARAMETER},       {L"COM7", ERROR_INVALID_PARAMETER},
        {L"COM7 2", ERROR_INVALID_PARAMETER}, {L"COM7 1 1", ERROR_INVALID_PARAMETER},
        {L"LPT1 1", ERROR_INVALID_PARAMETER}, {L"COM1\\..\\x 1", ERROR_INVALID_PARAMETER},
        {L"COM99 1", ERROR_NOT_FOUND},  // no "Ports" device has it
    };
    for (const Case& c : cases) {
        std::wstring line = L"\"" + program + L"\" " + c.arguments;
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &si, &pi));
        WaitForSingleObject(pi.hProcess, 30000);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        EXPECT_EQ(c.code, code) << std::string(line.begin(), line.end());
    }
}

}  // namespace
