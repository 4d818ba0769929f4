// Gateway packet parser against golden packet streams: reassembly across reads, device
// payloads into queues and callbacks, control and plug-and-play events, short and broken
// packets, and walks that stay inside their buffers.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CHubletParser.h"
#include "CQVMQueue.h"
#include "HubletPacket.h"
#include "test_env.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// The bytes of a literal, NUL bytes included.
template <size_t N>
Bytes B(const char (&s)[N]) {
    return Bytes(s, s + N - 1);
}

// One packet on the wire.
Bytes Packet(int id, const Bytes& payload) {
    Bytes p = {'Q',
               'V',
               'M',
               static_cast<uint8_t>(id),
               static_cast<uint8_t>(payload.size() >> 8),
               static_cast<uint8_t>(payload.size() & 0xFF)};
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}
template <size_t N>
Bytes Packet(int id, const char (&payload)[N]) {
    return Packet(id, B(payload));
}

Bytes Cat(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Take(CQVMQueue* q) {
    Bytes out(q->GetCount());
    if (!out.empty())
        q->Read(out.data(), static_cast<int>(out.size()));
    return out;
}

std::string Hex(const uint8_t* d, int n) {
    std::string s;
    char two[3];
    for (int i = 0; i < n; ++i) {
        snprintf(two, sizeof(two), "%02x", d[i]);
        s += two;
    }
    return s;
}

// Everything the parser hands to callbacks, as lines in order of arrival.
struct EventLog {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
};

struct ControlEntry {
    EventLog* log;
    int entry;
};

void OnControl(uint8_t cmd, int a, int b, void* ctx) {
    const ControlEntry* e = static_cast<ControlEntry*>(ctx);
    e->log->Add("ctl" + std::to_string(e->entry) + " " + static_cast<char>(cmd) + " " +
                std::to_string(a) + " " + std::to_string(b));
}
void OnPnp(const uint8_t* d, int n, void* ctx) {
    static_cast<EventLog*>(ctx)->Add("pnp " + Hex(d, n));
}
void OnData(const uint8_t* d, int n, void* ctx) {
    static_cast<EventLog*>(ctx)->Add("data " + std::string(reinterpret_cast<const char*>(d), n));
}

// Ids with a data callback: 0 and 255 keep their queues all the same, 7 gets events.
const int kCallbackIds[] = {0, 7, 255};
// Ids that split status blocks out of their data; only 10 to 19 do so behind a gateway.
const int kSplitIds[] = {12, 20};

// A gateway parser with callbacks on every control entry, plug-and-play, and kCallbackIds.
struct Gateway {
    CHubletParser parser;
    EventLog log;
    ControlEntry entries[CQVMParser::kDeviceCount];
    Gateway() {
        for (int i = 0; i < CQVMParser::kDeviceCount; ++i) {
            entries[i] = {&log, i};
            parser.SetControlCallbackCtx(i, OnControl, &entries[i]);
        }
        parser.SetPnpCallbackCtx(OnPnp, &log);
        for (int id : kCallbackIds)
            parser.SetDataCallbackCtx(id, OnData, &log);
        for (int id : kSplitIds)
            parser.SetSplitPrinterStatus(id, true);
    }
    void Feed(const Bytes& b) { parser.Parse(b.data(), static_cast<int>(b.size())); }
    // Data and status queues of every id, the empty ones left out.
    std::map<int, Bytes> TakeData() { return TakeAll(true); }
    std::map<int, Bytes> TakeStatus() { return TakeAll(false); }

private:
    std::map<int, Bytes> TakeAll(bool data) {
        std::map<int, Bytes> out;
        for (int id = 0; id < CQVMParser::kDeviceCount; ++id) {
            Bytes b = Take(data ? parser.GetDataQueue(id) : parser.GetStatusQueue(id));
            if (!b.empty())
                out[id] = b;
        }
        return out;
    }
};

struct GoldenCase {
    const char* what;
    std::vector<Bytes> reads;
    std::map<int, Bytes> data;
    std::vector<std::string> events;
    std::map<int, Bytes> status;
};

const Bytes kAB = B("AB");

std::vector<GoldenCase> GoldenCases() {
    const Bytes split = Packet(3, "ABCD");
    const Bytes big(300, 'x');
    return {
        {"a packet split inside its payload is delivered once and whole",
         {Bytes(split.begin(), split.begin() + 8), Bytes(split.begin() + 8, split.end())},
         {{3, B("ABCD")}},
         {},
         {}},
        {"two packets in one read arrive in order",
         {Cat({Packet(3, "AB"), Packet(3, "CD")})},
         {{3, B("ABCD")}},
         {},
         {}},
        {"device 3's payload lands in its queue", {Packet(3, "AB")}, {{3, kAB}}, {}, {}},
        {"a payload longer than 255 bytes", {Packet(3, big)}, {{3, big}}, {}, {}},
        {"state 4 of sub-device 2", {Packet(0, "t\x02\x04")}, {}, {"ctl2 t 0 1203"}, {}},
        {"state 9 of sub-device 2", {Packet(0, "t\x02\x09")}, {}, {"ctl2 t 0 1204"}, {}},
        {"a status pair goes to entry 0", {Packet(0, "u\x05\x06")}, {}, {"ctl0 u 5 6"}, {}},
        {"'s' data for sub-device 5, then a normal packet",
         {Cat({Packet(0, "s\x05xDATA"), Packet(3, "AB")})},
         {{5, B("DATA")}, {3, kAB}},
         {},
         {}},
        {"'s' without data delivers nothing", {Packet(0, "s\x05x")}, {}, {}, {}},
        {"garbage before the first magic",
         {Cat({B("junk QV\x01QVX"), Packet(3, "AB")})},
         {{3, kAB}},
         {},
         {}},
        {"a magic right after a lone Q", {Cat({B("Q"), Packet(3, "AB")})}, {{3, kAB}}, {}, {}},
        {"a magic right after QV", {Cat({B("QV"), Packet(3, "AB")})}, {{3, kAB}}, {}, {}},
        {"a control packet without payload",
         {Cat({Packet(0, ""), Packet(3, "AB")})},
         {{3, kAB}},
         {},
         {}},
        {"'s' shorter than its head",
         {Cat({Packet(0, "s"), Packet(0, "s\x05"), Packet(3, "AB")})},
         {{3, kAB}},
         {},
         {}},
        {"'t' shorter than its head",
         {Cat({Packet(0, "t"), Packet(0, "t\x02"), Packet(3, "AB")})},
         {{3, kAB}},
         {},
         {}},
        {"'u' shorter than its head",
         {Cat({Packet(0, "u"), Packet(0, "u\x05"), Packet(3, "AB")})},
         {{3, kAB}},
         {},
         {}},
        {"a plug-and-play payload at its callback",
         {Packet(0xFF, "\x01\x02\x03")},
         {},
         {"pnp 010203"},
         {}},
        {"split status for a printer behind the gateway",
         {Packet(12, "a\x14\x00\x00\x00"
                     "b")},
         {{12, B("ab")}},
         {},
         {{12, B("\x14\x00\x00\x00")}}},
        {"the split flag of an id outside 10 to 19 keeps its data whole",
         {Packet(20, "a\x14\x00\x00\x00"
                     "b")},
         {{20, B("a\x14\x00\x00\x00"
                 "b")}},
         {},
         {}},
        {"ids 0 and 255 keep their queues although callbacks are set",
         {Cat({Packet(0, "hello"), Packet(0, "s\xFFxDATA"), Packet(0, "s\x07xQQ"),
               Packet(7, "zz")})},
         {{0, B("hello")}, {255, B("DATA")}},
         {"data QQ", "data zz"},
         {}},
    };
}

void ExpectOutcome(Gateway& g, const GoldenCase& c) {
    EXPECT_EQ(c.data, g.TakeData());
    EXPECT_EQ(c.events, g.log.lines);
    EXPECT_EQ(c.status, g.TakeStatus());
    EXPECT_EQ(0, g.parser.GetPendingCount());
}

}  // namespace

