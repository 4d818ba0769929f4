// The status object against a scripted port and a clock that moves only when waited on:
// ~HS, ESC/Label and ~HQES replies to status codes, the step-down of the extended status
// and the label counter over several polls, the query kinds and reply completeness with
// other prefixes, and every parser over cut, oversized and random replies that end at an
// unreadable page.
#include "StatusCodes.h"
#include "status_test_support.h"

#include "PrinterQuery.h"
#include "query_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace statustest;
using namespace StatusCode;
using CommunicationLayer::QueryCommand;
using CommunicationLayer::QueryResponse;
using CommunicationLayer::StatusResponse;

namespace {
const char kGetvar[] = "! U1 getvar \"odometer.total_label_count\" ";

struct Bench {
    explicit Bench(const wchar_t* model, bool connector = true) : printer(model, connector) {}
    TestPrinterInfo printer;
    FakeClock clock;
    ScriptedPort port{clock};
    std::unique_ptr<CommunicationInterface_ZPL> status;
    CommunicationInterface_ZPL& Status() {
        if (!status)
            status = MakeStatus(printer.info, &port, &clock);
        return *status;
    }
    // One poll as the monitor makes it, the reply in the given pieces.
    std::string Poll(std::vector<std::string> pieces, uint32_t* consumed = nullptr) {
        StatusResponse response;
        QueryResponse reply;
        uint32_t taken = 0;
        for (const std::string& piece : pieces) {
            reply.Bytes += piece;
            taken = Status().ParseStatusResponse(reply, response);
            if (taken)
                break;
        }
        if (consumed)
            *consumed = taken;
        return taken ? Describe(response) : "none";
    }
};

std::string Hex(uint32_t v) {
    char text[16];
    snprintf(text, sizeof(text), "%#x", v);
    return text;
}
}  // namespace

TEST(HostStatus, EachFlagOfTheGoldenReplyGivesItsCode) {
    const struct {
        const char* what;
        std::vector<HsChange> changes;
        std::string expected;
    } cases[] = {
        {"an idle printer is ready", {}, "1 labels 0"},
        {"paper out", {{1, 5, '1'}}, "1 " + Hex(StatusPaperOut) + " labels 0"},
        {"pause", {{1, 7, '1'}}, "4 labels 0"},
        {"receive buffer full", {{1, 18, '1'}}, "1 " + Hex(StatusBufferFull) + " labels 0"},
        {"partial format", {{1, 22, '1'}}, "3 labels 0"},
        {"corrupt RAM", {{1, 28, '1'}}, "1 " + Hex(StatusCorruptRam) + " labels 0"},
        {"under temperature", {{1, 30, '1'}}, "1 " + Hex(StatusHeadTooCold) + " labels 0"},
        {"over temperature", {{1, 32, '1'}}, "1 " + Hex(StatusHeadTooHot) + " labels 0"},
        {"head up", {{2, 7, '1'}}, "1 " + Hex(StatusHeadOpen) + " labels 0"},
        {"ribbon out on thermal transfer",
         {{2, 9, '1'}, {2, 11, '1'}},
         "1 " + Hex(StatusRibbonOut) + " labels 0"},
        {"ribbon flag without thermal transfer", {{2, 9, '1'}, {2, 11, '0'}}, "1 labels 0"},
        {"label waiting", {{2, 17, '1'}}, "1 0x8 labels 0"},
        {"labels remaining 3 is busy", {{2, 26, '3'}}, "3 labels 3"},
        {"pause wins over labels remaining", {{1, 7, '1'}, {2, 26, '3'}}, "4 labels 3"},
    };
    for (const auto& c : cases) {
        Bench b(kPlainModel);
        EXPECT_EQ(c.expected, b.Poll({HostStatus(c.changes)})) << c.what;
    }
}

TEST(HostStatus, LabelWaitingReadsAsCoverOpenWhereTheModelSaysSo) {
    Bench b(kCoverModel);
    EXPECT_EQ("1 " + Hex(StatusCoverOpen) + " labels 0", b.Poll({HostStatus({{2, 17, '1'}})}));
}

TEST(HostStatus, SeventyNineBytesFromTheFirstStxWaitAndEightyAreParsed) {
    const std::string reply = "xx" + HostStatus();
    Bench b(kPlainModel);
    StatusResponse response;
    EXPECT_EQ(0u, b.Status().ParseHostStatus(std::string_view(reply).substr(0, 2 + 79), response));
    EXPECT_EQ(82u, b.Status().ParseHostStatus(std::string_view(reply).substr(0, 2 + 80), response));
    EXPECT_EQ(1u, response.GetStatus());
}

