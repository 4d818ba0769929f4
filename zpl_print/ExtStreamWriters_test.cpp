// The escaping table of the field-data and serial writers, built from the writer rules, with
// the cases where data holding a prefix must not become a printer command.
#include "print_test_support.h"

#include "ZplSettings.h"

#include <gtest/gtest.h>

using printtest::DeviceFixture;
namespace W = ExtStreamWriters;

namespace {

struct Row {
    const char* data;
    const char* prompt;
    uint16_t flags;
    const char* expected;
};

std::string Write(DeviceFixture& f, const Row& row) {
    W::WriteFieldData(f.device.Stream(), f.device.Model(), row.data, row.prompt, row.flags);
    return f.Bytes();
}

TEST(FieldDataWriter, EscapingTable) {
    const Row rows[] = {
        // plain data, no escaping needed
        {"Hello", "", 0, "^FDHello"},
        {"", "", 0, "^FD"},
        {"Hello", "P:", 0, "^FDP:Hello"},
        // rule 4: data that needs escaping (backslash always, prefixes, control bytes)
        {"A\\B", "", 0, "^FH\\^FDA\\5CB"},
        {"1^2~3", "", 0, "^FH\\^FD1\\5E2\\7E3"},
        {"a\tb", "", 0, "^FH\\^FDa\\09b"},
        // rule 4 with a prompt: a barcode's invocation codes stay, only the data is escaped
        {"(01)1^2", ">;>8", 0, "^FH\\^FD>;>8(01)1\\5E2"},
        {"A\\B", ">:", 0, "^FH\\^FD>:A\\5CB"},
        {"\xE9t\xE9", "", 0, "^FD\xE9t\xE9"},
        // 0x20: ^F8, data unchanged
        {"Hello", "", W::kF8, "^F8^FDHello"},
        // 0x04: the data carries its own escapes
        {"A\\5CB", "", W::kPreEscaped, "^FH\\^FDA\\5CB"},
        // 0x10: every character through the hex writer
        {"A^B", "", W::kHexEscapeAll, "^FH\\^FDA\\5EB"},
        // 0x08 on a model without ~HexFormat: hex pairs behind the field-hex prefix
        {"41420D", "", W::kHexText, "^FH\\^FD\\41\\42\\0D"},
        // whatever the rule, a prompt stays in front of the data (its own "\\" escaped under ^FH)
        {"Hello", ">;", W::kF8, "^F8^FD>;Hello"},
        {"x^XZ", ">;", W::kF8, "^F8^FH\\^FD>;x\\5EXZ"},
        {"A\\5CB", ">:", W::kPreEscaped, "^FH\\^FD>:A\\5CB"},
        {"A\\5CB", "p\\", W::kPreEscaped, "^FH\\^FDp\\5CA\\5CB"},
        {"A^B", ">;", W::kHexEscapeAll, "^FH\\^FD>;A\\5EB"},
        {"4142", ">;", W::kHexText, "^FH\\^FD>;\\41\\42"},
        // 0x01: unchanged
        {"Hello", "", W::kUnchanged, "^FDHello"},
        {"A\\B", "", W::kUnchanged, "^FDA\\B"},
        // 0x40 without template parameters or print system: under ^FH, prompt and data
        {"Value", "Name?", W::kPrompted | W::kUnchanged, "^FH\\^FDName?Value"},
        // --- data that would end the field: written under ^FH with the prefixes escaped ---
        {"x^XZ~JA", "", W::kF8, "^F8^FH\\^FDx\\5EXZ\\7EJA"},
        {"x^FS", "", W::kUnchanged, "^FH\\^FDx\\5EFS"},
        {"a\\5E^XZ", "", W::kPreEscaped, "^FH\\^FDa\\5E\\5EXZ"},
        {"v^XZ", "p\\", W::kPrompted | W::kUnchanged, "^FH\\^FDp\\5Cv\\5EXZ"},
        // hex text that is not hexadecimal is written as escaped text
        {"4G^XZ", "", W::kHexText, "^FH\\^FD4G\\5EXZ"},
        {"414", "", W::kHexText, "^FH\\^FD414"},
    };
    for (const Row& row : rows) {
        DeviceFixture f;
        f.device.Stream().LoadSettings();
        EXPECT_EQ(Write(f, row), row.expected) << row.data << " flags " << row.flags;
    }
}

TEST(FieldDataWriter, HexTextIsKeptOnHexFormatModels) {
    DeviceFixture f("\"Model\":{},\"Features\":{},\"RFID\":{\"~HexFormat\":true}");
    f.device.Stream().LoadSettings();
    EXPECT_EQ(Write(f, {"4142", "", W::kHexText, ""}), "^FD4142");
}

TEST(FieldDataWriter, SevenBitDataEscapesHighBytes) {
    DeviceFixture f(printtest::kNative, true);
    PrinterRegistry registry = f.model.Registry();
    ASSERT_TRUE(registry.SetBool(ZplSettings::kRequire7BitData, true));
    f.device.Stream().LoadSettings();
    EXPECT_EQ(Write(f, {"\xE9", "", 0, ""}), "^FH\\^FD\\E9");
}

TEST(FieldDataWriter, OtherPrefixesAreEscapedWithTheirOwnCharacters) {
    DeviceFixture f(printtest::kNative, true);
    PrinterRegistry registry = f.model.Registry();
    ASSERT_TRUE(registry.SetByte(ZplSettings::kFormatPrefix, '$'));
    ASSERT_TRUE(registry.SetByte(ZplSettings::kFieldHexPrefix, '#'));
    f.device.Stream().LoadSettings();
    // The backslash still needs escaping; '$' is now the one prefix that ends a field.
    W::WriteFieldData(f.device.Stream(), f.device.Model(), "A\\B$", "", 0);
    W::WriteFieldData(f.device.Stream(), f.device.Model(), "x$y^", "", W::kF8);
    EXPECT_EQ(f.Bytes(), "$FH#$FDA#5CB#24$F8$FH#$FDx#24y^");
}

TEST(FieldDataWriter, PromptedTemplateValuesAreQuoted) {
    DeviceFixture f;
    f.device.Stream().LoadSettings();
    TemplateParameters parameters;
    parameters.Mode = 1;
    f.device.Stream().m_templateParameters = &parameters;
    W::WriteFieldData(f.device.Stream(), f.device.Model(), "Value", "Name",
                      W::kPrompted | W::kUnchanged);
    // A value with a prefix cannot be quoted safely: it goes under ^FH.
    W::WriteFieldData(f.device.Stream(), f.device.Model(), "^XZ", "Name",
                      W::kPrompted | W::kUnchanged);
    EXPECT_EQ(f.Bytes(), "Name\"Value\"^FH\\^FDName\\5EXZ");
}

TEST(SerialWriter, Table) {
    const Row rows[] = {
        {"001", "", 0, "^SN001,5,Y"},
        {"001", "", W::kUnchanged, "^SN001,5,Y"},
        {"0^1", "", W::kHexEscapeAll, "^FH\\^SN0\\5E1,5,Y"},
        {"001", "", W::kF8, "^F8^SN001,5,Y"},
        {"0\\5E1", "", W::kPreEscaped, "^FH\\^SN0\\5E1,5,Y"},
        {"0\\5E1", "p\\", W::kPreEscaped, "^FH\\^SNp\\5C0\\5E1,5,Y"},
        {"0\\1", "", 0, "^FH\\^SN0\\5C1,5,Y"},
        // unchanged data holding a prefix is escaped all the same
        {"0^XZ", "", W::kUnchanged, "^FH\\^SN0\\5EXZ,5,Y"},
        {"0~JA", "", W::kF8, "^F8^FH\\^SN0\\7EJA,5,Y"},
    };
    for (const Row& row : rows) {
        DeviceFixture f;
        f.device.Stream().LoadSettings();
        W::WriteSerialField(f.device.Stream(), row.data, row.prompt, 5, row.flags);
        EXPECT_EQ(f.Bytes(), row.expected) << row.data << " flags " << row.flags;
    }
}

// Text in a double-byte code page through every writer that can carry it: a pair whose trail
// byte is a prefix arrives as two escapes, never as "^" or "~".
TEST(FieldDataWriter, DoubleByteTrailPrefixesAreEscapedWholeByEveryWriter) {
    const Row rows[] = {
        {"\x81^XZ", "", 0, "^FH\\^FD\\81\\5EXZ"},
        {"\x81~JR", "", W::kUnchanged, "^FH\\^FD\\81\\7EJR"},
        {"\x81^XZ", "", W::kF8, "^F8^FH\\^FD\\81\\5EXZ"},
        {"\x81^XZ", "", W::kPreEscaped, "^FH\\^FD\\81\\5EXZ"},
        {"\x81^XZ", "", W::kHexEscapeAll, "^FH\\^FD\\81\\5EXZ"},
        {"\x81^XZ", "\x81~", W::kPrompted | W::kUnchanged, "^FH\\^FD\\81\\7E\\81\\5EXZ"},
        {"\x82\xA0", "", 0, "^FD\x82\xA0"},
    };
    for (const Row& row : rows) {
        DeviceFixture f;
        f.device.Stream().LoadSettings();
        f.device.Stream().SetCodePage(932);
        EXPECT_EQ(Write(f, row), row.expected) << row.data << " flags " << row.flags;
    }
    DeviceFixture f;
    f.device.Stream().LoadSettings();
    f.device.Stream().SetCodePage(936);
    W::WriteSerialField(f.device.Stream(), "\x81^XZ1", "", 1, 0);
    EXPECT_EQ(f.Bytes(), "^FH\\^SN\\81\\5EXZ1,1,Y");
}

// The printer takes origins from 0 to 32000; nothing wraps on the way there.
TEST(StreamWriters, OriginsAreBroughtIntoWhatThePrinterTakes) {
    struct Case {
        int32_t x, y, offset;
        const char* expected;
    } cases[] = {
        {2147483647, 2147483647, 0, "^FO32000,32000\r\n"},
        {-2147483647 - 1, -2147483647 - 1, 30, "^FO0,0\r\n"},
        {-2147483647 - 1, 5, -30, "^FO0,5\r\n"},
        {-15, 32001, 0, "^FO0,32000\r\n"},
        {31999, 0, -5, "^FO32000,0\r\n"},
    };
    for (const Case& c : cases) {
        DeviceFixture f;
        f.device.Stream().m_horizontalOffset = c.offset;
        W::WriteFieldOrigin(f.device.Stream(), c.x, c.y);
        EXPECT_EQ(f.Bytes(), c.expected) << c.x << "," << c.y;
    }
}

TEST(StreamWriters, OriginsAndSignedNumbers) {
    DeviceFixture f;
    f.device.Stream().m_horizontalOffset = 30;
    W::WriteFieldOrigin(f.device.Stream(), 100, 7);
    W::WriteFieldOrigin(f.device.Stream(), 10, 7);
    W::WriteZeroOrigin(f.device.Stream());
    W::WriteSignedNumber(f.device.Stream(), -42, 3, false);
    W::WriteSignedNumber(f.device.Stream(), 1234, 2, true);
    W::WriteSignedNumber(f.device.Stream(), 0, 0, false);
    EXPECT_EQ(f.Bytes(), "^FO70,7\r\n^FO0,7\r\n^FO0,0\r\n-042+340");
}

}  // namespace