TEST(GatewayParser, SortsGoldenStreamsIntoQueuesAndEvents) {
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.what);
        Gateway g;
        for (const Bytes& r : c.reads)
            g.Feed(r);
        ExpectOutcome(g, c);
    }
}

TEST(GatewayParser, AStreamComesOutTheSameHoweverItIsCutIntoReads) {
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.what);
        const Bytes stream = Cat(c.reads);
        // Byte by byte.
        {
            Gateway g;
            for (uint8_t b : stream)
                g.Feed(Bytes{b});
            ExpectOutcome(g, c);
        }
        // Two reads, cut at every place (inside a magic, a header or a payload).
        for (size_t cut = 1; cut < stream.size(); ++cut) {
            SCOPED_TRACE(cut);
            Gateway g;
            g.Feed(Bytes(stream.begin(), stream.begin() + cut));
            g.Feed(Bytes(stream.begin() + cut, stream.end()));
            ExpectOutcome(g, c);
        }
    }
}

TEST(GatewayParser, EveryPacketIsDeliveredWithTheReadThatCompletesIt) {
    const Bytes first = Packet(3, "ABCD");
    const Bytes stream = Cat({first, Packet(4, "xyz")});
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        Gateway g;
        g.Feed(Bytes(stream.begin(), stream.begin() + cut));
        if (cut < first.size()) {
            EXPECT_TRUE(g.TakeData().empty());
            EXPECT_EQ(static_cast<int>(cut), g.parser.GetPendingCount());
        } else {
            // The first packet whole, never a piece of the second; only the second's piece
            // waits.
            EXPECT_EQ((std::map<int, Bytes>{{3, B("ABCD")}}), g.TakeData());
            EXPECT_EQ(static_cast<int>(cut - first.size()), g.parser.GetPendingCount());
        }
        g.Feed(Bytes(stream.begin() + cut, stream.end()));
        std::map<int, Bytes> rest = g.TakeData();
        rest.erase(3);
        EXPECT_EQ((std::map<int, Bytes>{{4, B("xyz")}}), rest);
        EXPECT_EQ(0, g.parser.GetPendingCount());
    }
}

