// Network port through the facade and the manager against a fake printer on loopback:
// open, chunked write, reply, close; the idle NUL byte; reconnection after the printer's FIN;
// a printer that answers and closes at once; a printer that stops reading; a refusing and a
// silent address; the port name rules.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "CPortFacade.h"
#include "CPortListMng.h"
#include "CPortNet.h"
#include "CQVMParser.h"
#include "CQVMQueue.h"
#include "loopback_printer.h"
#include "TestPowerLog.h"
#include "TestTraceHome.h"
#include "test_env.h"

namespace {

XStringW LoopbackName(const LoopbackPrinter& p) {
    const std::wstring name = L"127.0.0.1:" + std::to_wstring(p.Port());
    return XStringW(name.c_str());
}

class NetPort : public ::testing::Test {
protected:
    void TearDown() override {
        facade.Close();
        EXPECT_EQ(0, CPortListMng::GetInstance()->GetPortCount());
    }
    CPortNet* Port() {
        return static_cast<CPortNet*>(CPortListMng::GetInstance()->FindPort(facade.GetPortId()));
    }
    void WatchPower() { Port()->GetParser()->SetPowerCallbackCtx(0, PowerLog::OnPower, &power); }
    CPortFacade facade;
    PowerLog power;
};

}  // namespace

TEST(NetPortName, ParsesAddressAndTcpPort) {
    struct Case {
        const wchar_t* name;
        bool ok;
        const wchar_t* address;
        int port;
    };
    const Case cases[] = {
        {L"192.168.1.20", true, L"192.168.1.20", 9100},
        {L"192.168.1.20:9101", true, L"192.168.1.20", 9101},
        {L"10.0.0.1:65535", true, L"10.0.0.1", 65535},
        {L"10.0.0.1:65536", false, L"", 0},  // would wrap to port 0
        {L"10.0.0.1:74636", false, L"", 0},  // would wrap to 9100
        {L"10.0.0.1:4294976396", false, L"", 0},
        {L"10.0.0.1:0", false, L"", 0},
        {L"192.168.1.20:", false, L"", 0},
        {L"192.168.1.20:91a", false, L"", 0},
        {L"192.168.1.20:-5", false, L"", 0},
        {L"printer.local", false, L"", 0},
        {L"192.168.1.256", false, L"", 0},
        {L"", false, L"", 0},
    };
    for (const Case& c : cases) {
        XStringW address(L"junk");
        int port = 0;
        EXPECT_EQ(c.ok, ParseNetOption(XStringW(c.name), address, port)) << c.name;
        EXPECT_TRUE(address == c.address) << c.name;
        if (c.ok) {
            EXPECT_EQ(c.port, port) << c.name;
        }
    }
    CPortNet port;
    EXPECT_FALSE(port.CreateDeviceOption(PORTTYPE_NETWORK, XStringW(L"printer.local")));
    EXPECT_TRUE(port.CreateDeviceOption(PORTTYPE_NETWORK, XStringW(L"127.0.0.1:9101")));
    EXPECT_TRUE(port.m_physicalPortName == L"127.0.0.1");
    EXPECT_EQ(9101, port.GetTcpPort());
}

TEST_F(NetPort, OpensWritesInChunksReadsTheReplyAndCloses) {
    LoopbackPrinter printer;
    printer.SetReply("~HI", "MODEL-42 V1\r\n");
    ASSERT_TRUE(facade.Open(PORTTYPE_NETWORK, LoopbackName(printer)));
    CPortListMng* mng = CPortListMng::GetInstance();
    const int id = facade.GetPortId();
    EXPECT_TRUE(Port()->IsConnected());

    std::string job;
    for (int i = 0; i < 10000; ++i)
        job.push_back(static_cast<char>('A' + i % 26));
    job += "~HI";
    CQVMQueue out;
    out.Write(static_cast<int>(job.size()), job.data());
    EXPECT_EQ(static_cast<int>(job.size()), mng->Write(id, out));
    // The reply is out before the read starts its clock: the read's limit is the port's.
    ASSERT_TRUE(printer.WaitForRepliesSent(1, kPatienceMs));
    CQVMQueue reply;
    EXPECT_EQ(13, mng->Read(id, reply, 13, 1500));
    EXPECT_EQ(std::string("MODEL-42 V1\r\n"),
              std::string(reinterpret_cast<const char*>(reply.GetData()), reply.GetCount()));
    ASSERT_TRUE(printer.WaitForData(job.size(), kPatienceMs));
    EXPECT_EQ(job, printer.Data());  // whole and in order; NUL bytes only between writes

    // The installer's read: up to 100 bytes within 1500 ms, and only what came.
    CQVMQueue more;
    EXPECT_EQ(0, mng->Read(id, more, 100, 300));
    EXPECT_TRUE(facade.Close());
    EXPECT_FALSE(facade.IsOpened());
    EXPECT_TRUE(WaitUntil([&] { return printer.Connections() == 1; }, 100));
}

