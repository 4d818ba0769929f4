// Stream parsers against byte streams built from the status-block rules: data, status and
// power events, blocks split across reads, per-id queues and callbacks.
#include <gtest/gtest.h>

#include <vector>

#include "CPrinterParser.h"
#include "CQVMParser.h"
#include "CQVMQueue.h"

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes Take(CQVMQueue* q) {
    Bytes out(q->GetCount());
    if (!out.empty())
        q->Read(out.data(), static_cast<int>(out.size()));
    return out;
}

void Feed(CQVMParser& p, const Bytes& b) {
    p.Parse(b.data(), static_cast<int>(b.size()));
}

struct Recorder {
    std::vector<std::pair<int, Bytes>> data;  // (tag, bytes)
    std::vector<Bytes> status;
    std::vector<int> power;
};
Recorder* g_plain = nullptr;

void PlainData(const uint8_t* d, int n) {
    g_plain->data.push_back({0, Bytes(d, d + n)});
}
void PlainStatus(const uint8_t* s) {
    g_plain->status.push_back(Bytes(s, s + 4));
}
void PlainPower(int on) {
    g_plain->power.push_back(on);
}
void CtxData(const uint8_t* d, int n, void* ctx) {
    static_cast<Recorder*>(ctx)->data.push_back({1, Bytes(d, d + n)});
}
void CtxStatus(const uint8_t* s, void* ctx) {
    static_cast<Recorder*>(ctx)->status.push_back(Bytes(s, s + 4));
}
void CtxPower(int on, void* ctx) {
    static_cast<Recorder*>(ctx)->power.push_back(on + 10);
}

// A printer parser whose device id 0 splits status blocks out of the stream.
struct SplitParser : CPrinterParser {
    SplitParser() {
        SetUseDevice(0, true);
        SetSplitPrinterStatus(0, true);
    }
};

}  // namespace

TEST(PrinterParser, DropsEverythingWhileNoIdIsInUse) {
    CPrinterParser p;
    Feed(p, {0x41, 0x14, 0x00, 0x00, 0x00});
    for (int id = 0; id < 256; ++id) {
        EXPECT_EQ(0, p.GetDataQueue(id)->GetCount());
        EXPECT_EQ(0, p.GetStatusQueue(id)->GetCount());
    }
}

TEST(PrinterParser, HandsTheSameBytesToEveryIdInUse) {
    CPrinterParser p;
    p.SetUseDevice(0, true);
    p.SetUseDevice(7, true);
    // Without splitting a status-shaped block is plain data.
    Feed(p, {0x14, 0x00, 0x00, 0x00, 'A'});
    EXPECT_EQ((Bytes{0x14, 0x00, 0x00, 0x00, 'A'}), Take(p.GetDataQueue(0)));
    EXPECT_EQ((Bytes{0x14, 0x00, 0x00, 0x00, 'A'}), Take(p.GetDataQueue(7)));
    EXPECT_EQ(0, p.GetDataQueue(1)->GetCount());
    EXPECT_EQ(0, p.GetStatusQueue(0)->GetCount());
    p.SetUseDevice(7, false);
    Feed(p, {'B'});
    EXPECT_EQ(Bytes{'B'}, Take(p.GetDataQueue(0)));
    EXPECT_EQ(0, p.GetDataQueue(7)->GetCount());
}

// Each row: the reads as they arrive, then what the data and status queues of id 0 hold.
struct SplitCase {
    const char* name;
    std::vector<Bytes> reads;
    Bytes data;
    Bytes status;
};