namespace {

// What one read delivered: "3:AB 4:zz" (device queues in id order), "-" for nothing.
std::string Delivered(const std::map<int, Bytes>& data) {
    std::string out;
    for (const auto& entry : data) {
        if (!out.empty())
            out += " ";
        out += std::to_string(entry.first) + ":" +
               std::string(entry.second.begin(), entry.second.end());
    }
    return out.empty() ? "-" : out;
}

struct ReadStep {
    Bytes read;
    std::string delivered;  // as Delivered
    int held;               // bytes waiting afterwards
};

struct TableCase {
    const char* what;
    std::vector<ReadStep> steps;
};

// A stream cut into reads of size bytes (the last one shorter).
std::vector<Bytes> Cut(const Bytes& stream, size_t size) {
    std::vector<Bytes> reads;
    for (size_t at = 0; at < stream.size(); at += size)
        reads.push_back(
            Bytes(stream.begin() + at, stream.begin() + std::min(stream.size(), at + size)));
    return reads;
}

std::string Shown(const Bytes& read) {
    std::string out;
    for (uint8_t b : read) {
        if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
        } else {
            char hex[5];
            snprintf(hex, sizeof(hex), "\\x%02x", b);
            out += hex;
        }
    }
    return out;
}

}  // namespace

// The gateway table: for each way a read may end, what each read delivered and what stayed.
TEST(GatewayParser, TableOfReadsThatDoNotEndOnAPacketBoundary) {
    const Bytes ab = Packet(3, "AB"), cd = Packet(3, "CD"), zz = Packet(4, "zz");
    const Bytes five = Cat({Packet(3, "aaaa"), Packet(3, "bbbb"), Packet(3, "cccc"),
                            Packet(3, "dddd"), Packet(3, "eeee")});
    std::vector<Bytes> elevens = Cut(five, 11);
    const Bytes mixed =
        Cat({Packet(3, "one"), Packet(4, "twotwo!"), Packet(5, "x"), Packet(3, "four4")});
    std::vector<Bytes> sevens = Cut(mixed, 7);
    const std::vector<TableCase> cases = {
        {"stray Q after a complete packet, the magic completed next",
         {{Cat({ab, B("Q")}), "3:AB", 1}, {Bytes(cd.begin() + 1, cd.end()), "3:CD", 0}}},
        {"stray QV after a complete packet, the magic completed next",
         {{Cat({ab, B("QV")}), "3:AB", 2}, {Bytes(cd.begin() + 2, cd.end()), "3:CD", 0}}},
        {"stray Q that turns out to be no magic",
         {{Cat({ab, B("Q")}), "3:AB", 1}, {Cat({B("x"), zz}), "4:zz", 0}}},
        {"stray QV that turns out to be no magic",
         {{Cat({ab, B("QV")}), "3:AB", 2}, {Cat({B("QQ"), zz}), "4:zz", 0}}},
        {"packet cut right after its magic",
         {{Cat({ab, B("QVM")}), "3:AB", 3}, {Bytes(zz.begin() + 3, zz.end()), "4:zz", 0}}},
        {"packet cut inside its header",
         {{Cat({ab, Bytes(zz.begin(), zz.begin() + 5)}), "3:AB", 5},
          {Bytes(zz.begin() + 5, zz.end()), "4:zz", 0}}},
        {"packet cut inside its payload",
         {{Cat({ab, Bytes(zz.begin(), zz.begin() + 7)}), "3:AB", 7},
          {Bytes(zz.begin() + 7, zz.end()), "4:zz", 0}}},
        {"garbage, then a magic cut after Q",
         {{B("junkQ"), "-", 1}, {Bytes(ab.begin() + 1, ab.end()), "3:AB", 0}}},
        {"five 10-byte packets in 11-byte reads",
         {{elevens[0], "3:aaaa", 1},
          {elevens[1], "3:bbbb", 2},
          {elevens[2], "3:cccc", 3},
          {elevens[3], "3:dddd", 4},
          {elevens[4], "3:eeee", 0}}},
        {"packets of 7 to 13 bytes in 7-byte reads, none ending on a boundary",
         {{sevens[0], "-", 7},
          {sevens[1], "3:one", 5},
          {sevens[2], "-", 12},
          {sevens[3], "4:twotwo!", 6},
          {sevens[4], "5:x", 6},
          {sevens[5], "3:four4", 0}}},
    };
    std::string table =
        "| case | read | bytes of the read | delivered | held after |\n|---|---|---|---|---|\n";
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.what);
        Gateway g;
        int n = 0;
        for (const ReadStep& step : c.steps) {
            ++n;
            g.Feed(step.read);
            const std::string delivered = Delivered(g.TakeData());
            EXPECT_EQ(step.delivered, delivered) << "read " << n;
            EXPECT_EQ(step.held, g.parser.GetPendingCount()) << "read " << n;
            table += std::string("| ") + (n == 1 ? c.what : "") + " | " + std::to_string(n) +
                     " | " + Shown(step.read) + " | " + delivered + " | " +
                     std::to_string(g.parser.GetPendingCount()) + " |\n";
        }
    }

    // 2,048 packets of 4,097 bytes in 4,096-byte reads: one packet leaves with nearly every
    // read, and what waits stays below one packet.
    const int kPackets = 2048;
    const Bytes payload(4097 - kHubletHeaderSize, 'p');
    Bytes big;
    for (int i = 0; i < kPackets; ++i) {
        const Bytes p = Packet(6, payload);
        big.insert(big.end(), p.begin(), p.end());
    }
    Gateway g;
    int reads = 0, emptyReads = 0, mostHeld = 0;
    size_t deliveredBytes = 0;
    for (const Bytes& r : Cut(big, 4096)) {
        ++reads;
        g.Feed(r);
        const std::map<int, Bytes> got = g.TakeData();
        const size_t bytes = got.count(6) ? got.at(6).size() : 0;
        EXPECT_EQ(0u, bytes % payload.size());
        if (bytes == 0)
            ++emptyReads;
        deliveredBytes += bytes;
        mostHeld = std::max(mostHeld, g.parser.GetPendingCount());
    }
    EXPECT_EQ(payload.size() * kPackets, deliveredBytes);
    EXPECT_EQ(1, emptyReads);  // only the first read ends before its packet does
    EXPECT_LT(mostHeld, 4097);
    EXPECT_EQ(0, g.parser.GetPendingCount());
    table += "| 2,048 packets of 4,097 bytes in 4,096-byte reads | " + std::to_string(reads) +
             " reads | 4,096 each (the last " + std::to_string(big.size() % 4096) + ") | " +
             std::to_string(deliveredBytes / payload.size()) + " packets, in " +
             std::to_string(reads - emptyReads) + " reads (all but the first) | at most " +
             std::to_string(mostHeld) + " |\n";

    printf("%s", table.c_str());
    FILE* out = _wfopen((testenv::ArtifactsDir() + L"\\gateway_reads.md").c_str(), L"wb");
    if (out) {
        fputs(table.c_str(), out);
        fclose(out);
    }
}