TEST(HostStatus, AReplyInTwoPiecesIsParsedOnceWhole) {
    Bench b(kPlainModel);
    const std::string reply = HostStatus({{1, 7, '1'}});
    uint32_t consumed = 0;
    EXPECT_EQ("4 labels 0", b.Poll({reply.substr(0, 40), reply.substr(40)}, &consumed));
    EXPECT_EQ(reply.size(), consumed);
}

TEST(HostStatus, ALongReplyOfAnotherShapeSetsNothingYetAsksTheExtendedStatus) {
    Bench b(kFullModel);
    b.port.Answer("~HQES", {HqesFrame("0 00000000 00000000", "0 00000000 00000000")});
    b.port.Answer(kGetvar, {"\"12\""});
    EXPECT_EQ("0 labels 0 count 12", b.Poll({"\x02" + std::string(90, 'x')}));
    EXPECT_EQ(std::string("~HQES") + kGetvar, b.port.m_written);
}

TEST(EscLabelStatus, ErrorMechanismAndWarningFieldsGiveTheirCodes) {
    auto reply = [](const std::string& error, const std::string& paper, const std::string& mech,
                    const std::string& warning) {
        return "\x02^S(SEA,E," + error + "\x03\r\n\x02^S(SPA,P," + paper + "\x03\r\n\x02^S(SMA,S," +
               mech + "\x03\r\n\x02^S(QWN," + warning + "\x03\r\n";
    };
    const struct {
        const char* what;
        std::string reply;
        std::string expected;
    } cases[] = {
        {"no error, ink warning", reply("ZZ", "F", "ID", "I,1"), "1 0x20003 labels 0"},
        {"no error, other warning", reply("ZZ", "F", "ID", "I,0"), "1 0x20040 labels 0"},
        {"cover open skips the paper check", reply("CO", "T", "ID", "I,1"),
         "1 " + Hex(StatusCoverOpen) + " labels 0"},
        {"paper out from the paper field", reply("ZZ", "T", "ID", "I,1"),
         "1 " + Hex(StatusPaperOut) + " labels 0"},
        {"cutter error", reply("CF", "F", "ID", "I,1"), "1 0x10011 labels 0"},
        {"service error SS", reply("SS", "F", "ID", "I,1"), "1 0x1003b labels 0"},
        {"fatal error", reply("FE", "F", "ID", "I,1"), "1 0xa1000000 labels 0"},
        {"mechanism printing ends the parse", reply("ZZ", "F", "PR", "I,1"), "1 0x2 labels 0"},
        {"mechanism error after a media error", reply("MF", "F", "ER", "I,1"),
         "1 0x10030 0x10010 labels 0"},
    };
    for (const auto& c : cases) {
        Bench b(kEscModel);
        EXPECT_EQ(c.expected, b.Poll({c.reply})) << c.what;
    }
    Bench b(kEscModel);
    const std::string whole = reply("ZZ", "F", "ID", "I,1");
    EXPECT_EQ("none", b.Poll({whole.substr(0, whole.size() - 1)})) << "without its CR LF end";
}

TEST(ExtendedStatus, ErrorAndWarningBitsAfterTheColonGiveTheirCodes) {
    const struct {
        const char* what;
        std::string errors, warnings;
        std::string expected;
    } cases[] = {
        {"none", "0 00000000 00000000", "0 00000000 00000000", ""},
        {"paper out and head open", "1 00000000 00000005", "0 00000000 00000000",
         " 0x10001 0x10012"},
        {"every error bit", "1 00000000 000003FF", "0 00000000 00000000",
         " 0x10001 0x10002 0x10012 0x10033 0x1003a 0x10043 0x1005e 0x1005d 0x10062 0x1005f"},
        {"clean head and media near end", "0 00000000 00000000", "1 00000000 0000000A",
         " 0x20008 0x20000"},
        {"not hexadecimal", "1 00000000 0000000G", "1 00000000 00000001", " 0x2000a"},
    };
    for (const auto& c : cases) {
        StatusResponse response;
        const std::string frame = HqesFrame(c.errors, c.warnings);
        CommunicationInterface_ZPL::ParseHqesErrors(frame, response);
        CommunicationInterface_ZPL::ParseHqesWarnings(frame, response);
        EXPECT_EQ("0" + c.expected + " labels 0", Describe(response)) << c.what;
    }
}

