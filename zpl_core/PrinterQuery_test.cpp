// The printer information query against the fake printer on loopback and against canned
// replies: what is sent for each mask, the named fields and lists of every reply, the
// ESC/Label queries, and every parser over cut, oversized and garbage replies read from
// blocks that end at an unreadable page.
#include "FileSystem_ZPL.h"
#include "PrinterQuery.h"
#include "query_test_support.h"

#include "SpoolerInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace querytest;

namespace {
std::string Field(const PrinterQuery& q, const wchar_t* key) {
    return q.GetFields().Has(key) ? q.GetFields().GetString(key).ToUtf8() : "<unset>";
}

std::vector<std::string> Texts(const OStringArray& list) {
    std::vector<std::string> out;
    for (const OString& s : list)
        out.push_back(s.ToUtf8());
    return out;
}

}  // namespace

TEST(PrinterQuery, FirstSixBitsAskInMaskOrderAndFillEveryNamedField) {
    TestPrinter p(kZplModel, FakePort("normal"));
    PrinterQuery q(&p.page, &p.stream);
    std::string sent = SentTo("normal", [&] { ASSERT_TRUE(q.Execute(0x2F)); });
    EXPECT_EQ("~HI~HS~HM^XA^HW*:*.*^XZ^XA^HH^XZ", sent);

    const struct {
        const wchar_t* key;
        const char* value;
    } fields[] = {
        {L"Model", "ZT410-200dpi"},
        {L"Firmware-Version", "V75.19.15Z"},
        {L"Dots-Per-Millimeter", "8"},
        {L"Host-Memory", "8176KB"},
        {L"Baud", "9600"},
        {L"HandShake", "Xon/Xoff"},
        {L"StopBits", "1"},
        {L"DataBits", "8"},
        {L"Parity", "None"},
        {L"Paper-Out", "No"},
        {L"Pause", "Yes"},
        {L"Label-Length", "1245"},
        {L"Number-Of-Formats", "2"},
        {L"Receive-Buffer-Full", "Full"},
        {L"PrintHead-Temperature", "Over Temperature"},
        {L"Media-Type", "Non-Continuous"},
        {L"Sensor-Profile", "Off"},
        {L"Communication-Diagnostics", "Off"},
        {L"Transfer-Mode", "Thermal Transfer"},
        {L"Head-Up", "Yes"},
        {L"Ribbon-Out", "No"},
        {L"Print-Method", "Thermal Transfer"},
        {L"Print-Mode", "Tear-Off"},
        {L"Width-Mode", "4"},
        {L"Label-Waiting", "No"},
        {L"Labels-Remaining", "00000003"},
        {L"Images", "5"},
        {L"Password", "1234"},
        {L"Static-Ram-Installed", "Installed"},
        {L"PhysicalMemory-Size", "8192"},
        {L"PhysicalMemory-MaxAvaliable", "7800"},
        {L"PhysicalMemory-Used", "800"},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.value, Field(q, f.key)) << OString(f.key).ToUtf8();
    EXPECT_EQ(static_cast<int>(sizeof(fields) / sizeof(fields[0])), q.GetFields().GetCount());

    EXPECT_EQ(std::vector<std::string>{"RFID-OPTION"}, Texts(q.GetOptionsList()));
    // R:LOGO.GRF and Z:LOGO.GRF: only the ROM entry, in the place of the first.
    EXPECT_EQ(
        (std::vector<std::string>{"Z:LOGO.GRF;4321;", "E:FORMAT1.ZPL;567;", "E:ARIAL.TTF;65432;",
                                  "E:SWISS.FNT;20000;", "Z:0.FNT;12345;"}),
        Texts(q.GetDirectoryList()));
    EXPECT_TRUE(q.GetFontFileList().IsEmpty());  // not asked for
    // A line of only blanks and dots in its value columns adds nothing.
    EXPECT_EQ((std::vector<std::string>{"DARKNESS@+10.0", "PRINT SPEED@4.0 IPS",
                                        "PRINT MODE@TEAR OFF", "NONRESET CNTR@1,234 LABELS"}),
              Texts(q.GetConfigurationList()));
}