TEST(GatewayParser, StateCodesFollowTheGatewaysTable) {
    const int codes[] = {1200, 1201, 1202, 1204, 1203, 1204, 1203, 1204, 1204};
    for (int state = 0; state < 9; ++state)
        EXPECT_EQ(codes[state], HubletStateCode(static_cast<uint8_t>(state))) << state;
    EXPECT_EQ(1204, HubletStateCode(0xFF));
}

namespace {
std::vector<std::string>* g_plainLog = nullptr;
void PlainControl(uint8_t cmd, int a, int b) {
    g_plainLog->push_back(std::string("plain ") + static_cast<char>(cmd) + " " + std::to_string(a) +
                          " " + std::to_string(b));
}
void PlainPnp(const uint8_t* d, int n) {
    g_plainLog->push_back("plain pnp " + Hex(d, n));
}
}  // namespace

TEST(GatewayParser, PlainCallbacksWinOverThoseWithContextAndNullUnregisters) {
    std::vector<std::string> plain;
    g_plainLog = &plain;
    Gateway g;
    g.parser.SetControlCallback(2, PlainControl);
    g.parser.SetPnpCallback(PlainPnp);
    g.Feed(Cat({Packet(0, "t\x02\x01"), Packet(0xFF, "\x09")}));
    EXPECT_EQ((std::vector<std::string>{"plain t 0 1201", "plain pnp 09"}), plain);
    EXPECT_TRUE(g.log.lines.empty());

    // Without any callback the events are dropped, and nothing lands in a queue.
    g.parser.SetControlCallback(2, nullptr);
    g.parser.SetControlCallbackCtx(2, nullptr, nullptr);
    g.parser.SetPnpCallback(nullptr);
    g.parser.SetPnpCallbackCtx(nullptr, nullptr);
    g.Feed(Cat({Packet(0, "t\x02\x01"), Packet(0xFF, "\x09")}));
    EXPECT_EQ(2u, plain.size());
    EXPECT_TRUE(g.log.lines.empty());
    EXPECT_TRUE(g.TakeData().empty());
    g_plainLog = nullptr;
}