TEST(ExtendedStatus, SilenceOnceIsNeverAskedAgainAnAnswerOnceIsAskedEveryPoll) {
    const std::string frame = HqesFrame("1 00000000 00000001", "0 00000000 00000000");
    const struct {
        const char* what;
        std::vector<std::string> first, later;
        size_t asked;
    } cases[] = {
        {"silent", {""}, {""}, 1},
        {"a compact frame, then silence", {"\x02short\x03", ""}, {""}, 1},
        {"an empty frame every time", {"\x02\x03"}, {"\x02\x03"}, 3},
        {"answered every time", {frame}, {frame}, 3},
        {"answered once, then silent", {frame}, {""}, 3},
    };
    for (const auto& c : cases) {
        Bench b(kListingModel);
        b.port.Answer("~HQES", c.first, 1);
        b.port.Answer("~HQES", c.later);
        b.port.Answer("^XA^HH^XZ", {""});
        for (int poll = 0; poll < 3; ++poll)
            b.Poll({HostStatus()});
        size_t asked = 0;
        for (size_t at = b.port.m_written.find("~HQES"); at != std::string::npos;
             at = b.port.m_written.find("~HQES", at + 1))
            ++asked;
        EXPECT_EQ(c.asked, asked) << c.what;
        EXPECT_EQ(c.asked != 3, b.Status().IsExtendedStatusOff()) << c.what;
    }
}

TEST(ExtendedStatus, ALongFrameInPiecesIsParsed) {
    Bench b(kListingModel);
    const std::string frame = HqesFrame("1 00000000 00000001", "0 00000000 00000000");
    b.port.Answer("~HQES", {frame.substr(0, 30), frame.substr(30)});
    b.port.Answer("^XA^HH^XZ", {""});
    EXPECT_EQ("1 0x10001 labels 0", b.Poll({HostStatus()}));
}

TEST(LabelCounter, StepsDownOnlyWhileNothingWasRead) {
    const std::string listing =
        "\x02" + std::string(120, ' ') + "\r\n     1,234 LABELS   NONRESET CNTR\r\n\x03";
    const std::string inches =
        "\x02" + std::string(120, ' ') + "\r\n     57 IN   NONRESET CNTR\r\n\x03";
    const struct {
        const char* what;
        const wchar_t* model;
        std::vector<std::string> getvar, listing;
        int method;
        const char* count;
    } cases[] = {
        {"getvar answers a count", kFullModel, {"\"12345\""}, {}, 0, "12345"},
        {"getvar in pieces", kFullModel, {"\"123", "45\""}, {}, 0, "12345"},
        {"getvar answers ?", kFullModel, {"\"?\""}, {listing}, 1, "1234"},
        {"getvar silent", kFullModel, {""}, {listing}, 1, "1234"},
        {"listing without labels", kListingModel, {}, {inches}, 2, ""},
        {"listing silent", kListingModel, {}, {""}, 2, ""},
        {"listing with labels", kListingModel, {}, {listing}, 1, "1234"},
    };
    for (const auto& c : cases) {
        Bench b(c.model);
        b.port.Answer("~HQES", {HqesFrame("0 00000000 00000000", "0 00000000 00000000")});
        b.port.Answer(kGetvar, c.getvar);
        b.port.Answer("^XA^HH^XZ", c.listing);
        std::string last;
        for (int poll = 0; poll < 2; ++poll)
            last = b.Poll({HostStatus()});
        EXPECT_EQ(c.method, b.Status().GetCounterMethod()) << c.what;
        EXPECT_EQ(*c.count ? "1 labels 0 count " + std::string(c.count) : "1 labels 0", last)
            << c.what;
    }
}