TEST(PrinterQuery, FontFilesAreTheListedFntAndTtfFilesAndTheListingIsAskedOnce) {
    TestPrinter p(kZplModel, FakePort("normal"));
    PrinterQuery q(&p.page, &p.stream);
    std::string sent = SentTo("normal", [&] { ASSERT_TRUE(q.Execute(0x18)); });
    EXPECT_EQ("^XA^HW*:*.*^XZ", sent);
    EXPECT_EQ(
        (std::vector<std::string>{"E:ARIAL.TTF;65432;", "E:SWISS.FNT;20000;", "Z:0.FNT;12345;"}),
        Texts(q.GetFontFileList()));
}

TEST(PrinterQuery, AListingOfASingleFileGivesThatFile) {
    TestPrinter p(kZplModel, L"USB001");
    PrinterQuery q(&p.page, &p.stream);
    const std::string listing = Template("information", "HW_all");
    q.ParseDirectoryListing(listing.data(), listing.size());
    EXPECT_EQ(std::vector<std::string>{"E:FORMAT1.ZPL;567;"}, Texts(q.GetDirectoryList()));
}

TEST(PrinterQuery, MasksWithNothingToAskSendNothing) {
    const struct {
        const char* what;
        uint32_t mask;
        bool result;
    } cases[] = {
        {"mask 0", 0, false},
        {"media configuration on ZPL", 0x40, true},
        {"ink model on ZPL", 0x80, true},
    };
    TestPrinter p(kZplModel, FakePort("normal"));
    for (const auto& c : cases) {
        PrinterQuery q(&p.page, &p.stream);
        std::string sent =
            SentTo("normal", [&] { EXPECT_EQ(c.result, q.Execute(c.mask)) << c.what; });
        EXPECT_EQ("", sent) << c.what;
        EXPECT_EQ(0, q.GetFields().GetCount()) << c.what;
    }
}

TEST(PrinterQuery, KorrandRepliesWithoutFramesKeepTheirLastFieldWhole) {
    TestPrinter p(kKorrandModel, FakePort("korrand"));
    PrinterQuery q(&p.page, &p.stream);
    ASSERT_TRUE(q.Execute(0x05));
    EXPECT_EQ("8", Field(q, L"Dots-Per-Millimeter"));  // "08" as its decimal value
    EXPECT_EQ("4096KB", Field(q, L"Host-Memory"));
    EXPECT_EQ(std::vector<std::string>{"FONTS"}, Texts(q.GetOptionsList()));
    EXPECT_EQ("800", Field(q, L"PhysicalMemory-Used"));
}

TEST(PrinterQuery, ASilentRequestFailsTheQueryAndTheOthersAreStillParsed) {
    TestPrinter p(kZplModel, FakePort("silent"));
    p.stream.SetQueryTimeout(1000);  // the silent request waits for all of it
    PrinterQuery q(&p.page, &p.stream);
    EXPECT_FALSE(q.Execute(0x07));
    EXPECT_EQ("ZT410-200dpi", Field(q, L"Model"));
    EXPECT_EQ("<unset>", Field(q, L"Baud"));
    EXPECT_EQ("800", Field(q, L"PhysicalMemory-Used"));
}

TEST(PrinterQuery, EscLabelConfigurationKeepsTheReplyAndTheInkModel) {
    TestPrinter p(kEscModel, FakePort("esclabel"));
    Configuration c(&p.stream, nullptr, &p.ui.GetLocale());
    c.QueryPrinterConfiguration();
    EXPECT_EQ(Template("esclabel", "CLM"), c.GetReply());
    c.QueryInkModel();
    EXPECT_EQ(0, c.GetInkModel());  // "GL"

    PrinterQuery q(&p.page, &p.stream);
    ASSERT_TRUE(q.Execute(0x80));
    EXPECT_TRUE(q.HasInkModelKey());
}

TEST(PrinterQuery, ConfigurationThrowsWhenNothingListens) {
    TestPrinter p(kEscModel, ClosedPort());
    Configuration c(&p.stream, nullptr, &p.ui.GetLocale());
    EXPECT_THROW(c.QueryPrinterConfiguration(), PrinterQueryException);
    EXPECT_THROW(c.QueryInkModel(), PrinterQueryException);
    EXPECT_STREQ(L"Printer query failed", PrinterQueryException().GetMessage());
}

