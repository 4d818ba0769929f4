// PBM images of the print host: both forms to the same bits, padding bits dropped, and the
// files that are not one whole image refused with a reason.
#include "PbmImage.h"

#include <gtest/gtest.h>

namespace {

TEST(PbmImage, BothFormsGiveTheSameBitsWithPaddingCleared) {
    // 10 dots wide, 2 rows: 1000000001 and 0100000010; the binary form's padding bits set.
    const std::string binary = std::string("P4\n# label\n10 2\n") + "\x80\x7F" + "\x40\xBF";
    const std::string plain = "P1\n# label\n10 2\n1000000001\n0 1 0 0 0 0 0 0 1 0\n";
    for (const std::string& file : {binary, plain}) {
        SBITMAP b;
        std::string error;
        ASSERT_TRUE(ParsePbm(file, b, error)) << error;
        EXPECT_EQ(b.Width, 10);
        EXPECT_EQ(b.Height, 2);
        EXPECT_EQ(b.Bits, (std::vector<uint8_t>{0x80, 0x40, 0x40, 0x80}));
    }
}

TEST(PbmImage, FilesThatAreNotOneWholeImageAreRefused) {
    struct Case {
        const char* what;
        std::string file;
        const char* error;
    } cases[] = {
        {"another format", "P5\n1 1\n\xFF", "not a PBM image (P4 or P1)"},
        {"no size", "P4\n", "bad PBM size (1 to 32767 dots each way)"},
        {"zero rows", "P4\n8 0\n", "bad PBM size (1 to 32767 dots each way)"},
        {"a side too large", "P4\n99999 1\n", "bad PBM size (1 to 32767 dots each way)"},
        {"binary rows end early", "P4\n16 2\n\x01\x02\x03", "PBM rows end early"},
        {"plain dots end early", "P1\n2 2\n1 0 1", "PBM dots end early or hold other than 0 and 1"},
        {"plain dots of another kind", "P1\n2 1\n1 2",
         "PBM dots end early or hold other than 0 and 1"},
    };
    for (const Case& c : cases) {
        SBITMAP b;
        std::string error;
        EXPECT_FALSE(ParsePbm(c.file, b, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

}  // namespace