// The listing's frame is parsed once it is whole in the 16,385-byte buffer, also when the read
// that completes it fills the buffer; a frame longer than the buffer is none.
TEST(LabelCounter, AListingIsParsedOnceItsFrameIsInTheBuffer) {
    const std::string line = "\r\n     1,234 LABELS   NONRESET CNTR\r\n\x03";
    const auto frame = [&](size_t size) {
        return "\x02" + std::string(size - 1 - line.size(), ' ') + line;
    };
    const struct {
        const char* what;
        std::vector<std::string> pieces;
        int method;
        const char* count;
    } cases[] = {
        {"16,384 bytes", {frame(16384)}, 1, "1234"},
        {"16,385 bytes", {frame(16385)}, 1, "1234"},
        {"16,386 bytes", {frame(16386)}, 2, ""},
        {"16,385 bytes in two reads",
         {frame(16385).substr(0, 9000), frame(16385).substr(9000)},
         1,
         "1234"},
        {"3,000 bytes of frame and 14,000 more in one read",
         {frame(3000) + std::string(14000, 'x')},
         1,
         "1234"},
    };
    for (const auto& c : cases) {
        Bench b(kListingModel);
        b.port.Answer("~HQES", {HqesFrame("0 00000000 00000000", "0 00000000 00000000")});
        b.port.Answer("^XA^HH^XZ", c.pieces);
        const std::string last = b.Poll({HostStatus()});
        std::printf("%s: %s, counter method %d\n", c.what, last.c_str(),
                    b.Status().GetCounterMethod());
        EXPECT_EQ(c.method, b.Status().GetCounterMethod()) << c.what;
        EXPECT_EQ(*c.count ? "1 labels 0 count " + std::string(c.count) : "1 labels 0", last)
            << c.what;
    }
}

TEST(LabelCounter, ACountOnceReadKeepsTheMethodThroughSilence) {
    Bench b(kFullModel);
    b.port.Answer("~HQES", {HqesFrame("0 00000000 00000000", "0 00000000 00000000")});
    b.port.Answer(kGetvar, {"\"7\""}, 1);
    b.port.Answer(kGetvar, {""});
    b.Poll({HostStatus()});
    b.Poll({HostStatus()});
    EXPECT_EQ(0, b.Status().GetCounterMethod());
}

// A query of the poll that ends without its whole reply, whether bytes still came at its
// limit or none did, gives the connection up: the rest may still come and would be read as
// another request's reply. One answered whole keeps it.
TEST(StatusQueries, AQueryEndingWithoutItsWholeReplyGivesTheConnectionUp) {
    const std::string frame = HqesFrame("0 00000000 00000000", "0 00000000 00000000");
    const std::string listing =
        "\x02" + std::string(120, ' ') + "\r\n     1,234 LABELS   NONRESET CNTR\r\n\x03";
    auto blanks = [](size_t n) { return std::vector<std::string>(n, " "); };
    const struct {
        const char* what;
        const wchar_t* model;
        std::vector<std::string> hqes, counter;
        uint32_t msPerPiece;
        const char* givenUpAfter;  // the query whose reply was given up, or none
    } cases[] = {
        {"each reply whole", kFullModel, {frame}, {"\"12\""}, 10, nullptr},
        {"the listing whole", kListingModel, {frame}, {listing}, 10, nullptr},
        {"~HQES silent", kFullModel, {""}, {"\"12\""}, 10, "~HQES"},
        {"~HQES blanks still coming at its limit", kFullModel, blanks(600), {}, 10, "~HQES"},
        {"~HQES blanks filling its buffer", kFullModel, blanks(1100), {}, 1, "~HQES"},
        {"getvar silent", kFullModel, {frame}, {""}, 10, kGetvar},
        {"getvar blanks still coming at its limit", kFullModel, {frame}, blanks(100), 60, kGetvar},
        {"getvar blanks filling its buffer", kFullModel, {frame}, blanks(200), 1, kGetvar},
        {"listing blanks still coming at its limit",
         kListingModel,
         {frame},
         blanks(600),
         10,
         "^XA^HH^XZ"},
    };
    for (const auto& c : cases) {
        Bench b(c.model);
        b.port.m_msPerPiece = c.msPerPiece;
        b.port.Answer("~HQES", c.hqes, 1);
        b.port.Answer(kGetvar, c.counter, 1);
        b.port.Answer("^XA^HH^XZ", c.counter, 1);
        b.Poll({HostStatus()});
        if (!c.givenUpAfter) {
            EXPECT_TRUE(b.port.m_abandonedAt.empty()) << c.what;
            continue;
        }
        ASSERT_FALSE(b.port.m_abandonedAt.empty()) << c.what;
        const std::string asked = b.port.m_written.substr(0, b.port.m_abandonedAt[0]);
        const std::string query = c.givenUpAfter;
        EXPECT_TRUE(asked.size() >= query.size() &&
                    asked.compare(asked.size() - query.size(), query.size(), query) == 0)
            << c.what << ": given up after \"" << asked << "\"";
    }
}