TEST(PrinterQuery, EscLabelQuerySetsGoOutAsWrittenPerModel) {
    const struct {
        const wchar_t* model;
        const char* set;
    } cases[] = {
        {kCwc4000Model,
         "~H(CLM,D~H(CLM,F~H(CLM,P~H(CLM,S~H(CMN,S~H(CMV,S~H(CMV,I~H(CMV,O~H(CMV,C~H(CMV,A~H(CLE,T"
         "~H(CLE,M~H(CLP,O~H(CLP,T~H(CMF,P~H(CMF,H~H(CWR,P"},
        {kCwc6000Model,
         "~H(CLM,D~H(CLM,P~H(CLM,S~H(CMV,S~H(CMV,I~H(CMV,O~H(CMV,C~H(CMV,A~H(CLE,T~H(CLE,M~H(CMF,P"
         "~H(CMF,H~H(CWR,P"},
        {kEscModel,
         "~H(CLM,D~H(CLM,P~H(CLM,S~H(CMV,S~H(CMV,I~H(CMV,O~H(CMV,C~H(CLE,T~H(CLE,M~H(CSL,N~H(CPC,B"
         "~H(CMF,P~H(CMF,H~H(CWR,P"},
    };
    for (const auto& c : cases) {
        MemorySpooler sink;
        TestPrinter p(c.model, L"USB001", &sink);
        PrinterQuery q(&p.page, &p.stream);
        EXPECT_FALSE(q.Execute(0xC0)) << "the sink answers nothing";
        EXPECT_EQ((std::vector<std::string>{c.set, "~H(IMM,I"}), sink.Requests())
            << OString(c.model).ToUtf8();
    }
}

TEST(PrinterQuery, RepliesAreReadAsTheyEndNotByFixedCuts) {
    const struct {
        const char* what;
        uint32_t mask;
        const char* query;
        std::string reply;
        const wchar_t* key;
        const char* value;
    } cases[] = {
        {"four ~HI fields keep no frame end", 0x01, "~HI", "\x02M,V1,8,4096KB\x03\r\n",
         L"Host-Memory", "4096KB"},
        {"~HM without frame", 0x04, "~HM", "8192,7800,7000", L"PhysicalMemory-Used", "800"},
        {"~HM with ETX only", 0x04, "~HM",
         "\x02"
         "8192,7800,7000\x03",
         L"PhysicalMemory-Used", "800"},
        {"baud bit 8 with code 4", 0x02, "~HS",
         "\x02"
         "260,0,0,1,0,0,0,0,0,0,0,0\x03\x02"
         "0,0,0,0,0,0,0,0,0,0,0\x03\x02"
         "0,0\x03",
         L"Baud", "115200"},
        {"baud bit 8 with code 5 stays unset", 0x02, "~HS",
         "\x02"
         "261,0,0,1,0,0,0,0,0,0,0,0\x03\x02"
         "0,0,0,0,0,0,0,0,0,0,0\x03\x02"
         "0,0\x03",
         L"Baud", "<unset>"},
        {"an unknown print mode stays unset", 0x02, "~HS",
         "\x02"
         "0,0,0,1,0,0,0,0,0,0,0,0\x03\x02"
         "0,0,0,0,0,7,0,0,0,0,0\x03\x02"
         "0,0\x03",
         L"Print-Mode", "<unset>"},
        {"even parity", 0x02, "~HS",
         "\x02"
         "96,0,0,1,0,0,0,0,0,0,0,0\x03\x02"
         "0,0,0,0,0,0,0,0,0,0,0\x03\x02"
         "0,0\x03",
         L"Parity", "Even"},
    };
    for (const auto& c : cases) {
        MemorySpooler sink;
        sink.SetReply(c.query, c.reply);
        TestPrinter p(kZplModel, L"USB001", &sink);
        PrinterQuery q(&p.page, &p.stream);
        ASSERT_TRUE(q.Execute(c.mask)) << c.what;
        EXPECT_EQ(c.value, Field(q, c.key)) << c.what;
    }

    // A fifth ~HI field without a frame end is kept whole, not shortened by three.
    MemorySpooler sink;
    sink.SetReply("~HI", "M,V1,8,4096KB,OPT");
    TestPrinter p(kZplModel, L"USB001", &sink);
    PrinterQuery q(&p.page, &p.stream);
    ASSERT_TRUE(q.Execute(0x01));
    EXPECT_EQ(std::vector<std::string>{"OPT"}, Texts(q.GetOptionsList()));
}