TEST(GatewayParser, EveryIdIsInUseAndGatewayModeIsOn) {
    CHubletParser p;
    EXPECT_TRUE(p.IsGatewayMode());
    for (int id = 0; id < CQVMParser::kDeviceCount; ++id)
        EXPECT_TRUE(p.IsUseDevice(id)) << id;
}

namespace {
// count bytes placed right before a page that may not be touched: a read past them faults.
class GuardedBytes {
public:
    GuardedBytes() {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        m_page = si.dwPageSize;
        m_base = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, 2 * m_page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(m_base + m_page, m_page, PAGE_NOACCESS, &old);
    }
    ~GuardedBytes() { VirtualFree(m_base, 0, MEM_RELEASE); }
    const uint8_t* Place(const uint8_t* data, size_t count) {
        uint8_t* at = m_base + m_page - count;
        std::memcpy(at, data, count);
        return at;
    }

private:
    DWORD m_page;
    uint8_t* m_base;
};

// A read of the guard page ends the program at once with a message (under wine a crash
// would otherwise wait for the debugger until the test's time-out).
LONG CALLBACK EndOnAccessViolation(EXCEPTION_POINTERS* e) {
    if (e->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        fprintf(stderr, "a walk read past the end of its buffer\n");
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}
}  // namespace

TEST(GatewayParser, WalksNeverReadPastTheEndOfTheirBuffer) {
    GuardedBytes guard;
    void* handler = AddVectoredExceptionHandler(1, EndOnAccessViolation);
    Gateway g;
    // Every prefix of a stream ends somewhere inside a magic, a header or a payload.
    const Bytes stream = Cat({B("xQ"), Packet(3, "AB"), Packet(0, "t\x02\x04"), B("QV"),
                              Packet(0, "u\x01\x02"), Packet(9, "tail")});
    for (size_t n = 0; n <= stream.size(); ++n)
        g.parser.ParseHLTPacket(guard.Place(stream.data(), n), static_cast<int>(n));
    // Control payloads shorter than their head, at the very end of readable memory.
    for (const char* payload : {"t", "t\x02", "u", "u\x05", "s", "s\x05"}) {
        const size_t n = std::strlen(payload);
        g.parser.ParseControlPacket(guard.Place(reinterpret_cast<const uint8_t*>(payload), n),
                                    static_cast<int>(n));
    }
    RemoveVectoredExceptionHandler(handler);
    // The complete packets of the prefixes were delivered all the same.
    EXPECT_FALSE(g.TakeData().empty());
}

namespace {
// Where the kept bytes of a bounded queue start among the payloads sent (packet index, byte
// of its payload), and whether they are those payloads from there to the end, whole.
struct KeptStart {
    size_t packet = 0;
    size_t offset = 0;
    bool same = false;
};
KeptStart FindKeptStart(const std::vector<Bytes>& payloads, const Bytes& kept) {
    size_t total = 0;
    for (const Bytes& p : payloads)
        total += p.size();
    KeptStart at;
    size_t skip = total - kept.size();
    while (at.packet < payloads.size() && skip >= payloads[at.packet].size())
        skip -= payloads[at.packet++].size();
    at.offset = skip;
    Bytes rest;
    for (size_t i = at.packet; i < payloads.size(); ++i)
        rest.insert(rest.end(), payloads[i].begin() + (i == at.packet ? skip : 0),
                    payloads[i].end());
    at.same = rest == kept;
    return at;
}
}  // namespace

TEST(GatewayParser, ABoundedQueueDropsWholePayloadsSoWhatItKeepsStartsAtAPacket) {
    const int kDevice = 5;
    const struct {
        const char* what;
        std::vector<int> sizes;  // payload sizes, in turn
        int packets;
        int read;  // bytes a read takes; 0: each read ends two bytes into the next magic
    } cases[] = {
        {"65 packets of 4,090 bytes in 4,096-byte reads", {4090}, 65, 4096},
        {"several sizes in 4,096-byte reads", {1, 4090, 300, 65535, 17, 9000}, 60, 4096},
        {"several sizes, every read cutting a magic", {1, 4090, 300, 65535, 17, 9000}, 60, 0},
        {"4,090 bytes, every read cutting a magic", {4090}, 200, 0},
        {"many small packets in 1,000-byte reads", {7, 1, 30}, 40000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHubletParser parser;
        std::vector<Bytes> payloads;
        Bytes stream;
        std::vector<size_t> cuts;  // where a read ends
        uint32_t seed = 12345;
        for (int i = 0; i < c.packets; ++i) {
            Bytes payload(static_cast<size_t>(c.sizes[i % c.sizes.size()]));
            for (uint8_t& b : payload)
                b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
            payloads.push_back(payload);
            const Bytes packet = Packet(kDevice, payload);
            if (c.read == 0 && i > 0)
                cuts.push_back(stream.size() + 2);  // "QV" of this packet's magic
            stream.insert(stream.end(), packet.begin(), packet.end());
        }
        if (c.read > 0)
            for (size_t at = c.read; at < stream.size(); at += c.read)
                cuts.push_back(at);
        cuts.push_back(stream.size());
        size_t from = 0;
        for (size_t to : cuts) {
            parser.Parse(stream.data() + from, static_cast<int>(to - from));
            from = to;
            ASSERT_LE(parser.GetDataQueue(kDevice)->GetCount(),
                      static_cast<int>(CQVMParser::kUnreadDataLimit));
        }
        EXPECT_EQ(0, parser.GetPendingCount());
        const Bytes kept = Take(parser.GetDataQueue(kDevice));
        const KeptStart at = FindKeptStart(payloads, kept);
        std::printf("%s: %zu bytes kept, from byte %zu of packet %zu of %zu\n", c.what, kept.size(),
                    at.offset, at.packet, payloads.size());
        EXPECT_EQ(0u, at.offset) << "packet " << at.packet;
        EXPECT_TRUE(at.same) << "the newest payloads, whole and in order";
        // At least three quarters of the bound, less one payload, stay.
        EXPECT_GE(kept.size() + 65535u, CQVMParser::kUnreadDataLimit * 3u / 4u);
    }
}

TEST(GatewayParser, APayloadLargerThanTheBoundIsDroppedAndAReaderMayCutOne) {
    CQVMParser plain;
    const Bytes small(1000, 'a'), large(CQVMParser::kUnreadDataLimit + 1, 'b');
    plain.EnqueueData(3, small.data(), static_cast<int>(small.size()));
    plain.EnqueueData(3, large.data(), static_cast<int>(large.size()));
    EXPECT_EQ(small, Take(plain.GetDataQueue(3))) << "the large one alone went";

    // A reader that takes part of a payload: the bound drops what is left of it first.
    const Bytes block(CQVMParser::kUnreadDataLimit / 8, 'c');
    for (int i = 0; i < 8; ++i)
        plain.EnqueueData(3, block.data(), static_cast<int>(block.size()));
    uint8_t scratch[100];
    ASSERT_EQ(100, plain.GetDataQueue(3)->Read(scratch, 100));
    const Bytes next(block.size(), 'd');
    plain.EnqueueData(3, next.data(), static_cast<int>(next.size()));
    // A quarter of the bound at least: the cut block and two whole ones.
    Bytes expected;
    for (int i = 0; i < 5; ++i)
        expected.insert(expected.end(), block.begin(), block.end());
    expected.insert(expected.end(), next.begin(), next.end());
    EXPECT_EQ(expected, Take(plain.GetDataQueue(3)));
}

TEST(GatewayParser, ADeviceNobodyReadsKeepsOnlyItsNewestBytesWhileDeviceZeroKeepsAll) {
    // Numbered payloads, so that what is kept shows which bytes went.
    const int kPayload = 4000, kPackets = 200;  // 800,000 bytes per device
    Gateway g;
    Bytes sent;
    for (int i = 0; i < kPackets; ++i) {
        Bytes payload(kPayload);
        for (int j = 0; j < kPayload; ++j)
            payload[j] = static_cast<uint8_t>((i * kPayload + j) % 251);
        payload[0] = 'D';  // device 0's data: a control payload of no command letter
        sent.insert(sent.end(), payload.begin(), payload.end());
        g.Feed(Cat({Packet(3, payload), Packet(0, payload)}));
        ASSERT_LE(g.parser.GetDataQueue(3)->GetCount(),
                  static_cast<int>(CQVMParser::kUnreadDataLimit));
    }
    const Bytes kept = Take(g.parser.GetDataQueue(3));
    ASSERT_GE(kept.size(), CQVMParser::kUnreadDataLimit * 3u / 4u);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), sent.end() - kept.size()));  // the newest
    EXPECT_EQ(sent, Take(g.parser.GetDataQueue(0)));  // the port's Read drains this one

    // A status queue nobody reads is bounded too.
    CQVMParser plain;
    const uint8_t status[4] = {0x14, 0x00, 0x00, 0x00};
    for (int i = 0; i < 10000; ++i)
        plain.EnqueueStatus(status, 4, 4);
    EXPECT_LE(plain.GetStatusQueue(4)->GetCount(),
              static_cast<int>(CQVMParser::kUnreadStatusLimit));
    EXPECT_EQ(0, plain.GetStatusQueue(4)->GetCount() % 4);
}