TEST(PrinterParser, SplitsAutomaticStatusBlocksOutOfTheStream) {
    const std::vector<SplitCase> cases = {
        {"first form between data",
         {{0x41, 0x14, 0x00, 0x00, 0x00, 0x42}},
         {0x41, 0x42},
         {0x14, 0x00, 0x00, 0x00}},
        {"second form alone", {{0x35, 0x40, 0x40, 0x00}}, {}, {0x35, 0x40, 0x40, 0x00}},
        {"first form over two reads",
         {{0xAA, 0x14, 0x00}, {0x00, 0x00, 0xBB}},
         {0xAA, 0xBB},
         {0x14, 0x00, 0x00, 0x00}},
        {"second form over three reads",
         {{0x35}, {0x4C, 0x42}, {0x00, 'z'}},
         {'z'},
         {0x35, 0x4C, 0x42, 0x00}},
        {"broken block is data in order", {{0x14, 0x00, 0x05}}, {0x14, 0x00, 0x05}, {}},
        {"broken over two reads",
         {{'a', 0x5C, 0x60}, {0x0F, 'b'}},
         {'a', 0x5C, 0x60, 0x0F, 'b'},
         {}},
        {"other form's byte breaks the block", {{0x14, 0x35, 0x40}}, {0x14, 0x35, 0x40}, {}},
        {"block right after a broken one",
         {{0x14, 0x07, 0x3C, 0x60, 0x80, 0x4F}},
         {0x14, 0x07},
         {0x3C, 0x60, 0x80, 0x4F}},
        {"two blocks back to back",
         {{0x10, 0x01, 0x03, 0x0F, 0x35, 0x60, 0x41, 0x00}},
         {},
         {0x10, 0x01, 0x03, 0x0F, 0x35, 0x60, 0x41, 0x00}},
        {"11-byte record stays data",
         {{0x37, 0x21, 0x14, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x00}},
         {0x37, 0x21, 0x14, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x00},
         {}},
        {"record needs its closing zero",
         {{0x37, 0x21, 0x14, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x09}},
         {0x37, 0x21, 0x01, 0x02, 0x03, 0x04, 0x09},
         {0x14, 0x00, 0x00, 0x00}},
        {"block after the record",
         {{0x37, 0x21, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0x18, 0x08, 0x0C, 0x00}},
         {0x37, 0x21, 1, 2, 3, 4, 5, 6, 7, 8, 0x00},
         {0x18, 0x08, 0x0C, 0x00}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        SplitParser p;
        for (const Bytes& r : c.reads)
            Feed(p, r);
        EXPECT_EQ(c.data, Take(p.GetDataQueue(0)));
        EXPECT_EQ(c.status, Take(p.GetStatusQueue(0)));
    }
}

TEST(PrinterParser, StatusBytePositionsFollowTheFirstForm) {
    const int allowed[5] = {11, 8, 5, 3, 0};
    for (int pos = 0; pos < 5; ++pos) {
        int n = 0;
        for (int b = 0; b < 256; ++b)
            n += CQVMParser::IsStatusByte(static_cast<uint8_t>(b), pos);
        EXPECT_EQ(allowed[pos], n) << "position " << pos;
    }
    EXPECT_TRUE(CQVMParser::IsStatusByte(0x5C, 0));
    EXPECT_FALSE(CQVMParser::IsStatusByte(0x35, 0));
    EXPECT_TRUE(CQVMParser::IsStatusByte(0x4F, 3));
}

TEST(PrinterParser, CallbacksTakeThePlaceOfTheQueues) {
    Recorder plain, ctx;
    g_plain = &plain;
    SplitParser p;
    p.SetUseDevice(3, true);
    p.SetDataCallback(0, PlainData);
    p.SetStatusCallbackCtx(0, CtxStatus, &ctx);
    p.SetDataCallbackCtx(3, CtxData, &ctx);
    Feed(p, {'x', 0x54, 0x02, 0x00, 0x00, 'y'});
    // Id 0 splits: data around the block, one status event.
    ASSERT_EQ(1u, plain.data.size());
    EXPECT_EQ((Bytes{'x', 'y'}), plain.data[0].second);
    ASSERT_EQ(1u, ctx.status.size());
    EXPECT_EQ((Bytes{0x54, 0x02, 0x00, 0x00}), ctx.status[0]);
    // Id 3 does not split and gets the whole block through its context callback.
    ASSERT_EQ(1u, ctx.data.size());
    EXPECT_EQ(1, ctx.data[0].first);
    EXPECT_EQ((Bytes{'x', 0x54, 0x02, 0x00, 0x00, 'y'}), ctx.data[0].second);
    EXPECT_EQ(0, p.GetDataQueue(0)->GetCount());
    EXPECT_EQ(0, p.GetDataQueue(3)->GetCount());
    EXPECT_EQ(0, p.GetStatusQueue(0)->GetCount());

    // A plain status callback wins over the one with context.
    p.SetStatusCallback(0, PlainStatus);
    Feed(p, {0x35, 0x48, 0x40, 0x00});
    ASSERT_EQ(1u, plain.status.size());
    EXPECT_EQ(1u, ctx.status.size());

    // Unregistered again: back to the queues.
    p.SetDataCallback(0, nullptr);
    p.SetStatusCallback(0, nullptr);
    p.SetStatusCallbackCtx(0, nullptr, nullptr);
    Feed(p, {'q', 0x30, 0x20, 0x0C, 0x0F});
    EXPECT_EQ(Bytes{'q'}, Take(p.GetDataQueue(0)));
    EXPECT_EQ((Bytes{0x30, 0x20, 0x0C, 0x0F}), Take(p.GetStatusQueue(0)));
    g_plain = nullptr;
}

TEST(PrinterParser, PowerEventsReachEveryRegisteredReceiver) {
    Recorder plain, ctx;
    g_plain = &plain;
    CPrinterParser p;
    p.SetPowerCallback(0, PlainPower);
    p.SetPowerCallback(9, PlainPower);
    p.SetPowerCallbackCtx(9, CtxPower, &ctx);
    p.FirePowerStatusReceiver(0);
    p.FirePowerStatusReceiver(1);
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1}), plain.power);
    EXPECT_EQ((std::vector<int>{10, 11}), ctx.power);
    g_plain = nullptr;
}

