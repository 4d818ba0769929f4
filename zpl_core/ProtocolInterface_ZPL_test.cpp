// The protocol object against a scripted port and a clock that moves only when waited on:
// writes that take part, nothing or fail, the read-back after ^HV (header and count, split
// replies, time-outs), the stored reply behind "RFIDTIDData", and the read-back search over
// data that ends at an unreadable page.
#include "status_test_support.h"

#include "query_test_support.h"

#include <gtest/gtest.h>

using namespace statustest;

namespace {
struct Bench {
    Bench() { protocol = MakeProtocol(printer.info, &port, &clock); }
    TestPrinterInfo printer{kPlainModel};
    FakeClock clock;
    ScriptedPort port{clock};
    std::unique_ptr<ProtocolInterface_ZPL> protocol;
    bool Send(const std::string& data, uint32_t& written) {
        return protocol->SendData(data.data(), static_cast<uint32_t>(data.size()), written);
    }
};
const int32_t kNothing = ScriptedPort::TakeNothing;
}  // namespace

TEST(ProtocolWrite, EachPassGoesOnFromTheFirstByteNotTaken) {
    const std::string job = "^XA^FO10,10^FDlabel^FS^XZ";
    const struct {
        const char* what;
        std::vector<int32_t> steps;
        bool ok;
        size_t written;
        uint32_t waitedMs;
    } cases[] = {
        {"all at once", {}, true, job.size(), 0},
        {"in three pieces", {5, 5}, true, job.size(), 0},
        {"half, then four refusals",
         {12, kNothing, kNothing, kNothing, kNothing},
         true,
         job.size(),
         400},
        {"half, then a pass of refusals",
         {12, kNothing, kNothing, kNothing, kNothing, kNothing},
         true,
         job.size(),
         400},
        {"half, then five passes of refusals",
         {12,       kNothing, kNothing, kNothing, kNothing, kNothing, kNothing, kNothing, kNothing,
          kNothing, kNothing, kNothing, kNothing, kNothing, kNothing, kNothing, kNothing, kNothing,
          kNothing, kNothing, kNothing, kNothing, kNothing, kNothing, kNothing, kNothing},
         false,
         12,
         5 * 400},
    };
    for (const auto& c : cases) {
        Bench b;
        b.port.WriteSteps(c.steps);
        uint32_t written = 0;
        const uint32_t start = b.clock.m_now;
        EXPECT_EQ(c.ok, b.Send(job, written)) << c.what;
        EXPECT_EQ(c.written, written) << c.what;
        EXPECT_EQ(job.substr(0, c.written), b.port.m_written) << c.what << ": sent once, in order";
        EXPECT_EQ(c.waitedMs, b.clock.m_now - start) << c.what;
    }
}

TEST(ProtocolWrite, APortErrorEndsTheSendAtOnce) {
    Bench b;
    b.port.WriteSteps({4, kNothing});
    b.port.m_state = 1;
    uint32_t written = 0;
    const uint32_t start = b.clock.m_now;
    EXPECT_FALSE(b.Send("^XA^XZ^XA^XZ", written));
    EXPECT_EQ(4u, written);
    EXPECT_EQ(0u, b.clock.m_now - start);
}

TEST(ProtocolWrite, NoDataIsNoSend) {
    Bench b;
    uint32_t written = 7;
    EXPECT_FALSE(b.protocol->SendData(nullptr, 5, written));
    EXPECT_FALSE(b.Send("", written));
    EXPECT_EQ(0u, written);
}

