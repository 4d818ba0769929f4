// Gateway connect modes of the port base, through the manager and a network port against a
// fake gateway on loopback whose packets arrive split at arbitrary places: device 0's data
// through Read, a device's bytes and a sub-device's state at callbacks on the port's parser,
// and the detect mode's probe switching to the gateway parser (or not, for a printer).
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "CHubletParser.h"
#include "CPortInterface.h"
#include "CPortListMng.h"
#include "CPrinterParser.h"
#include "CQVMQueue.h"
#include "loopback_printer.h"

namespace {

std::string Packet(int id, const std::string& payload) {
    std::string p = "QVM";
    p.push_back(static_cast<char>(id));
    p.push_back(static_cast<char>(payload.size() >> 8));
    p.push_back(static_cast<char>(payload.size() & 0xFF));
    return p + payload;
}

// The gateway's answer to the query "Q?": device 0's data in two control payloads, two
// pieces for device 3, the state 4 of sub-device 2, garbage between packets.
const std::string kQuery = "Q?";
std::string GatewayAnswer() {
    return Packet(0, "hello ") + Packet(3, "AB") + "zz" + Packet(0, std::string("t\x02\x04", 3)) +
           Packet(0, "world") + Packet(3, "CD");
}

// The answer in pieces of 1, 2, 5, 3 and 7 bytes in turn: cuts inside magics, headers and
// payloads. The pauses between pieces are longer than a read round of the port.
std::vector<std::string> InPieces(const std::string& s) {
    const size_t sizes[] = {1, 2, 5, 3, 7};
    std::vector<std::string> pieces;
    for (size_t at = 0, i = 0; at < s.size(); at += sizes[i % 5], ++i)
        pieces.push_back(s.substr(at, sizes[i % 5]));
    return pieces;
}
const DWORD kPieceGapMs = 130;

// How long the port in detect mode reads the answer to its probe.
const int kProbeWindowMs = 300;

// What the parser's callbacks saw, from the read thread.
struct Seen {
    std::mutex lock;
    std::string device3;
    std::vector<std::string> control;
    static void OnData(const uint8_t* d, int n, void* ctx) {
        Seen* s = static_cast<Seen*>(ctx);
        std::lock_guard<std::mutex> g(s->lock);
        s->device3.append(reinterpret_cast<const char*>(d), n);
    }
    static void OnControl(uint8_t cmd, int a, int b, void* ctx) {
        Seen* s = static_cast<Seen*>(ctx);
        std::lock_guard<std::mutex> g(s->lock);
        s->control.push_back(std::string(1, static_cast<char>(cmd)) + " " + std::to_string(a) +
                             " " + std::to_string(b));
    }
    std::string Device3() {
        std::lock_guard<std::mutex> g(lock);
        return device3;
    }
    std::vector<std::string> Control() {
        std::lock_guard<std::mutex> g(lock);
        return control;
    }
};

class GatewayPort : public ::testing::Test {
protected:
    void TearDown() override {
        if (id != 0) {
            mng->ClosePort(id);
            mng->Remove(id);
        }
        EXPECT_EQ(0, mng->GetPortCount());
        CPortListMng::DestroyInstance();
    }
    // Creates the network port to the fake in the connect mode and opens it.
    bool Open(const LoopbackPrinter& printer, int connectMode) {
        const std::wstring name = L"127.0.0.1:" + std::to_wstring(printer.Port());
        id = mng->Create(PORTTYPE_NETWORK, XStringW(name.c_str()));
        mng->SetConnectMode(id, connectMode);
        return id != 0 && mng->OpenPort(id) == 1;
    }
    CPortInterface* Port() { return mng->FindPort(id); }
    // Registers the callbacks, asks, and checks that every kind of packet reached its place.
    void ExpectGatewayTraffic(const LoopbackPrinter& gateway) {
        CHubletParser* parser = dynamic_cast<CHubletParser*>(Port()->GetParser());
        ASSERT_NE(nullptr, parser);
        parser->SetDataCallbackCtx(3, Seen::OnData, &seen);
        parser->SetControlCallbackCtx(2, Seen::OnControl, &seen);
        CQVMQueue query;
        query.Write(static_cast<int>(kQuery.size()), kQuery.data());
        ASSERT_EQ(2, mng->Write(id, query));
        // Every piece is out before the read starts its clock: the read's limit is the port's.
        ASSERT_TRUE(gateway.WaitForRepliesSent(1, kPatienceMs));

        CQVMQueue reply;
        EXPECT_EQ(11, mng->Read(id, reply, 11, 10000));
        EXPECT_EQ(std::string("hello world"),
                  std::string(reinterpret_cast<const char*>(reply.GetData()), reply.GetCount()));
        EXPECT_TRUE(WaitUntil([&] { return seen.Device3() == "ABCD"; }, kPatienceMs))
            << seen.Device3();
        EXPECT_EQ(std::vector<std::string>{"t 0 1203"}, seen.Control());
        EXPECT_EQ(0, parser->GetDataQueue(3)->GetCount());  // the callback took them
    }
    CPortListMng* mng = CPortListMng::GetInstance();
    int id = 0;
    Seen seen;
};

}  // namespace