TEST(ParserBase, RefusesIdsOutsideTheTableAndShortStatus) {
    CPrinterParser p;
    p.SetUseDevice(256, true);
    p.SetUseDevice(-1, true);
    EXPECT_FALSE(p.IsUseDevice(256));
    EXPECT_EQ(nullptr, p.GetDataQueue(256));
    const uint8_t two[2] = {0x14, 0x00};
    p.EnqueueStatus(two, 0, 2);  // a block shorter than four bytes is not read
    EXPECT_EQ(0, p.GetStatusQueue(0)->GetCount());
    p.EnqueueData(300, two, 2);
    p.EnqueueData(0, two, 0);
    EXPECT_EQ(0, p.GetDataQueue(0)->GetCount());
    // The plain base parses nothing.
    CQVMParser base;
    base.SetUseDevice(0, true);
    const uint8_t b[1] = {'a'};
    base.Parse(b, 1);
    EXPECT_EQ(0, base.GetDataQueue(0)->GetCount());
}

namespace {
// The gateway parser's mode flag without its packet format: ids 0 and 255 keep their queues.
struct GatewayModeParser : CQVMParser {
    GatewayModeParser() { m_bGatewayMode = true; }
};
}  // namespace

TEST(ParserBase, GatewayModeKeepsIdsZeroAndLastInTheirQueues) {
    Recorder ctx;
    GatewayModeParser p;
    p.SetDataCallbackCtx(0, CtxData, &ctx);
    p.SetDataCallbackCtx(255, CtxData, &ctx);
    p.SetDataCallbackCtx(12, CtxData, &ctx);
    const uint8_t d[3] = {1, 2, 3};
    p.EnqueueData(0, d, 3);
    p.EnqueueData(255, d, 3);
    p.EnqueueData(12, d, 3);
    EXPECT_EQ((Bytes{1, 2, 3}), Take(p.GetDataQueue(0)));
    EXPECT_EQ((Bytes{1, 2, 3}), Take(p.GetDataQueue(255)));
    ASSERT_EQ(1u, ctx.data.size());
    EXPECT_EQ(0, p.GetDataQueue(12)->GetCount());
}