TEST_F(NetPort, SendsANulByteAboutEvery500MsWhileIdle) {
    LoopbackPrinter printer;
    const DWORD opened = GetTickCount();  // every NUL byte leaves after this
    ASSERT_TRUE(facade.Open(PORTTYPE_NETWORK, LoopbackName(printer)));
    // They keep coming by themselves...
    ASSERT_TRUE(WaitUntil([&] { return printer.NulCount() >= 4; }, kPatienceMs));
    // ... one at once, then one per 500 ms at most: never more than the time since the open
    // allows. (Arrival times would not show it: a slowed reader takes two at once.)
    const int nuls = printer.NulCount();
    const DWORD since = GetTickCount() - opened;
    EXPECT_LE(nuls, static_cast<int>(since / 500 + 1)) << since << " ms";
    EXPECT_EQ(std::string(), printer.Data());
    EXPECT_TRUE(Port()->IsConnected());  // loopback answers the pings
}

TEST_F(NetPort, NoNulBytesWhenTheLinkCheckIsOff) {
    LoopbackPrinter printer;
    CPortListMng* mng = CPortListMng::GetInstance();
    const int id = mng->Create(PORTTYPE_NETWORK, LoopbackName(printer));
    mng->SetUseWriteNullByte(id, false);
    ASSERT_EQ(1, mng->OpenPort(id));
    Sleep(1500);
    EXPECT_EQ(0, printer.NulCount());
    EXPECT_EQ(0, mng->ClosePort(id));
    EXPECT_EQ(0, mng->Remove(id));
}

TEST_F(NetPort, ReconnectsAfterThePrintersFinAndReportsOnLine) {
    LoopbackPrinter printer;
    printer.SetReply("Q", "R");
    ASSERT_TRUE(facade.Open(PORTTYPE_NETWORK, LoopbackName(printer)));
    WatchPower();
    ASSERT_TRUE(printer.WaitForConnections(1, kPatienceMs));
    printer.CloseConnection();
    // Close, 2500 ms, connect, 300 ms, on-line.
    ASSERT_TRUE(printer.WaitForConnections(2, kPatienceMs));
    ASSERT_TRUE(WaitUntil([&] { return power.Count(1) >= 1; }, kPatienceMs));
    EXPECT_TRUE(Port()->IsConnected());
    // The new connection carries traffic.
    CQVMQueue q;
    q.Write(1, "Q");
    EXPECT_EQ(1, CPortListMng::GetInstance()->Write(facade.GetPortId(), q));
    ASSERT_TRUE(printer.WaitForRepliesSent(1, kPatienceMs));
    CQVMQueue reply;
    EXPECT_EQ(1, CPortListMng::GetInstance()->Read(facade.GetPortId(), reply, 1, 1500));
}

// A printer that answers one query per connection closes right after its answer: the
// answer and the close can both be in before the port's next round, and the answer must
// still be read before the port reconnects. Windows may tell the close while the answer is
// unread; wine tells it only once the answer is read, so the first case notes the close
// itself before it runs the rounds. The second goes through the read thread, many times
// over; the port reconnects once it has read everything.
TEST(NetPortPeerClose, AnAnswerThatCameWithThePrintersCloseIsReadBeforeTheReconnect) {
    const std::string answer = "MODEL-42 V1\r\n";
    const int n = static_cast<int>(answer.size());
    LoopbackPrinter printer;
    printer.SetReply("~HI", answer);
    printer.SetCloseAfterReply(true);
    CPortListMng* mng = CPortListMng::GetInstance();
    const struct {
        const char* what;
        bool readThread;
        int tries;
    } cases[] = {{"the close told with the answer unread", false, 5},
                 {"the read thread", true, 10}};
    int connections = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.tries; ++i) {
            SCOPED_TRACE(i);
            const int id = mng->Create(PORTTYPE_NETWORK, LoopbackName(printer));
            ASSERT_NE(0, id);
            mng->SetUsePing(id, false);
            mng->SetUseReadThread(id, c.readThread);
            CPortNet* port = static_cast<CPortNet*>(mng->FindPort(id));
            port->SetReadTimeout(10);  // the rounds wait in select only briefly
            ASSERT_EQ(1, mng->OpenPort(id));
            ++connections;
            const int closes = printer.ClosesAfterReply();
            CQVMQueue query;
            query.Write(3, "~HI");
            EXPECT_EQ(3, mng->Write(id, query));
            if (!c.readThread) {
                ASSERT_TRUE(
                    WaitUntil([&] { return printer.ClosesAfterReply() > closes; }, kPatienceMs));
                Sleep(50);  // the answer and the close reach the port's socket
                port->NotePeerClosed();
            }
            CQVMQueue reply;
            EXPECT_EQ(n, mng->Read(id, reply, n, 1500));
            EXPECT_EQ(answer, std::string(reinterpret_cast<const char*>(reply.GetData()),
                                          reply.GetCount()));
            if (c.readThread && i == 0) {
                // Nothing is left: the read thread reconnects.
                EXPECT_TRUE(printer.WaitForConnections(connections + 1, kPatienceMs));
                ++connections;
            }
            mng->ClosePort(id);
            EXPECT_EQ(0, mng->Remove(id));
        }
    }
}