TEST(LabelCounter, WithoutTheConnectorDriverNeitherQueryIsSent) {
    Bench b(kFullModel, false);
    EXPECT_EQ("1 labels 0", b.Poll({HostStatus()}));
    EXPECT_EQ("", b.port.m_written);
}

TEST(HostConfigCounter, TakesTheWordBeforeLabelsAndDropsItsSeparators) {
    const struct {
        const char* text;
        const char* count;
    } cases[] = {
        {"  1,234 LABELS NONRESET CNTR", "1234"},
        {"  1.234 LABELS NONRESET CNTR", "1234"},
        {"  57 IN NONRESET CNTR\r\n  88 LABELS   NONRESET CNTR", "88"},
        {"  57 IN NONRESET CNTR", ""},
        {"LABELS NONRESET CNTR", ""},
        {"NONRESET CNTR", ""},
    };
    for (const auto& c : cases) {
        StatusResponse response;
        EXPECT_EQ(*c.count != 0,
                  CommunicationInterface_ZPL::ParseHostConfigCounter(c.text, response))
            << c.text;
        EXPECT_EQ(c.count, response.GetTotalLabelCount().ToUtf8()) << c.text;
    }
}

TEST(StatusQuery, LanguageSettingComesFirstOnPrintersThatWantIt) {
    Bench b(kLanguageModel);
    b.Status().OnPreStatus();
    EXPECT_EQ("! U1 setvar \"device.languages\" \"zpl\"\r\n", b.port.m_written);
    Bench plain(kPlainModel);
    plain.Status().OnPreStatus();
    EXPECT_EQ("", plain.port.m_written);
}

TEST(StatusQuery, CarriesThePrintersPrefixes) {
    Bench zpl(kPlainModel);
    zpl.printer.SetPrefixes('$', '#');
    QueryCommand query;
    zpl.Status().GetStatusQuery(query);
    EXPECT_EQ("#HS", query.Command.ToUtf8());
    Bench esc(kEscModel);
    esc.printer.SetPrefixes('$', '#');
    esc.Status().GetStatusQuery(query);
    EXPECT_EQ("#H(SEA,E #H(SPA,P #H(SMA,S #H(QWN", query.Command.ToUtf8());
}

TEST(QueryKind, ClassifiesWithThePrintersPrefixesAndJudgesEachReply) {
    const std::string media = kEscLabelMediaQueries[2];
    auto prefixed = [](std::string s) {
        for (char& c : s)
            c = c == '^' ? '$' : c == '~' ? '#' : c;
        return s;
    };
    const struct {
        const wchar_t* model;
        std::string query;
        int kind;
        std::string reply;
        int judged;
    } cases[] = {
        {kPlainModel, "#HI", 0, "\x02V1\x03\r\n", 1},
        {kPlainModel, "#HI", 0, "\x02V1\x03\r\n\r\n", 2},
        {kGzplModel, "#HI", 0, "\x02V1\x03\r\n\r\n", 1},
        {kKorrandModel, "#HI", 0, "\x02V1", 0},
        {kPlainModel, "#HS", 1, HostStatus(), 1},
        {kPlainModel, "#HS", 1, HostStatus().substr(0, 70), 2},
        {kPlainModel, "#HM", 0,
         "\x02"
         "1\x03",
         1},
        {kPlainModel, "$XA$HW*:*.*$XZ", 0, "\x02x\x03", 1},
        {kPlainModel, "\x02$HWE:*.*\x03", 0, "\x02x\x03", 1},
        {kPlainModel, "$XA$HH$XZ", 0, "\x02x", 2},
        {kPlainModel, "#HB", 0, "\x02x\x03", 1},
        {kPlainModel, "$XA$HZa$XZ", 2, "<x></PRINTER-PERSONALITY>\r\n", 1},
        {kEscModel, "#H(IMM,I", 4, "\x02^S(IMM,I,AB\x03\r\n", 1},
        {kEscModel, "#H(IMM,I", 4, "^S(IMM,I,AB\x03\r\n", 2},
        {kEscModel, prefixed(media), 3, "\x02^S(CLM,D,1\x03\r\n\x02^S(CWR,P,N\x03\r\n", 1},
        {kEscModel, prefixed(media), 3, "\x02^S(CLM,D,1\x03\r\n", 2},
        {kPlainModel, "~HI", 5, "\x02V1\x03", 0},
    };
    for (const auto& c : cases) {
        Bench b(c.model);
        b.printer.SetPrefixes('$', '#');
        QueryCommand query{OString::FromLatin1(c.query)};
        b.Status().OnPreQuery(query);
        EXPECT_EQ(c.kind, b.Status().GetQueryKind()) << c.query;
        EXPECT_EQ(c.judged, b.Status().IsResponseComplete(QueryResponse{c.reply})) << c.query;
    }
    Bench fresh(kPlainModel);
    EXPECT_EQ(0, fresh.Status().IsResponseComplete(QueryResponse{"\x02x\x03"}))
        << "before any query was classified";
}

