// Port base against a scripted port: chunked writes and the write result rule, timed reads
// through the read thread and by polling, the connect-mode probe, the interruptible sleep.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <deque>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "CHubletParser.h"
#include "CPortInterface.h"
#include "CQVMQueue.h"
#include "TestScriptedPort.h"

TEST(PortBase, WritesInChunksOfAtMost4096Bytes) {
    ScriptedPort port;
    ASSERT_TRUE(port.OpenPort());
    std::vector<uint8_t> data(10000, 'a');
    EXPECT_EQ(10000, port.Write(data.data(), 10000));
    EXPECT_EQ((std::vector<int>{4096, 4096, 1808}), port.Chunks());
    port.ClosePort();
}

TEST(PortBase, RefusesWritesWithoutBufferLengthOrOpenPort) {
    ScriptedPort port;
    const uint8_t b[1] = {'x'};
    EXPECT_EQ(0, port.Write(b, 1));  // not open
    ASSERT_TRUE(port.OpenPort());
    EXPECT_EQ(0, port.Write(nullptr, 1));
    EXPECT_EQ(0, port.Write(b, 0));
    EXPECT_TRUE(port.Chunks().empty());
    port.ClosePort();
}

TEST(PortBase, RetriesAChunkAnsweredWithZeroAfter50Ms) {
    ScriptedPort port;
    ASSERT_TRUE(port.OpenPort());
    port.ScriptWrites({0, 0});
    std::vector<uint8_t> data(100, 'b');
    const DWORD start = GetTickCount();
    EXPECT_EQ(100, port.Write(data.data(), 100));
    EXPECT_GE(GetTickCount() - start, 80u);  // tick granularity
    EXPECT_EQ((std::vector<int>{100, 100, 100}), port.Chunks());
    port.ClosePort();
}

TEST(PortBase, StopsAtAShortWriteOrAFailure) {
    ScriptedPort port;
    ASSERT_TRUE(port.OpenPort());
    std::vector<uint8_t> data(9000, 'c');
    port.ScriptWrites({4096, 1000});
    EXPECT_EQ(5096, port.Write(data.data(), 9000));
    port.ScriptWrites({4096, -1});
    EXPECT_EQ(4096, port.Write(data.data(), 9000));
    port.ScriptWrites({-7});
    EXPECT_EQ(0, port.Write(data.data(), 9000));
    port.ClosePort();
}

TEST(PortBase, AWriteThatNeverMovesEndsAfterTheWriteTimeout) {
    ScriptedPort port;
    ASSERT_TRUE(port.OpenPort());
    port.m_dwWriteStallTimeoutMs = 400;
    port.ScriptWrites({4096, 0}, /*repeatLast=*/true);
    std::vector<uint8_t> data(9000, 'd');
    const DWORD start = GetTickCount();
    EXPECT_EQ(4096, port.Write(data.data(), 9000));
    EXPECT_GE(GetTickCount() - start, 380u);  // its own time-out, not less
    // One try every 50 ms at most: it gave up after its own 400 ms, where the default 10 s
    // would have taken some 200 tries (a busy machine makes the tries fewer, never more).
    const size_t zeros = port.Chunks().size() - 1;
    EXPECT_GE(zeros, 1u);
    EXPECT_LE(zeros, 400u / 50u + 2u);
    EXPECT_FALSE(port.m_bWriting);
    port.ClosePort();
}

TEST(PortBase, ReadTakesWhatTheReadThreadParsedForDeviceZero) {
    ScriptedPort port;
    ASSERT_TRUE(port.OpenPort());
    port.SetParserUseDevice(true);
    port.Deliver("hello ");
    port.Deliver("world");
    CQVMQueue q;
    EXPECT_EQ(11, port.Read(q, 11, 1500));
    EXPECT_EQ(std::string("hello world"),
              std::string(reinterpret_cast<const char*>(q.GetData()), q.GetCount()));
    // A time-out gives what came so far.
    port.Deliver("abc");
    CQVMQueue q2;
    const DWORD start = GetTickCount();
    EXPECT_EQ(3, port.Read(q2, 10, 300));
    EXPECT_GE(GetTickCount() - start, 280u);
    port.ClosePort();
    CQVMQueue q3;
    EXPECT_EQ(0, port.Read(q3, 10, 100));  // closed
}