TEST(PrinterQuery, InkModelCountsOnlyLettersThatArePresent) {
    const struct {
        std::string reply;
        bool key;
        int ink;
    } cases[] = {
        {"\x02^S(IMM,I,GL\x03\r\n", true, 0}, {"\x02^S(IMM,I,XY\x03\r\n", true, 1},
        {"\x02^S(IMM,I,G", false, 0},         {"\x02^S(IMM,I", false, 0},
        {"\x02^S(IMM,I,G\x03\r\n", false, 0}, {"\x02^S(CLM,D,1\x03\r\n", false, 0},
    };
    TestPrinter p(kEscModel, L"USB001");
    for (const auto& c : cases) {
        PrinterQuery q(&p.page, &p.stream);
        GuardedBlock block(c.reply);
        q.ParseInkModel(block.Data(), block.Size());
        EXPECT_EQ(c.key, q.HasInkModelKey()) << c.reply;
        EXPECT_EQ(c.ink, q.GetInkModel()) << c.reply;
    }
}

namespace {
// Every parser over one reply held in a block that ends at an unreadable page.
void ParseEverywhere(TestPrinter& p, const std::string& reply) {
    GuardedBlock block(reply);
    PrinterQuery q(&p.page, &p.stream);
    q.ParseHostIdentification(block.Data(), block.Size());
    q.ParseHostStatus(block.Data(), block.Size());
    q.ParseHostMemory(block.Data(), block.Size());
    q.ParseDirectoryListing(block.Data(), block.Size());
    q.FilterFontFiles();
    q.ParseHostConfiguration(block.Data(), block.Size());
    q.ParseInkModel(block.Data(), block.Size());
    FileSystem_ZPL::ParseFreeBytes(block.Data(), block.Size());
}
}  // namespace

TEST(PrinterQuery, EveryParserStaysInsideEveryReplyCutAtEveryLength) {
    const struct {
        const char* set;
        const char* name;
    } templates[] = {
        {"normal", "HI"},    {"normal", "HS"},    {"normal", "HM"},    {"normal", "HW_all"},
        {"normal", "HW_E"},  {"normal", "HW_R"},  {"normal", "HW_Z"},  {"normal", "HH"},
        {"normal", "HG"},    {"normal", "HF"},    {"korrand", "HI"},   {"korrand", "HM"},
        {"esclabel", "CLM"}, {"esclabel", "IMM"}, {"names", "HW_all"}, {"names", "HW_E"},
    };
    for (const wchar_t* model : {kZplModel, kKorrandModel}) {
        TestPrinter p(model, L"USB001");
        for (const auto& t : templates) {
            const std::string reply = Template(t.set, t.name);
            ASSERT_FALSE(reply.empty()) << t.set << "/" << t.name;
            for (size_t length = 0; length <= reply.size(); ++length)
                ParseEverywhere(p, reply.substr(0, length));
        }
    }
}

TEST(PrinterQuery, EveryParserSurvivesGarbageAndAnOversizedReply) {
    TestPrinter p(kZplModel, L"USB001");
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        std::string garbage(random() % 600, '\0');
        for (char& c : garbage)
            c = static_cast<char>(random() % 8 == 0 ? ";,:.-\x02\x03 "[random() % 9] : random());
        ParseEverywhere(p, garbage);
    }
    std::string oversized;
    const std::string listing = Template("normal", "HW_all");
    while (oversized.size() <= (16u << 20))
        oversized += listing;
    ParseEverywhere(p, oversized);
}

// Without the status object to judge them, replies end at the close or the quiet line.
TEST(PrinterQuery, HostilePrintersLeaveTheQueryAnswering) {
    for (const char* set : {"cut", "garbage"}) {
        TestPrinter p(kZplModel, FakePort(set));
        PrinterQuery q(&p.page, &p.stream);
        EXPECT_TRUE(q.Execute(0x3F)) << set;
    }
}

TEST(PrinterQuery, AReplyBeyondTheReplyLimitIsMissing) {
    // Quiet time and limit long enough that only the size can end these replies.
    std::unique_ptr<TcpSpooler> sink(TcpSpooler::FromAddress(FakePort("oversized")));
    ASSERT_TRUE(sink);
    sink->SetReplyIdleMs(10000);
    TestPrinter p(kZplModel, L"USB001", sink.get());
    p.stream.SetQueryTimeout(120000);
    PrinterQuery q(&p.page, &p.stream);
    EXPECT_FALSE(q.Execute(0x29));
    EXPECT_TRUE(q.GetDirectoryList().IsEmpty());
    EXPECT_TRUE(q.GetConfigurationList().IsEmpty());
    EXPECT_EQ("ZT410-200dpi", Field(q, L"Model"));
}
