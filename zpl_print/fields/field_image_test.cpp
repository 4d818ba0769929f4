// The text forms of image rows, built from the compression rules: hexadecimal digits, row
// ends in zeros or ones, run counts and repeated rows; and the encoding a record's 0 becomes.
#include "field_image.h"

#include "SpoolerInterface.h"
#include "extstream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Bitmap : prtcachegfx {
    Bitmap(const std::vector<std::vector<uint8_t>>& rows) {
        std::vector<uint8_t> bits;
        for (const auto& row : rows)
            bits.insert(bits.end(), row.begin(), row.end());
        SetBits(bits, static_cast<int32_t>(rows.size()),
                rows.empty() ? 0 : static_cast<int32_t>(rows[0].size()));
    }
    void Send(prtdev&, int32_t, int32_t) override {}
};

std::vector<std::string> Compressed(const std::vector<std::vector<uint8_t>>& rows) {
    extstream stream;
    Bitmap bitmap(rows);
    field_image image(stream, 0, 0, kGraphicCompressedHex, bitmap);
    EXPECT_TRUE(image.IsValid());
    return image.CompressedHexRowTexts();
}

std::vector<uint8_t> Bytes(size_t count, uint8_t value) {
    return std::vector<uint8_t>(count, value);
}

TEST(FieldImage, HexRowsAreTwoUpperCaseDigitsPerByteHighNibbleFirst) {
    extstream stream;
    Bitmap bitmap({{0x00, 0x01, 0xAB, 0xF0, 0x9C}});
    field_image image(stream, 0, 0, kGraphicHex, bitmap);
    EXPECT_EQ(image.HexRowTexts(), std::vector<std::string>{"0001ABF09C"});
}

TEST(FieldImage, CompressedRowsFollowTheRunRules) {
    std::vector<uint8_t> run401(201, 0xAA);  // 402 "A" digits ...
    run401.back() = 0xA1;                    // ... less one: 401 of them, then "1"
    std::vector<uint8_t> blackEnd = {0x12, 0xFF, 0xFF};
    std::vector<uint8_t> oddZeros = {0x10, 0x00, 0x00};  // "10" then five zero digits
    std::vector<uint8_t> oddOnes = {0x1F, 0xFF};         // "1" then three F digits
    std::vector<uint8_t> fives(19, 0x55);                // 39 fives, then "A"
    fives.push_back(0x5A);
    struct Case {
        const char* what;
        std::vector<uint8_t> row;
        std::string text;
    } cases[] = {
        {"a row of zeros is one comma", Bytes(8, 0), ","},
        {"seven zeros before a one are counted", {0x00, 0x00, 0x00, 0x01}, "M01"},
        {"401 equal digits are z, G and the digit", run401, "zGA1"},
        {"ones to the row end are an exclamation mark", blackEnd, "12!"},
        {"an odd run of zeros at the end keeps one digit", oddZeros, "10,"},
        {"an odd run of ones at the end keeps one digit", oddOnes, "1F!"},
        {"runs of one and two digits are copied", {0x12, 0x21}, "1221"},
        {"a run of 20 is g",
         {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x23},
         "g123"},
        {"a run of 39 is g and Y", fives, "gY5A"},
        {"a run of 40 is h", Bytes(20, 0x77), "h7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compressed({c.row}), std::vector<std::string>{c.text}) << c.what;
}

TEST(FieldImage, RowsEqualToTheRowAboveBecomeColons) {
    const std::vector<uint8_t> row = {0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(Compressed({row, row, row}), (std::vector<std::string>{"M01", ":", ":"}));
    // Equal compressed texts count, not equal bytes: two all-zero rows of another row's kind.
    EXPECT_EQ(Compressed({{0x12, 0x00}, {0x00, 0x00}, {0x00, 0x00}, {0x12, 0x00}}),
              (std::vector<std::string>{"12,", ",", ":", "12,"}));
}

TEST(FieldImage, EncodingZeroFollowsTheModel) {
    EXPECT_EQ(ResolveGraphicEncoding(kGraphicByModel, true), kGraphicZ64);
    EXPECT_EQ(ResolveGraphicEncoding(kGraphicByModel, false), kGraphicCompressedHex);
    for (int16_t e = kGraphicHex; e <= kGraphicInlineBinary; ++e)
        EXPECT_EQ(ResolveGraphicEncoding(e, false), e);
}

TEST(FieldImage, ABitmapWithShortDataIsNotValid) {
    extstream stream;
    struct Short : prtcachegfx {
        Short() { SetBits(std::vector<uint8_t>(5, 0), 2, 3); }  // 6 bytes wanted
        void Send(prtdev&, int32_t, int32_t) override {}
    } bitmap;
    EXPECT_FALSE(bitmap.HasAllRows());
    EXPECT_FALSE(field_image(stream, 0, 0, kGraphicHex, bitmap).IsValid());
}

}  // namespace