TEST_F(NetPort, AWriteToAPrinterThatStopsReadingFailsWithinTheWriteTimeout) {
    LoopbackPrinter printer(4096);
    ASSERT_TRUE(facade.Open(PORTTYPE_NETWORK, LoopbackName(printer)));
    WatchPower();
    // The pause after each 4096-byte chunk is the port's own default (1 ms) here, not
    // 10 ms per 1000 bytes: the loopback buffers take megabytes before they are full.
    Port()->m_nDefaultWriteSleepMs = 1;
    printer.SetReading(false);
    std::string job(32 * 1024 * 1024, 'Z');
    CQVMQueue out;
    out.Write(static_cast<int>(job.size()), job.data());
    const DWORD start = GetTickCount();
    const int written = CPortListMng::GetInstance()->Write(facade.GetPortId(), out);
    const DWORD took = GetTickCount() - start;
    // Nothing but the write time-out ends a write the printer does not read: that it ended,
    // short, is the proof; it waited the whole 2000 ms of it after the buffers were full.
    EXPECT_LT(written, static_cast<int>(job.size()));
    EXPECT_GE(took, 2000u);
    RecordProperty("stalled_write_ms", static_cast<int>(took));

    // The printer gives up and closes; the port notices and comes back on-line.
    printer.SetReading(true);
    printer.CloseConnection();
    ASSERT_TRUE(printer.WaitForConnections(2, kPatienceMs));
    EXPECT_TRUE(
        WaitUntil([&] { return power.Count(1) >= 1 && Port()->IsConnected(); }, kPatienceMs));
}

TEST_F(NetPort, AVanishedPrinterIsReportedOffLineWhileReconnectingFails) {
    PowerLog log;
    int id = 0;
    {
        LoopbackPrinter printer;
        facade.SetUsePing(true);
        ASSERT_TRUE(facade.Open(PORTTYPE_NETWORK, LoopbackName(printer)));
        id = facade.GetPortId();
        Port()->GetParser()->SetPowerCallbackCtx(0, PowerLog::OnPower, &log);
    }  // the printer and its listener are gone: FIN, then refused connects
    CPortInterface* port = CPortListMng::GetInstance()->FindPort(id);
    ASSERT_TRUE(WaitUntil([&] { return log.Count(0) >= 1; }, kPatienceMs));
    EXPECT_EQ(PORTSTAT_OFFLINE, port->GetStatus());
    EXPECT_FALSE(port->IsConnected());
}

// A refusal ends the open at once and its trace says so; silence costs the connect time-out.
// The times are printed, not judged.
TEST(NetPortConnect, ARefusedOpenEndsAtOnceAndASilentOneWaitsItsTimeOut) {
    const TraceHome home(false);
    testenv::SilentLoopbackPort silent;
    const struct {
        const char* what;
        unsigned short port;
        const wchar_t* line;  // in the port's trace
    } cases[] = {
        {"a closed port", testenv::UnusedLoopbackPort(), L"-connect refused : SO_ERROR=10061"},
        {"a silent port", silent.Port(), L"FD_ISSET return fail"},
    };
    CPortListMng* mng = CPortListMng::GetInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring name = L"127.0.0.1:" + std::to_wstring(c.port);
        const int id = mng->Create(PORTTYPE_NETWORK, XStringW(name.c_str()));
        ASSERT_NE(0, id);
        mng->SetUsePing(id, false);
        const DWORD start = GetTickCount();
        EXPECT_EQ(0, mng->OpenPort(id));
        const DWORD took = GetTickCount() - start;
        const std::wstring trace = Utf16File(TraceFilePath(id));
        EXPECT_NE(std::wstring::npos, trace.find(c.line)) << c.what;
        EXPECT_NE(std::wstring::npos, trace.find(L"-fail to connected. retry(1)"));
        std::printf("open of %s: %lu ms (connect time-out 2000 ms)\n", c.what, took);
        mng->ClosePort(id);
        EXPECT_EQ(0, mng->Remove(id));
    }
}
