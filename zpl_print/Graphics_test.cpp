// Monochrome images through the device in every encoding: the download and recall goldens
// from the rules, and each encoding decoded by the test's own readers (hexadecimal,
// compressed hexadecimal with "!" and ":", :B64: and :Z64: with their CRC, ^GFB) back to the
// bits drawn.
#include "graphics_test_decoders.h"
#include "print_test_support.h"

#include "Base64.h"
#include "CRC.h"
#include "LZ77.h"
#include "PageRunner.h"

#include <gtest/gtest.h>

#include <cstdio>

using printtest::DeviceFixture;

namespace {

// The setup block of the fixture's default record (media, tear-off, reprint after errors).
const std::string kSetup =
    "^XA\r\n^SZ2^JMA\r\n^MCY^PMN\r\n^PW812\r\n^MMT\r\n^JZY\r\n^LH0,0^LRN\r\n^XZ\r\n";
const char kZ64Model[] = "\"Model\":{},\"Features\":{\"~Graphics.Encoding\":\"hex,zb64\"}";

PageObject Image(const SBITMAP& bitmap) {
    PageObject object;
    object.kind = PageObject::Image;
    object.where = "image";
    object.image = bitmap;
    return object;
}

SBITMAP Bitmap(int32_t x, int32_t y, int32_t width, const std::vector<std::vector<uint8_t>>& rows) {
    SBITMAP b;
    b.X = x;
    b.Y = y;
    b.Width = width;
    b.Height = static_cast<int32_t>(rows.size());
    for (const auto& row : rows)
        b.Bits.insert(b.Bits.end(), row.begin(), row.end());
    return b;
}

// A bitmap with every row kind: zeros, ones to the end, runs past 400 digits, repeats.
SBITMAP Varied() {
    const int32_t perRow = 230;
    std::vector<std::vector<uint8_t>> rows;
    uint32_t seed = 12345;
    for (int r = 0; r < 40; ++r) {
        std::vector<uint8_t> row(perRow, 0);
        switch (r % 5) {
        case 0:
            break;  // white
        case 1:
            for (int i = 100; i < perRow; ++i)
                row[i] = 0xFF;  // black to the end
            break;
        case 2:
            for (auto& b : row)
                b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
            break;
        case 3:
            rows.push_back(rows.back());  // a repeat of the row above
            continue;
        case 4:
            for (int i = 0; i < 220; ++i)
                row[i] = 0xAA;  // 440 equal digits
            row[225] = 0x0F;
            break;
        }
        rows.push_back(row);
    }
    return Bitmap(16, 24, perRow * 8, rows);
}

std::string RunPages(DeviceFixture& f, const std::vector<std::vector<PageObject>>& pages,
                     int32_t type = prtdev::PageNormal) {
    JobDescription job;
    for (const auto& objects : pages) {
        PageDescription page;
        page.Type = type;
        page.Objects = objects;
        job.Pages.push_back(page);
    }
    std::string error;
    EXPECT_TRUE(PageRunner::Run(f.device, job, error)) << error;
    return f.Bytes();
}

std::string Crc(const std::string& text) {
    char crc[8];
    std::snprintf(crc, sizeof(crc), "%04X", CRC16(text.data(), text.size(), 0));
    return crc;
}

TEST(Graphics, DownloadsAndRecallsFollowTheRulesOfEachEncoding) {
    const SBITMAP bitmap = Bitmap(10, 20, 16, {{0x00, 0x01}, {0x00, 0x01}});
    const std::string recall = "^FO10,20\r\n^XGR:KTGFX000.GRF,1,1^FS\r\n";
    const std::string trailer = "^PQ1,0,1,Y\r\n^XZ\r\n";
    struct Case {
        const char* what;
        int16_t encoding;
        const char* model;
        std::string page;
    } cases[] = {
        {"hexadecimal", 1, kZ64Model,
         "~DGR:KTGFX000.GRF,4,2,00010001\r\n^XA\r\n" + recall + trailer},
        {"compressed hexadecimal", 2, kZ64Model,
         "~DGR:KTGFX000.GRF,4,2,I01:\r\n^XA\r\n" + recall + trailer},
        {"Base64 with its CRC", 3, kZ64Model,
         "~DGR:KTGFX000.GRF,4,2,:B64:AAEAAQ==:" + Crc("AAEAAQ==") + "\r\n^XA\r\n" + recall +
             trailer},
        {"inline binary: no download, no field end", 5, kZ64Model,
         std::string("^XA\r\n^FO10,20\r\n^GFB,4,4,2,") + std::string("\0\1\0\1", 4) + "\r\n" +
             trailer},
        {"encoding 0 without zb64 is compressed hexadecimal", 0, printtest::kNative,
         "~DGR:KTGFX000.GRF,4,2,I01:\r\n^XA\r\n" + recall + trailer},
    };
    for (const Case& c : cases) {
        DeviceFixture f(c.model);
        f.device.Config().GraphicsEncoding = c.encoding;
        EXPECT_EQ(RunPages(f, {{Image(bitmap)}}), kSetup + c.page) << c.what;
    }
}

TEST(Graphics, EncodingZeroOnAZb64ModelIsCompressedBase64) {
    DeviceFixture f(kZ64Model);
    f.device.Config().GraphicsEncoding = 0;
    const std::string bytes = RunPages(f, {{Image(Bitmap(0, 0, 16, {{0x00, 0x01}}))}});
    EXPECT_NE(bytes.find("~DGR:KTGFX000.GRF,2,2,:Z64:"), std::string::npos) << bytes;
}

// Rows wider than the hexadecimal writer's buffer: each row's text crosses a buffer's end.
SBITMAP Wide() {
    std::vector<std::vector<uint8_t>> rows(3, std::vector<uint8_t>(9001));
    uint32_t seed = 777;
    for (auto& row : rows)
        for (auto& b : row)
            b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    return Bitmap(16, 24, 9001 * 8, rows);
}

TEST(Graphics, EveryEncodingDecodesToTheBitsDrawn) {
    for (const SBITMAP& source : {Varied(), Wide()}) {
        const char* forms[] = {"", "hex", "compressed", ":B64:", ":Z64:", "^GFB"};
        for (int16_t encoding = 1; encoding <= 5; ++encoding) {
            DeviceFixture f(kZ64Model);
            f.device.Config().GraphicsEncoding = encoding;
            const std::string bytes = RunPages(f, {{Image(source)}});
            graphicstest::Graphic graphic;
            std::string error;
            ASSERT_TRUE(graphicstest::FindGraphic(bytes, graphic, error))
                << encoding << ": " << error;
            std::vector<uint8_t> bits;
            ASSERT_TRUE(graphicstest::DecodeGraphic(graphic, bits, error))
                << encoding << ": " << error;
            const std::string form = graphic.Inline ? "^GFB"
                                     : graphic.Data.compare(0, 1, ":") == 0
                                         ? graphic.Data.substr(0, 5)
                                     : graphic.Data.size() == 2 * graphic.Total ? "hex"
                                                                                : "compressed";
            EXPECT_EQ(form, forms[encoding]);
            EXPECT_EQ(graphic.BytesPerRow, source.BytesPerRow()) << encoding;
            EXPECT_EQ(bits, source.Bits) << "encoding " << encoding;
            EXPECT_EQ(graphic.X, 16);
            EXPECT_EQ(graphic.Y, 24);
        }
    }
}

// The Base64 encodings carry exactly the framework's forms of the bits, however many pieces
// the module writes them in: :B64: the bits' Base64, :Z64: that of LZ77::Encode's stream
// without its header (several pieces of compressor output for the random rows).
TEST(Graphics, Base64EncodingsAreTheFrameworksFormsOfTheBits) {
    SBITMAP label;  // a label's size: 812 x 1218, text-like runs with random spots
    label.Width = 812;
    label.Height = 1218;
    label.Bits.assign(size_t(label.BytesPerRow()) * label.Height, 0);
    uint32_t seed = 4242;
    for (size_t i = 0; i < label.Bits.size(); ++i)
        if ((i / 102) % 7 < 3 && (seed = seed * 1103515245 + 12345) % 5 == 0)
            label.Bits[i] = static_cast<uint8_t>(seed >> 16);
    for (const SBITMAP& source : {Varied(), Wide(), label}) {
        ByteBuffer packed(source.Bits.begin(), source.Bits.end());
        ASSERT_TRUE(LZ77::Encode(packed));
        const std::string z64 =
            Base64::Encode(packed.data() + LZ77::kHeaderSize, packed.size() - LZ77::kHeaderSize);
        const std::string b64 = Base64::Encode(source.Bits.data(), source.Bits.size());
        for (int16_t encoding : {int16_t(3), int16_t(4)}) {
            DeviceFixture f(kZ64Model);
            f.device.Config().GraphicsEncoding = encoding;
            graphicstest::Graphic graphic;
            std::string error;
            ASSERT_TRUE(graphicstest::FindGraphic(RunPages(f, {{Image(source)}}), graphic, error))
                << error;
            const std::string& text = encoding == 4 ? z64 : b64;
            EXPECT_EQ(graphic.Data,
                      std::string(encoding == 4 ? ":Z64:" : ":B64:") + text + ":" + Crc(text))
                << "encoding " << encoding << ", " << source.Bits.size() << " bytes";
        }
    }
}

// A bitmap the module cannot print is never dropped in silence: the page fails, saying why,
// and nothing of it is written.
TEST(Graphics, ABitmapWithShortDataOrNoRowsFailsThePage) {
    SBITMAP shortData = Bitmap(0, 0, 16, {{0x01, 0x02}, {0x03, 0x04}});
    shortData.Bits.pop_back();
    SBITMAP noRows = Bitmap(0, 0, 16, {});
    const struct {
        SBITMAP bitmap;
        const char* why;
    } cases[] = {
        {shortData, "the bitmap's data (3 bytes) is shorter than its width and height take (4 "
                    "bytes)"},
        {noRows, "the bitmap has no dots (width 16, height 0)"},
    };
    for (const auto& c : cases) {
        DeviceFixture f;
        f.device.Config().GraphicsEncoding = 1;
        JobDescription job;
        PageDescription page;
        page.Objects = {Image(c.bitmap)};
        page.Objects.back().where = "pages[0].objects[0]";
        job.Pages.push_back(page);
        std::string error;
        EXPECT_FALSE(PageRunner::Run(f.device, job, error));
        EXPECT_EQ(error, std::string("pages[0].objects[0]: ") + c.why);
        const std::string bytes = f.Bytes();
        EXPECT_EQ(bytes.find("DG"), std::string::npos) << bytes;
        EXPECT_EQ(bytes.find("XG"), std::string::npos) << bytes;
    }
}

TEST(Graphics, ABitmapSentAtOnceOrFromThePendingListPrintsTheSame) {
    const SBITMAP bitmap = Bitmap(8, 8, 16, {{0xF0, 0x0F}});
    std::string outputs[2];
    for (int caching = 0; caching < 2; ++caching) {
        DeviceFixture f;
        f.device.Config().GraphicsEncoding = 1;
        JobDescription job;
        PageDescription page;
        page.GraphicCaching = caching;
        page.Objects = {Image(bitmap)};
        job.Pages.push_back(page);
        std::string error;
        ASSERT_TRUE(PageRunner::Run(f.device, job, error));
        EXPECT_EQ(f.device.Cache().GetPendingCount(), 0u);
        outputs[caching] = f.Bytes();
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_NE(outputs[0].find("~DGR:KTGFX000.GRF,2,2,F00F\r\n"), std::string::npos) << outputs[0];
}

}  // namespace
