// Golden bytes of the ZPL command stream: framing, prefixes from the printer's settings,
// the STX/ETX mode, field ends and the escaping of field data.
#include "extstream.h"

#include "SpoolerInterface.h"
#include "ZplSettings.h"
#include "record_test_models.h"

#include <gtest/gtest.h>

using recordtest::TestModel;

namespace {

const char kNative[] = "\"Model\":{},\"Features\":{}";

// A stream on a memory sink; Bytes() ends the job and answers what reached the printer.
class StreamFixture {
public:
    explicit StreamFixture(PrinterModel* model = nullptr) {
        stream.Init(&sink);
        stream.SetModel(model);
        stream.StartJob(L"test");
    }
    std::string Bytes() {
        EXPECT_TRUE(stream.EndJob());
        return sink.AllBytes();
    }
    MemorySpooler sink;
    extstream stream;
};

TEST(ExtStream, FramesFormatsWithDefaultPrefixes) {
    TestModel<> model(kNative);
    StreamFixture f(&*model);
    f.stream.LoadSettings();
    EXPECT_TRUE(f.stream.BeginFormat());
    f.stream.WriteFormatCommand("FO10,20");
    f.stream.WriteControlCommand("HS");
    f.stream.EndField();
    EXPECT_TRUE(f.stream.EndFormat());
    EXPECT_EQ(f.Bytes(), "^XA\r\n^FO10,20~HS^FS\r\n^XZ\r\n");
}

TEST(ExtStream, FeedSequenceFollowsTheModel) {
    struct Case {
        const char* sections;
        const char* expected;
    } cases[] = {
        {kNative, "^XA\r\n^MMC^PH^XZ\r\n"},
        {"\"Model\":{\"~ArgoxPPLZ\":true},\"Features\":{}", "^XA\r\n~JSA^MMC^PH^XZ\r\n"},
        {"\"Model\":{},\"Features\":{\"~Mode.Kiosk\":true}", "^XA\r\n^MMK^PH^XZ\r\n"},
    };
    for (const Case& c : cases) {
        TestModel<> model(c.sections);
        StreamFixture f(&*model);
        f.stream.WriteFeedSequence();
        EXPECT_EQ(f.Bytes(), c.expected) << c.sections;
    }
}

TEST(ExtStream, DirectoryRequestAddsTheESCLabelSuffix) {
    TestModel<> zpl(kNative);
    StreamFixture a(&*zpl);
    a.stream.WriteDirectoryRequest("R:*.*");
    EXPECT_EQ(a.Bytes(), "^HWR:*.*");

    TestModel<> esc("\"Model\":{},\"Features\":{\"~Language.ESCLabel\":true}");
    StreamFixture b(&*esc);
    b.stream.WriteDirectoryRequest("R:*.*");
    EXPECT_EQ(b.Bytes(), "^HWR:*.*,c");
}

TEST(ExtStream, WithoutZplFramingUsesStxEtxAndShiftIn) {
    TestModel<> model(kNative);
    StreamFixture f(&*model);
    f.stream.SetZPLFraming(false);
    f.stream.BeginFormat();
    f.stream.WriteFormatCommand("FDA");
    f.stream.EndField();
    f.stream.EndFormat();
    f.stream.WriteFeedSequence();
    EXPECT_EQ(f.Bytes(), std::string("\x02^FDA\x0F\x03") + "\x02^MMC^PH\x03");
}

TEST(ExtStream, PrefixesComeFromThePrinterSettings) {
    TestModel<> model(kNative, true);
    PrinterRegistry registry = model.Registry();
    ASSERT_TRUE(registry.SetByte(ZplSettings::kFormatPrefix, 36));    // $
    ASSERT_TRUE(registry.SetByte(ZplSettings::kControlPrefix, 35));   // #
    ASSERT_TRUE(registry.SetByte(ZplSettings::kFieldHexPrefix, 37));  // %
    StreamFixture f(&*model);
    f.stream.LoadSettings();
    f.stream.BeginFormat();
    f.stream.WriteControlCommand("JSA");
    f.stream.WriteDirectoryRequest("R:*.*");
    f.stream.WriteEscaped("a$b");
    f.stream.EndField();
    f.stream.EndFormat();

    // Values deleted: a second load keeps what the first one read.
    ASSERT_TRUE(registry.DeleteValue(ZplSettings::kFormatPrefix));
    ASSERT_TRUE(registry.DeleteValue(ZplSettings::kControlPrefix));
    ASSERT_TRUE(registry.DeleteValue(ZplSettings::kFieldHexPrefix));
    f.stream.LoadSettings();
    f.stream.WriteFeedSequence();
    EXPECT_EQ(f.Bytes(), "$XA\r\n#JSA$HWR:*.*a%24b$FS\r\n$XZ\r\n$XA\r\n$MMC$PH$XZ\r\n");
}

TEST(ExtStream, AbsentOrZeroPrefixesGiveTheDefaults) {
    TestModel<> model(kNative, true);
    StreamFixture f(&*model);
    f.stream.LoadSettings();
    EXPECT_EQ(f.stream.GetFormatPrefix(), '^');
    EXPECT_EQ(f.stream.GetControlPrefix(), '~');
    EXPECT_EQ(f.stream.GetFieldHexPrefix(), '\\');

    PrinterRegistry registry = model.Registry();
    ASSERT_TRUE(registry.SetByte(ZplSettings::kFormatPrefix, 0));
    ASSERT_TRUE(registry.SetByte(ZplSettings::kControlPrefix, 0));
    ASSERT_TRUE(registry.SetByte(ZplSettings::kFieldHexPrefix, 0));
    f.stream.LoadSettings();
    f.stream.BeginFormat();
    EXPECT_EQ(f.Bytes(), "^XA\r\n");
    EXPECT_EQ(f.stream.GetControlPrefix(), '~');
    EXPECT_EQ(f.stream.GetFieldHexPrefix(), '\\');
}

TEST(ExtStream, LoadSettingsReadsFirmwareAndSevenBitAndResetsTheJob) {
    TestModel<> native(kNative, true);
    StreamFixture f(&*native);
    // Any address will do: the stream only hands the pointer on.
    f.stream.m_templateParameters = reinterpret_cast<const TemplateParameters*>(&f);
    f.stream.m_cutterMode = true;
    f.stream.m_uclDownloaded = true;
    f.stream.m_horizontalOffset = 40;
    f.stream.m_rfidTidLogName = L"log";
    f.stream.m_textList.Add(L"kept");
    f.stream.LoadSettings(1);
    EXPECT_EQ(f.stream.GetFirmwareVersion(), 10);
    EXPECT_FALSE(f.stream.Is7BitDataRequired());
    EXPECT_EQ(f.stream.GetPCTPrintSystem(), 1);
    EXPECT_EQ(f.stream.m_templateParameters, nullptr);
    EXPECT_FALSE(f.stream.m_cutterMode);
    EXPECT_FALSE(f.stream.m_uclDownloaded);
    EXPECT_TRUE(f.stream.m_rfidTidLogName.IsEmpty());
    EXPECT_EQ(f.stream.m_horizontalOffset, 40);
    EXPECT_EQ(f.stream.m_textList.GetCount(), 1);

    PrinterRegistry registry = native.Registry();
    ASSERT_TRUE(registry.SetInt(ZplSettings::kFirmwareVersion, 14));
    ASSERT_TRUE(registry.SetBool(ZplSettings::kRequire7BitData, true));
    f.stream.LoadSettings();
    EXPECT_EQ(f.stream.GetFirmwareVersion(), 14);
    EXPECT_TRUE(f.stream.Is7BitDataRequired());
    EXPECT_EQ(f.stream.GetPCTPrintSystem(), 0);

    TestModel<> cplz("\"Model\":{},\"Features\":{\"~Language.CPLZ\":true}");
    StreamFixture g(&*cplz);
    g.stream.LoadSettings();
    EXPECT_EQ(g.stream.GetFirmwareVersion(), 0);
}

TEST(ExtStream, EscapesFieldData) {
    struct Case {
        bool sevenBit;
        char hexPrefix;
        std::string data;
        bool needs;
        std::string escaped;
    } cases[] = {
        {false, '\\', "A\\B", true, "A\\5CB"},
        {false, '%', "A\\B", true, "A%5CB"},  // the backslash whatever the prefix
        {false, '%', "5%", true, "5%25"},
        {false, '\\', "^~", true, "\\5E\\7E"},
        {false, '\\', "\x01\x1E\x1F", true, "\\01\\1E\x1F"},
        {false, '\\', "caf\xE9", false, "caf\xE9"},
        {true, '\\', "caf\xE9", true, "caf\\E9"},
        {false, '\\', "plain text 123", false, "plain text 123"},
    };
    for (const Case& c : cases) {
        TestModel<> model(kNative, true);
        PrinterRegistry registry = model.Registry();
        registry.SetBool(ZplSettings::kRequire7BitData, c.sevenBit);
        registry.SetByte(ZplSettings::kFieldHexPrefix, static_cast<uint8_t>(c.hexPrefix));
        StreamFixture f(&*model);
        f.stream.LoadSettings();
        EXPECT_EQ(f.stream.NeedsHexEscape(c.data), c.needs) << c.data;
        f.stream.WriteEscaped(c.data);
        EXPECT_EQ(f.Bytes(), c.escaped) << c.data;
    }
}

TEST(ExtStream, HexDataEscapesEverythingOnlyInSevenBitMode) {
    TestModel<> model(kNative, true);
    StreamFixture f(&*model);
    f.stream.SetCodePage(1252);  // single-byte: no lead bytes
    f.stream.LoadSettings();
    f.stream.WriteHexData("A^\xE9\x05");
    model.Registry().SetBool(ZplSettings::kRequire7BitData, true);
    f.stream.LoadSettings();
    f.stream.WriteHexData("A^\xE9");
    EXPECT_EQ(f.Bytes(), "A\\5E\xE9\\05\\41\\5E\\E9");
}

// The printer reads a lead byte and the byte after it as one character: a pair whose second
// byte is a prefix goes as escapes whole, so that no byte of it can start a command.
TEST(ExtStream, DoubleByteCharactersAreKeptWholeAndEscapedWholeWhenATrailByteIsAPrefix) {
    struct Case {
        uint32_t codePage;
        std::string data;
        std::string hexData;
        std::string escaped;
    } cases[] = {
        {932, "\x81^XZ", "\\81\\5EXZ", "\\81\\5EXZ"},
        {932, "\x81~JR", "\\81\\7EJR", "\\81\\7EJR"},
        {932, "\x81\\", "\\81\\5C", "\\81\\5C"},
        {932, "\x82\xA0^", "\x82\xA0\\5E", "\x82\xA0\\5E"},  // a whole pair, then "^"
        {936, "\x81^ID", "\\81\\5EID", "\\81\\5EID"},
        {936, "\xB0\xA1", "\xB0\xA1", "\xB0\xA1"},
        {949, "\x81~", "\\81\\7E", "\\81\\7E"},
        {950, "\xA4^XZ", "\\A4\\5EXZ", "\\A4\\5EXZ"},
        {950, "\xA4\x40", "\xA4\x40", "\xA4\x40"},
        {1252, "\x81^", "\x81\\5E", "\x81\\5E"},  // single-byte: no lead bytes
    };
    for (const Case& c : cases) {
        TestModel<> model(kNative, true);
        StreamFixture hex(&*model), escaped(&*model);
        for (StreamFixture* f : {&hex, &escaped}) {
            f->stream.SetCodePage(c.codePage);
            f->stream.LoadSettings();
        }
        hex.stream.WriteHexData(c.data);
        escaped.stream.WriteEscaped(c.data);
        EXPECT_EQ(hex.Bytes(), c.hexData) << c.codePage << " " << c.data;
        EXPECT_EQ(escaped.Bytes(), c.escaped) << c.codePage << " " << c.data;
    }
}

TEST(ExtStream, StreamWithoutModelUsesDefaults) {
    StreamFixture f;
    f.stream.LoadSettings();
    f.stream.WriteFeedSequence();
    f.stream.WriteDirectoryRequest("E:*.GRF");
    EXPECT_EQ(f.Bytes(), "^XA\r\n^MMC^PH^XZ\r\n^HWE:*.GRF");
    EXPECT_EQ(f.stream.GetFirmwareVersion(), 10);
}

}  // namespace