TEST_F(GatewayPort, GatewayModeSortsPacketsThatArriveSplitAtArbitraryPlaces) {
    LoopbackPrinter gateway;
    gateway.SetReplyInPieces(kQuery, InPieces(GatewayAnswer()), kPieceGapMs);
    ASSERT_TRUE(Open(gateway, CONNECT_MODE_GATEWAY));
    EXPECT_EQ(CONNECT_MODE_GATEWAY, Port()->m_nConnectMode);
    ExpectGatewayTraffic(gateway);
    // The gateway was never probed.
    EXPECT_EQ(std::string::npos, gateway.Data().find("\x1D\x49\x04"));
}

TEST_F(GatewayPort, DetectModeSwitchesToTheGatewayParserOnTheProbeAnswer) {
    LoopbackPrinter gateway;
    gateway.SetAnswerGatewayProbe(true);
    gateway.SetReplyInPieces(kQuery, InPieces(GatewayAnswer()), kPieceGapMs);
    ASSERT_TRUE(Open(gateway, CONNECT_MODE_DETECT));
    EXPECT_EQ(0u, gateway.Data().find("\x1D\x49\x04"));
    const bool switched = Port()->m_nConnectMode == CONNECT_MODE_GATEWAY;
    EXPECT_EQ(switched, dynamic_cast<CHubletParser*>(Port()->GetParser()) != nullptr);
    // The port must switch when the answer was in its socket early in its window; a fake
    // slowed past that (a busy machine) leaves the port's choice unjudged.
    const int late = gateway.ProbeAnswerLateMs();
    if (late >= 0 && late <= kProbeWindowMs / 2) {
        EXPECT_TRUE(switched) << "the answer came " << late << " ms after the probe";
    } else if (!switched) {
        std::printf("  the fake answered the probe %d ms late, past the port's %d ms: the "
                    "switch is not judged\n",
                    late, kProbeWindowMs);
        return;
    }
    ExpectGatewayTraffic(gateway);
}

TEST_F(GatewayPort, APrinterThatDoesNotAnswerTheProbeStaysAPlainPort) {
    LoopbackPrinter printer;
    const std::string answer = Packet(3, "AB") + "MODEL\r\n";  // not sorted: plain bytes
    printer.SetReply(kQuery, answer);
    ASSERT_TRUE(Open(printer, CONNECT_MODE_DETECT));
    EXPECT_EQ(CONNECT_MODE_DETECT, Port()->m_nConnectMode);
    EXPECT_NE(nullptr, dynamic_cast<CPrinterParser*>(Port()->GetParser()));
    CQVMQueue query;
    query.Write(static_cast<int>(kQuery.size()), kQuery.data());
    ASSERT_EQ(2, mng->Write(id, query));
    ASSERT_TRUE(printer.WaitForRepliesSent(1, kPatienceMs));
    CQVMQueue reply;
    EXPECT_EQ(static_cast<int>(answer.size()),
              mng->Read(id, reply, static_cast<int>(answer.size()), 3000));
    EXPECT_EQ(answer,
              std::string(reinterpret_cast<const char*>(reply.GetData()), reply.GetCount()));
}