TEST(PortBase, PollingReadParsesOnTheCallersThread) {
    ScriptedPort port;
    port.m_bUseReadThread = false;
    ASSERT_TRUE(port.OpenPort());
    port.SetParserUseDevice(true);
    port.Deliver("xyz");
    CQVMQueue q;
    EXPECT_EQ(0, port.Read(q, 3, 0));  // no time at all: nothing is read
    EXPECT_EQ(0, port.ReadCalls());
    EXPECT_EQ(3, port.Read(q, 3, 500));
    EXPECT_EQ(3, q.GetCount());
    port.ClosePort();
}

TEST(PortBase, DetectModeSwitchesToTheGatewayParserOnAGatewayAnswer) {
    struct Case {
        const char* name;
        std::string answer;
        int mode;
        bool gateway;
    };
    const std::vector<Case> cases = {
        {"gateway answer", std::string("\x5F\x01\x02\x03\x10\x04", 6), CONNECT_MODE_GATEWAY, true},
        {"other bits beside 0x10", std::string("\x5F\x00\x00\x00\xFF\x00", 6), CONNECT_MODE_GATEWAY,
         true},
        {"bit 0x10 missing", std::string("\x5F\x01\x02\x03\x0F\x04", 6), CONNECT_MODE_DETECT,
         false},
        {"wrong mark", std::string("\x5E\x01\x02\x03\x10\x04", 6), CONNECT_MODE_DETECT, false},
        {"answer too short for the bit", std::string("\x5F\x01\x02", 3), CONNECT_MODE_DETECT,
         false},
        {"no answer", std::string(), CONNECT_MODE_DETECT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPort port;
        port.m_nConnectMode = CONNECT_MODE_DETECT;
        port.SetProbeAnswer(c.answer);
        ASSERT_TRUE(port.OpenPort());
        EXPECT_EQ((std::vector<int>{3}), port.Chunks());  // the probe 1D 49 04
        EXPECT_EQ(c.mode, port.m_nConnectMode);
        EXPECT_EQ(c.gateway, dynamic_cast<CHubletParser*>(port.GetParser()) != nullptr);
        if (!c.gateway) {
            // Detect mode without a gateway reads like a printer port.
            port.Deliver("ok");
            CQVMQueue q;
            EXPECT_EQ(2, port.Read(q, 2, 500));
        }
        port.ClosePort();
    }
}

TEST(PortBase, GatewayModeOpensWithTheGatewayParser) {
    ScriptedPort port;
    port.m_nPortId = 321;
    port.m_nConnectMode = CONNECT_MODE_GATEWAY;
    ASSERT_TRUE(port.OpenPort());
    EXPECT_TRUE(port.Chunks().empty());  // no probe
    CHubletParser* parser = dynamic_cast<CHubletParser*>(port.GetParser());
    ASSERT_NE(nullptr, parser);
    EXPECT_EQ(321, parser->GetTraceId());
    // Device 0's data of the gateway is what Read returns.
    port.Deliver(std::string("QVM\x00\x00\x02ok", 8));
    CQVMQueue q;
    EXPECT_EQ(2, port.Read(q, 2, 500));
    port.ClosePort();
    EXPECT_EQ(nullptr, port.GetParser());
    EXPECT_EQ(CONNECT_MODE_GATEWAY, port.m_nConnectMode);
}

TEST(PortBase, SleepInterruptibleEndsSoonAfterTheStopFlag) {
    ScriptedPort port;
    EXPECT_FALSE(port.SleepInterruptible(5));
    DWORD start = GetTickCount();
    EXPECT_FALSE(port.SleepInterruptible(300));
    EXPECT_GE(GetTickCount() - start, 280u);
    port.m_bTerminateThread = false;
    const DWORD kLongMs = 60000;
    std::thread stopper([&] {
        Sleep(200);  // the flag comes while the sleep runs
        port.m_bTerminateThread = true;
    });
    start = GetTickCount();
    EXPECT_TRUE(port.SleepInterruptible(kLongMs));  // true: ended by the flag
    // ... and soon after it, not at the end of its minute: far under half of it.
    EXPECT_LT(GetTickCount() - start, kLongMs / 2);
    stopper.join();
}