TEST(ReadBack, WaitsForTheHeaderAndItsCountAndKeepsTheReply) {
    const struct {
        const char* what;
        std::string data;
        std::vector<std::string> reply;
        uint32_t wanted;
        std::string stored;
        bool givenUp = false;  // the connection is not to carry another exchange
    } cases[] = {
        {"a hexadecimal read of 12 bytes: 24 digits",
         "^XA^RFR,H,0,12,2^FN1^FS^HV1,,TID-12:^FS^XZ",
         {"TID-12:E2801160600012345678ABCDX"},
         31,
         "TID-12:E2801160600012345678ABCD"},
        {"an ASCII read of 12 characters",
         "^XA^RFR,A,0,12,2^FN1^FS^HV1,,TID-12:^FS^XZ",
         {"TID-12:E28011606000X"},
         19,
         "TID-12:E28011606000"},
        {"a count without a read field of its number",
         "^XA^RFR,H,0,12,2^FN7^FS^HV1,,TID-12:^FS^XZ",
         {"TID-12:E28011606000X"},
         19,
         "TID-12:E28011606000"},
        {"without a count, 8", "^XA^HV1,,TID:^FS^XZ", {"TID:E2801160xx"}, 12, "TID:E2801160"},
        {"in pieces",
         "^XA^HV1,,TID-12:^FS^XZ",
         {"TID-", "12:E2801", "1606000"},
         19,
         "TID-12:E28011606000"},
        {"never whole", "^XA^HV1,,TID-12:^FS^XZ", {"TID-12:E28", ""}, 19, "TID-3:old", true},
        {"silent", "^XA^HV1,,TID-12:^FS^XZ", {""}, 19, "TID-3:old", true},
        {"under another header",
         "^XA^HV1,,TID-12:^FS^XZ",
         {"EPC-12:E28011606000"},
         19,
         "TID-3:old",
         true},
    };
    for (const auto& c : cases) {
        Bench b;
        uint32_t written = 0;
        // A reply kept from before stays when nothing whole comes.
        b.port.Queue("TID-3:old");
        ASSERT_TRUE(b.Send("^XA^HV1,,TID-3:^FS^XZ", written));
        ASSERT_EQ("TID-3:old", b.protocol->GetStoredReply());
        b.port.m_readSizes.clear();
        for (const std::string& piece : c.reply)
            b.port.Queue(piece);
        ASSERT_TRUE(b.Send(c.data, written)) << c.what;
        EXPECT_EQ(c.data.size(), written);
        EXPECT_EQ(c.stored, b.protocol->GetStoredReply()) << c.what;
        ASSERT_FALSE(b.port.m_readSizes.empty());
        EXPECT_EQ(c.wanted, b.port.m_readSizes[0]) << c.what;
        EXPECT_EQ(c.givenUp, !b.port.m_abandonedAt.empty()) << c.what;
    }
}

// The print module's read-back of three banks on one page: each reply by its own header and
// length, kept whole, and the status reply behind them left for its reader.
TEST(ReadBack, EveryBankOfThePageIsReadWholeAndNothingElse) {
    const std::string page = "^XA\r\n^RFR,H,2,12,1^FN1^FS\r\n^HV1,,EPC 2-12:^FS\r\n"
                             "^RFR,H,0,8,2^FN2^FS\r\n^HV2,,TID 0-8:^FS\r\n"
                             "^RFR,H,0,16,3^FN3^FS\r\n^HV3,,User 0-16:^FS\r\n^PQ1,0,1,Y\r\n^XZ\r\n";
    const std::string epc = "EPC 2-12:3034257BF7194E4000001A85";
    const std::string tid = "TID 0-8:E2801160200074CF";
    const std::string user = "User 0-16:00112233445566778899AABBCCDDEEFF";
    const std::string status = "\x02"
                               "030,0,0,1245,000,0,0,0,000,0,0,0\x03\r\n";
    const struct {
        const char* what;
        std::vector<std::string> pieces;
    } cases[] = {
        {"all in one piece", {epc + tid + user + status}},
        {"cut across the replies",
         {epc.substr(0, 5), epc.substr(5) + tid.substr(0, 3), tid.substr(3) + user.substr(0, 20),
          user.substr(20) + status}},
    };
    for (const auto& c : cases) {
        Bench b;
        for (const std::string& piece : c.pieces)
            b.port.Queue(piece);
        uint32_t written = 0;
        ASSERT_TRUE(b.Send(page, written)) << c.what;
        EXPECT_EQ((std::vector<std::string>{epc, tid, user}), b.protocol->GetStoredReplies())
            << c.what;
        EXPECT_EQ(tid, b.protocol->GetStoredReply()) << c.what;
        EXPECT_EQ(status, b.port.Unread()) << c.what << ": the status reply stays for its reader";
        const struct {
            const wchar_t* command;
            std::string value;
        } banks[] = {{L"RFIDTIDData", "E2801160200074CF"},
                     {L"RFIDEPCData", "3034257BF7194E4000001A85"},
                     {L"RFIDUserData", "00112233445566778899AABBCCDDEEFF"}};
        for (const auto& bank : banks) {
            char out[64] = {};
            const uint32_t n =
                b.protocol->SendDriverCommand(bank.command, nullptr, sizeof(out), out);
            EXPECT_EQ(bank.value, std::string(out, n)) << c.what;
        }
    }
    // A reply under another header ends the reading: nothing of it is kept as a bank's.
    Bench b;
    b.port.Queue("TID 0-8:E2801160200074CF" + status);
    uint32_t written = 0;
    ASSERT_TRUE(b.Send(page, written));
    EXPECT_TRUE(b.protocol->GetStoredReplies().empty());
}

