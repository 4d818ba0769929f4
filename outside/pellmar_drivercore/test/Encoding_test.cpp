// Encodings against public check values: CRC-16/XMODEM, CRC-32, RFC 4648 Base64, and the
// compressor's output read back by zlib itself.
#include "Base64.h"
#include "CRC.h"
#include "LZ77.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace {
const char kCheck[] = "123456789";

ByteBuffer Bytes(const std::string& s) {
    return ByteBuffer(s.begin(), s.end());
}
std::string Text(const ByteBuffer& b) {
    return std::string(b.begin(), b.end());
}
}  // namespace

TEST(Crc, CheckValuesOfTheStandardCatalogue) {
    EXPECT_EQ(0x31C3, CRC16(kCheck, 9, 0));
    EXPECT_EQ(0xCBF43926u, CRC32(kCheck, 9, 0));
    EXPECT_EQ(0, CRC16("", 0, 0));
}

TEST(Crc, SeedChainsBlocks) {
    EXPECT_EQ(CRC32(kCheck, 9, 0), CRC32(kCheck + 4, 5, CRC32(kCheck, 4, 0)));
    EXPECT_EQ(CRC16(kCheck, 9, 0), CRC16(kCheck + 4, 5, CRC16(kCheck, 4, 0)));
}

TEST(Crc, CalculatorOverValuesEqualsTheCrcOfTheirBytesEndToEnd) {
    const int32_t number = -7;
    const bool flag = true;
    const long length = 25400;
    std::string bytes(reinterpret_cast<const char*>(&number), sizeof number);
    bytes.append(reinterpret_cast<const char*>(&flag), sizeof flag);
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    CRC32_Calculator crc;
    crc << number << flag << length;
    EXPECT_EQ(CRC32(bytes.data(), bytes.size(), 0), crc.GetCRC());
    CRC32_Calculator other;
    other << number << !flag << length;
    EXPECT_NE(crc.GetCRC(), other.GetCRC());
    EXPECT_EQ(0u, CRC32_Calculator().GetCRC());
}

TEST(Base64, Rfc4648Vectors) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        ByteBuffer b = Bytes(c.in);
        Base64::Encode(b);
        EXPECT_EQ(c.out, Text(b)) << c.in;
        ASSERT_TRUE(Base64::Decode(b));
        EXPECT_EQ(c.in, Text(b));
    }
}

TEST(Base64, HighBytesUseTheStandardAlphabetAndNoLineBreaks) {
    ByteBuffer b(300, 0xFB);
    b[1] = 0xFF;
    std::string text = Base64::Encode(b.data(), b.size());
    EXPECT_EQ(400u, text.size());
    EXPECT_EQ(std::string::npos, text.find_first_of("\r\n-_"));
    EXPECT_EQ("+//7", text.substr(0, 4));  // FB FF FB: 62 63 63 59
    ByteBuffer bad = Bytes("Zm9*");
    EXPECT_FALSE(Base64::Decode(bad));
    EXPECT_EQ("Zm9*", Text(bad));
}

TEST(Lz77, OutputAfterTheHeaderIsAZlibStreamOfTheInput) {
    std::string input;
    for (int i = 0; i < 5000; ++i)
        input += static_cast<char>(i % 7 == 0 ? 0xFF : 0x00);
    ByteBuffer b = Bytes(input);
    ASSERT_TRUE(LZ77::Encode(b));
    ASSERT_GT(b.size(), LZ77::kHeaderSize);
    EXPECT_LT(b.size(), input.size() / 4);
    // zlib header: CMF 0x78, and CMF*256+FLG divisible by 31.
    EXPECT_EQ(0x78, b[LZ77::kHeaderSize]);
    EXPECT_EQ(0, (b[LZ77::kHeaderSize] * 256 + b[LZ77::kHeaderSize + 1]) % 31);

    std::string out(input.size() + 16, '\0');
    z_stream z{};
    ASSERT_EQ(Z_OK, inflateInit(&z));
    z.next_in = b.data() + LZ77::kHeaderSize;
    z.avail_in = static_cast<uInt>(b.size() - LZ77::kHeaderSize);
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_STREAM_END, inflate(&z, Z_FINISH));
    EXPECT_EQ(0u, z.avail_in);  // nothing trails the stream
    out.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_EQ(input, out);

    ASSERT_TRUE(LZ77::Decode(b));
    EXPECT_EQ(input, Text(b));
}

TEST(Lz77, EmptyInputAndBadDataAreHandled) {
    ByteBuffer b;
    ASSERT_TRUE(LZ77::Encode(b));
    ASSERT_TRUE(LZ77::Decode(b));
    EXPECT_TRUE(b.empty());
    ByteBuffer junk = Bytes("PLZ1garbagegarbage");
    EXPECT_FALSE(LZ77::Decode(junk));
}