TEST(ParallelPort, StateBitsGiveTheState) {
    const struct {
        uint32_t bits;
        uint32_t state;
    } cases[] = {{0x1, 5}, {0x20000, 0x10001}, {0x10000, 12}, {0, 1}, {0x30001, 5}};
    for (const auto& c : cases) {
        Bench b(kPlainModel);
        b.port.m_parallel = true;
        b.port.m_state = c.bits;
        StatusResponse response;
        EXPECT_TRUE(b.Status().GetParallelPortStatus(response));
        EXPECT_EQ(c.state, response.GetStatus());
    }
    Bench tcp(kPlainModel);
    StatusResponse response;
    EXPECT_FALSE(tcp.Status().GetParallelPortStatus(response));
}

// Every parser over each golden reply cut at every length, oversized and random, the reply
// ending at an unreadable page: no crash, and status only from bytes that were there.
TEST(StatusParsers, CutOversizedAndRandomRepliesReadOnlyTheirOwnBytes) {
    const std::string esc = "\x02^S(SEA,E,CO\x03\r\n\x02^S(SPA,P,T\x03\r\n\x02^S(SMA,S,ID\x03\r\n"
                            "\x02^S(QWN,I,1\x03\r\n";
    const std::string hqes = HqesFrame("1 00000000 00000005", "1 00000000 00000002");
    const std::string listing = "\x02  1,234 LABELS NONRESET CNTR\r\n\x03";
    std::vector<std::string> replies = {HostStatus({{1, 7, '1'}, {2, 26, '3'}}), esc, hqes,
                                        listing};
    std::mt19937 random(19);
    for (int i = 0; i < 200; ++i) {
        std::string bytes(random() % 300, '\0');
        for (char& c : bytes)
            c = "\x02\x03,01 :ERRORSWARNINGS^S(SEA,E,LABELS NONRESET CNTR"[random() % 48];
        replies.push_back(bytes);
    }
    replies.push_back(std::string(1 << 20, '\x02'));
    Bench zpl(kPlainModel);
    Bench escBench(kEscModel);
    for (const std::string& whole : replies) {
        for (size_t length = 0; length <= whole.size(); length += whole.size() > 4096 ? 4096 : 1) {
            querytest::GuardedBlock block(whole.substr(0, length));
            const std::string_view r(block.Data(), block.Size());
            StatusResponse a, b, c;
            const uint32_t hs = zpl.Status().ParseHostStatus(r, a);
            EXPECT_TRUE(hs == 0 || hs == length);
            const uint32_t el = escBench.Status().ParseEscLabelStatus(r, b);
            EXPECT_TRUE(el == 0 || el == length);
            CommunicationInterface_ZPL::ParseHqesErrors(r, c);
            CommunicationInterface_ZPL::ParseHqesWarnings(r, c);
            CommunicationInterface_ZPL::ParseHostConfigCounter(r, c);
            zpl.Status().IsResponseComplete(r);
        }
    }
    // Cut golden replies give no condition that needs bytes beyond the cut.
    const std::string hs = replies[0];
    for (size_t length = 0; length < 80; ++length) {
        StatusResponse s;
        EXPECT_EQ(0u, zpl.Status().ParseHostStatus(std::string_view(hs).substr(0, length), s));
        EXPECT_EQ(0u, s.GetStatus());
    }
    for (size_t length = 0; length < hqes.size(); ++length) {
        StatusResponse s;
        CommunicationInterface_ZPL::ParseHqesWarnings(std::string_view(hqes).substr(0, length), s);
        if (length < hqes.find("00000002") + 8) {
            EXPECT_TRUE(s.GetConditions().empty()) << length;
        }
    }
}