TEST(ReadBack, DataWithoutTheFieldReadsNothing) {
    Bench b;
    uint32_t written = 0;
    ASSERT_TRUE(b.Send("^XA^FDHV1^FS^XZ", written));
    EXPECT_TRUE(b.port.m_readSizes.empty());
}

TEST(ReadBack, TheDriverCommandAnswersTheTagCutToTheCallersSize) {
    Bench b;
    b.port.Queue("TID-12:E28011606000");
    uint32_t written = 0;
    ASSERT_TRUE(b.Send("^XA^HV1,,TID-12:^FS^XZ", written));
    char out[32] = {};
    EXPECT_EQ(12u, b.protocol->SendDriverCommand(L"RFIDTIDData", nullptr, sizeof(out), out));
    EXPECT_EQ("E28011606000", std::string(out));
    char small[5] = {};
    EXPECT_EQ(4u, b.protocol->SendDriverCommand(L"RFIDTIDData", nullptr, 4, small));
    EXPECT_EQ("E280", std::string(small));
    EXPECT_EQ(0u, b.protocol->SendDriverCommand(L"OTHER", nullptr, sizeof(out), out));
    b.protocol->OnStartPage();
    EXPECT_EQ(0u, b.protocol->SendDriverCommand(L"RFIDTIDData", nullptr, sizeof(out), out))
        << "a new page forgets the reply";
}

TEST(ReadBack, TheFieldIsFoundWithThePrintersFormatPrefix) {
    TestPrinterInfo printer(kPlainModel);
    printer.SetPrefixes('$', '#');
    FakeClock clock;
    ScriptedPort port(clock);
    auto protocol = MakeProtocol(printer.info, &port, &clock);
    port.Queue("TID:E2801160");
    const std::string data = "$XA$HV1,,TID:$FS$XZ";
    uint32_t written = 0;
    ASSERT_TRUE(protocol->SendData(data.data(), static_cast<uint32_t>(data.size()), written));
    EXPECT_EQ("TID:E2801160", protocol->GetStoredReply());
}

TEST(ReadBack, TheSearchStopsAtTheDataEnd) {
    const struct {
        std::string data;
        bool found;
        std::string header;
        uint32_t count;
    } cases[] = {
        {"^HV1,,TID-12:^FS", true, "TID-12:", 12},
        {"^HV1,,EPC 2-8:", true, "EPC 2-8:", 8},
        {"^HV1", true, "1", 8},
        {"^HV", true, "", 8},
        {"^H", false, "", 8},
        {"^HV1,,TID-99999999:", true, "TID-99999999:", 4096},
    };
    for (const auto& c : cases) {
        for (size_t length = 0; length <= c.data.size(); ++length) {
            querytest::GuardedBlock block(c.data.substr(0, length));
            std::string header;
            uint32_t count = 8;
            const bool found = ProtocolInterface_ZPL::FindReadBackCommand(
                block.Data(), static_cast<uint32_t>(block.Size()), "^HV", header, count);
            if (length == c.data.size()) {
                EXPECT_EQ(c.found, found) << c.data;
                EXPECT_EQ(c.header, header) << c.data;
                EXPECT_EQ(c.count, count) << c.data;
            }
        }
    }
}
