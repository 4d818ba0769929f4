// Golden streams of the box, line and text fields, the clock commands and the font download,
// built from the command rules.
#include "FieldContext.h"
#include "FieldWriters.h"
#include "FontDownload.h"
#include "field_box.h"
#include "field_line.h"
#include "field_text.h"
#include "FieldAdapters.h"
#include "fields_test_support.h"

#include "Base64.h"
#include "CRC.h"
#include "JobDialect.h"
#include "LZ77.h"
#include "SpoolerInterface.h"
#include "ZplSettings.h"
#include "extstream.h"
#include "record_test_models.h"

#include <gtest/gtest.h>

#include <limits>

#include <cstdio>
#include <map>

using recordtest::TestModel;

namespace {

const char kNative[] = "\"Model\":{},\"Features\":{}";
const char kEscLabel[] = "\"Model\":{},\"Features\":{\"~Language.ESCLabel\":true}";

using fieldtest::TestNumbers;

// A stream on a memory sink; Bytes() ends the job and answers what reached the printer.
struct Stream {
    explicit Stream(PrinterModel* model = nullptr) {
        stream.Init(&sink);
        stream.SetModel(model);
        stream.StartJob(L"fields");
        stream.LoadSettings();
    }
    std::string Bytes() {
        EXPECT_TRUE(stream.EndJob());
        return sink.AllBytes();
    }
    MemorySpooler sink;
    extstream stream;
    TestNumbers numbers;
};

std::string BoxBytes(const BoxShape& shape, bool escLabel, int32_t colorMode = 0) {
    Stream s;
    FieldOptions options;
    options.ColorMode = colorMode;
    field_box(shape, escLabel).Phase(-1, s.stream, options);
    return s.Bytes();
}

BoxShape Box(BoxShape::Kind kind, int32_t w, int32_t h, bool filled, int32_t thickness,
             int32_t color = 0, int32_t radius = 0) {
    BoxShape b;
    b.Shape = kind;
    b.X = 10;
    b.Y = 20;
    b.Width = w;
    b.Height = h;
    b.Filled = filled;
    b.Thickness = thickness;
    b.Color = color;
    b.Radius = radius;
    return b;
}

TEST(FieldBox, WritesEachShapeByTheRules) {
    struct Case {
        const char* what;
        BoxShape shape;
        bool esc;
        int32_t colorMode;
        const char* expected;
    } cases[] = {
        {"filled 100x40", Box(BoxShape::Rectangle, 100, 40, true, 3), false, 0,
         "^FO10,20\r\n^GB100,40,40^FS\r\n"},
        {"filled ESC/Label keeps thickness", Box(BoxShape::Rectangle, 100, 40, true, 3), true, 0,
         "^FO10,20\r\n^GB100,40,3^F(C0,0,0,255,D,0,0,0,255,D^FS\r\n"},
        {"outline", Box(BoxShape::Rectangle, 100, 40, false, 3), false, 0,
         "^FO10,20\r\n^GB100,40,3^FS\r\n"},
        {"white outline", Box(BoxShape::Rectangle, 50, 60, false, 2, 0xFFFFFF), false, 0,
         "^FO10,20\r\n^GB50,60,2,W^FS\r\n"},
        {"rounded r10", Box(BoxShape::RoundedRectangle, 100, 40, false, 2, 0, 10), false, 0,
         "^FO10,20\r\n^GB100,40,2,B,4^FS\r\n"},
        {"rounded white filled", Box(BoxShape::RoundedRectangle, 100, 40, true, 2, 0xFFFFFF, 10),
         false, 0, "^FO10,20\r\n^GB100,40,40,W,4^FS\r\n"},
        {"rounded r0 keeps the comma", Box(BoxShape::RoundedRectangle, 100, 40, false, 2, 0, 0),
         false, 0, "^FO10,20\r\n^GB100,40,2,B,^FS\r\n"},
        {"rounded past half the side is full",
         Box(BoxShape::RoundedRectangle, 100, 40, false, 2, 0, 50), false, 0,
         "^FO10,20\r\n^GB100,40,2,B,8^FS\r\n"},
        {"rounded with a 2-dot side has no rounding",
         Box(BoxShape::RoundedRectangle, 100, 2, false, 1, 0, 1), false, 0,
         "^FO10,20\r\n^GB100,2,1,B^FS\r\n"},
        {"reverse", Box(BoxShape::Rectangle, 100, 40, true, 3, -1), false, 0,
         "^FO10,20\r\n^GB100,40,40^FR^FS\r\n"},
        {"sizes past what the printer takes",
         Box(BoxShape::Rectangle, 2147483647, -5, false, -2147483647 - 1), false, 0,
         "^FO10,20\r\n^GB32000,0,1^FS\r\n"},
        {"filled circle", Box(BoxShape::Circle, 50, 50, true, 3), false, 0,
         "^FO10,20\r\n^GC50,50^FS\r\n"},
        {"white circle", Box(BoxShape::Circle, 50, 50, false, 3, 0xFFFFFF), false, 0,
         "^FO10,20\r\n^GC50,3,W^FS\r\n"},
        {"filled ellipse", Box(BoxShape::Ellipse, 80, 40, true, 3), false, 0,
         "^FO10,20\r\n^GE80,40,80^FS\r\n"},
        {"ellipse outline", Box(BoxShape::Ellipse, 80, 40, false, 3), false, 0,
         "^FO10,20\r\n^GE80,40,3^FS\r\n"},
        // Red (low byte) in colour, and as grey: 255 x 30 / 100 rounds to 77.
        {"ESC/Label colour", Box(BoxShape::Rectangle, 10, 10, false, 1, 0x0000FF), true, 2,
         "^FO10,20\r\n^GB10,10,1^F(C255,0,0,255,D,0,0,0,0,D^FS\r\n"},
        {"ESC/Label grey", Box(BoxShape::Rectangle, 10, 10, false, 1, 0x0000FF), true, 0,
         "^FO10,20\r\n^GB10,10,1^F(C77,77,77,255,D,0,0,0,0,D^FS\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxBytes(c.shape, c.esc, c.colorMode), c.expected) << c.what;
}

TEST(FieldBox, WritesOnlyInTheOutputPhaseAndLessTheHorizontalOffset) {
    Stream s;
    s.stream.m_horizontalOffset = 15;
    field_box box(Box(BoxShape::Rectangle, 100, 40, false, 1), false);
    box.Phase(-2, s.stream, FieldOptions());
    box.Phase(0, s.stream, FieldOptions());
    box.Phase(-1, s.stream, FieldOptions());
    EXPECT_EQ(s.Bytes(), "^FO0,20\r\n^GB100,40,1^FS\r\n");
}

LineShape Line(int32_t x, int32_t y, int32_t x2, int32_t y2, int32_t t, bool diagonal,
               bool vertical = false, int32_t color = 0, int32_t length = 0) {
    LineShape l;
    l.X = x;
    l.Y = y;
    l.X2 = x2;
    l.Y2 = y2;
    l.Thickness = t;
    l.Diagonal = diagonal;
    l.Vertical = vertical;
    l.Color = color;
    l.Length = length;
    return l;
}

TEST(FieldLine, WritesStraightAndDiagonalLines) {
    struct Case {
        const char* what;
        LineShape line;
        bool esc;
        const char* expected;
    } cases[] = {
        {"diagonal, corner neither end", Line(50, 10, 10, 90, 2, true), false,
         "^FO10,10\r\n^GD40,80,2,B,R^FS\r\n"},
        {"diagonal from the corner", Line(10, 10, 50, 90, 2, true), false,
         "^FO10,10\r\n^GD40,80,2,B,L^FS\r\n"},
        {"diagonal to the corner", Line(50, 90, 10, 10, 2, true), false,
         "^FO10,10\r\n^GD40,80,2,B,L^FS\r\n"},
        {"white diagonal", Line(10, 90, 50, 10, 4, true, false, 0xFFFFFF), false,
         "^FO10,10\r\n^GD40,80,4,W,R^FS\r\n"},
        {"white horizontal", Line(5, 6, 205, 6, 3, false, false, 0xFFFFFF, 200), false,
         "^FO5,6\r\n^GB200,0,3,W^FS\r\n"},
        {"vertical", Line(5, 6, 5, 106, 2, false, true, 0, 100), false,
         "^FO5,6\r\n^GB0,100,2^FS\r\n"},
        {"reverse", Line(5, 6, 105, 6, 2, false, false, -1, 100), false,
         "^FO5,6\r\n^GB100,0,2^FR^FS\r\n"},
        {"extreme diagonal", Line(-2147483647 - 1, 0, 2147483647, 5, -3, true), false,
         "^FO0,0\r\n^GD32000,5,1,B,L^FS\r\n"},
        {"extreme length", Line(5, 6, 5, 6, 2147483647, false, false, 0, -2147483647 - 1), false,
         "^FO5,6\r\n^GB0,0,32000^FS\r\n"},
        {"ESC/Label", Line(5, 6, 105, 6, 2, false, false, 0, 100), true,
         "^FO5,6\r\n^GB100,0,2^F(C0,0,0,255,D,255,255,255,0,D^FS\r\n"},
    };
    for (const Case& c : cases) {
        Stream s;
        field_line(c.line, c.esc).Phase(-1, s.stream, FieldOptions());
        EXPECT_EQ(s.Bytes(), c.expected) << c.what;
    }
}

TEST(FieldWriters, RotationLettersRoundToTheNearestQuarterTurn) {
    struct Case {
        int32_t tenths;
        char letter;
    } cases[] = {
        {0, 'N'},    {449, 'N'},  {450, 'B'},  {900, 'B'},  {1800, 'I'}, {2700, 'R'},
        {3149, 'R'}, {3150, 'N'}, {3600, 'N'}, {-900, 'R'}, {-450, 'N'}, {4500, 'B'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldwrite::RotationLetter(c.tenths), c.letter) << c.tenths;
}

TextData PrinterFontText(const std::string& data, int32_t rotation = 0) {
    TextData t;
    t.X = 100;
    t.Y = 50;
    t.Rotation = rotation;
    t.Ascent = 20;
    t.Descent = 6;
    t.FontHeight = 30;
    t.TextWidth = 120;
    t.FontSelect = "0,30,20";
    t.SetText(data);
    return t;
}

std::string WriteText(Stream& s, const TextData& info, FieldJobState& job,
                      const FieldOptions& options) {
    field_text text(info, s.numbers, s.stream, options);
    text.Phase(-1, s.stream, job, options);
    return std::string();
}

TEST(FieldText, PrinterFontOriginsFollowTheRotation) {
    struct Case {
        int32_t rotation;
        const char* origin;
        const char* font;
    } cases[] = {
        {0, "^FT100,70", "^A0N,30,20"},
        {900, "^FT120,50", "^A0B,30,20"},
        {1800, "^FT100,30", "^A0I,30,20"},
        {2700, "^FT80,50", "^A0R,30,20"},
    };
    for (const Case& c : cases) {
        Stream s;
        FieldJobState job;
        FieldOptions options;
        WriteText(s, PrinterFontText("Hello", c.rotation), job, options);
        EXPECT_EQ(s.Bytes(), std::string(c.origin) + "\r\n^CI0\r\n" + c.font + "^FDHello^FS\r\n")
            << c.rotation;
    }
}

// The framework's metrics may be any number: origins are computed wide and then brought into
// the printer's coordinates, never wrapped to the other side of the label.
TEST(FieldText, OriginsOfHugeMetricsAreComputedWithoutWrapping) {
    const int32_t most = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t x, y, rotation, ascent;
        const char* origin;
    } cases[] = {
        {0, 32000, 0, most, "^FT0,32000\r\n"},
        {32000, 0, 900, most, "^FT32000,0\r\n"},
        {0, -32000, 1800, most, "^FT0,0\r\n"},
        {-32000, 0, 2700, most, "^FT0,0\r\n"},
    };
    for (const Case& c : cases) {
        Stream s;
        FieldJobState job;
        FieldOptions options;
        TextData t = PrinterFontText("W", c.rotation);
        t.X = c.x;
        t.Y = c.y;
        t.Ascent = c.ascent;
        t.Reverse = true;
        field_text text(t, s.numbers, s.stream, options);
        text.Phase(-1, s.stream, job, options);
        EXPECT_EQ(s.Bytes().rfind(c.origin, 0), 0u) << c.rotation << ": " << s.Bytes();
        // The reverse box lies on the same side as the text, however far.
        std::optional<field_box> box = text.ReverseBox();
        ASSERT_TRUE(box.has_value());
        const bool alongY = c.rotation == 0 || c.rotation == 1800;
        const int32_t along = alongY ? box->Shape().Y : box->Shape().X;
        EXPECT_EQ(along > 0, c.rotation <= 900)
            << c.rotation << ": box at " << box->Shape().X << "," << box->Shape().Y;
    }
}

TEST(FieldText, CodePageIsWrittenOnlyWhenItChanges) {
    Stream s;
    FieldJobState job;
    FieldOptions options;
    TextData a = PrinterFontText("A");
    a.CodePageSelect = "17";
    WriteText(s, a, job, options);
    WriteText(s, a, job, options);
    TextData b = PrinterFontText("B");
    WriteText(s, b, job, options);
    // ^CI17 alone carries UTF-16: "A" is 0041.
    EXPECT_EQ(s.Bytes(), "^FT100,70\r\n^CI17\r\n^A0N,30,20^FH\\^FD\\00\\41^FS\r\n"
                         "^FT100,70\r\n^A0N,30,20^FH\\^FD\\00\\41^FS\r\n"
                         "^FT100,70\r\n^CI0\r\n^A0N,30,20^FDB^FS\r\n");
}

TEST(FieldText, MagnificationAndVerticalAndByNameFonts) {
    Stream s;
    FieldJobState job;
    FieldOptions options;
    TextData t = PrinterFontText("V");
    t.FontSelect = "@E:SWISS.FNT,10,8";
    t.BestXMagnification = 2;
    t.BestYMagnification = 3;
    t.Vertical = true;
    WriteText(s, t, job, options);
    EXPECT_EQ(s.Bytes(), "^FT100,70\r\n^FPV^CI0\r\n^A@N,30,16,E:SWISS.FNT^FDV^FS\r\n");
}

TextData FontFileText(const std::string& path) {
    TextData t;
    t.X = 10;
    t.Y = 20;
    t.Ascent = 25;
    t.FontFile = true;
    t.Scalable = true;
    t.FilePath = path;
    t.PointSize = 12 * 256;
    t.SetText("Abc");
    return t;
}

TEST(FieldText, DownloadedFontsGetAnAliasOrTheirName) {
    // 12 points at 203 dpi: 12 x 203 / 72 = 33.8, so 34 dots.
    Stream s;
    FieldJobState job;
    FieldOptions options;
    WriteText(s, FontFileText("E:ARIAL.TTF"), job, options);
    WriteText(s, FontFileText("E:TIMES.TTF"), job, options);
    WriteText(s, FontFileText("E:ARIAL.TTF"), job, options);
    EXPECT_EQ(s.Bytes(), "^FT10,45\r\n^CI0\r\n^CWI,E:ARIAL.TTF\r\n^AIN,34,34^FDAbc^FS\r\n"
                         "^FT10,45\r\n^CWJ,E:TIMES.TTF\r\n^AJN,34,34^FDAbc^FS\r\n"
                         "^FT10,45\r\n^AIN,34,34^FDAbc^FS\r\n");

    Stream byName;
    FieldJobState job2;
    options.FontByName = true;
    WriteText(byName, FontFileText("E:ARIAL.TTF"), job2, options);
    EXPECT_EQ(byName.Bytes(), "^FT10,45\r\n^CI0\r\n^A@N,34,34,E:ARIAL.TTF^FDAbc^FS\r\n");
}

TEST(FieldText, FontNamesThatWouldEndTheCommandFallBackToFontZero) {
    Stream s;
    FieldJobState job;
    FieldOptions options;
    WriteText(s, FontFileText("E:A^IDE:*.TTF"), job, options);
    TextData t = PrinterFontText("x");
    t.FontSelect = "@E:X~JR.FNT,10,8";
    WriteText(s, t, job, options);
    EXPECT_EQ(s.Bytes(), "^FT10,45\r\n^CI0\r\n^A0N,34,34^FDAbc^FS\r\n"
                         "^FT100,70\r\n^A0N,10,8^FDx^FS\r\n");
}

TEST(FieldText, HashFontsUseTheOptionalFontPath) {
    Stream s;
    FieldJobState job;
    FieldOptions options;
    options.OptionalFontPath = [](const std::string& name) { return "E:" + name + ".TTF"; };
    TextData t = PrinterFontText("x");
    t.FontSelect = "#GOTHIC,40,30";
    WriteText(s, t, job, options);
    EXPECT_EQ(s.Bytes(), "^FT100,70\r\n^CI0\r\n^CWI,E:GOTHIC.TTF\r\n^AIN,40,30^FDx^FS\r\n");
}

TEST(FieldText, ThirtyFifthFontReusesTheFirstLetter) {
    Stream s;
    FieldJobState job;
    std::string letters;
    for (int i = 0; i < 36; ++i)
        letters += job.AssignFontLetter(s.stream, "F" + std::to_string(i));
    EXPECT_EQ(letters, std::string(FieldJobState::kFontLetters) + "IJ");
    EXPECT_EQ(job.AssignFontLetter(s.stream, "F34"), 'I');
    std::string bytes = s.Bytes();
    EXPECT_NE(bytes.find("^CWI,F34\r\n^CWJ,F35\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("^CWI,F34", bytes.find("^CWI,F34") + 1), std::string::npos);
}

TEST(FieldText, ReverseTextGetsABlackBoxAndFR) {
    Stream s;
    FieldJobState job;
    FieldOptions options;
    TextData t = PrinterFontText("R");
    t.Reverse = true;
    field_text text(t, s.numbers, s.stream, options);
    std::optional<field_box> box = text.ReverseBox();
    ASSERT_TRUE(box.has_value());
    box->Phase(-1, s.stream, options);
    text.Phase(-1, s.stream, job, options);
    // ^FT at (100, 70); box at (100, 70 - 20 - 5), text width 120, character height 30 + 2.
    EXPECT_EQ(s.Bytes(),
              "^FO100,45\r\n^GB120,32,32^FS\r\n^FT100,70\r\n^CI0\r\n^A0N,30,20^FR^FDR^FS\r\n");

    TextData b = PrinterFontText("R", 900);
    b.Reverse = true;
    std::optional<field_box> side = field_text(b, s.numbers, s.stream, options).ReverseBox();
    ASSERT_TRUE(side.has_value());
    // ^FT at (120, 50): box at (120 - 20 - 5, 50 - 120), 32 wide, 120 high.
    EXPECT_EQ(side->Shape().X, 95);
    EXPECT_EQ(side->Shape().Y, -70);
    EXPECT_EQ(side->Shape().Width, 32);
    EXPECT_EQ(side->Shape().Height, 120);
    FieldOptions esc;
    esc.EscLabel = true;
    EXPECT_FALSE(field_text(t, s.numbers, s.stream, esc).ReverseBox().has_value());
}

TEST(FieldText, EscLabelTextGetsTheFieldColour) {
    Stream s;
    FieldJobState job;
    FieldOptions options;
    options.EscLabel = true;
    options.ColorMode = 2;
    TextData t = PrinterFontText("C");
    t.Color = 0x0000FF;       // red
    t.Background = 0x00FF00;  // green: byte swap keeps it green
    t.Reverse = true;
    WriteText(s, t, job, options);
    EXPECT_EQ(s.Bytes(),
              "^FT100,70\r\n^CI0\r\n^A0N,30,20^F(C255,0,0,255,D,0,255,0,255,D^FDC^FS\r\n");
}

// Font sizes the printer cannot take are brought into 1..32000, magnified or not.
TEST(FieldText, FontSizesAreBroughtIntoWhatThePrinterTakes) {
    struct Case {
        const char* select;
        int32_t magnification;
        const char* font;
    } cases[] = {
        {"0,2147483647,-5", 1, "^A0N,32000,1"},
        {"0,-2147483648,0", 1, "^A0N,1,1"},
        {"0,300000000,20", 10, "^A0N,32000,200"},
    };
    for (const Case& c : cases) {
        Stream s;
        FieldJobState job;
        FieldOptions options;
        TextData t = PrinterFontText("A");
        t.FontSelect = c.select;
        t.BestXMagnification = t.BestYMagnification = c.magnification;
        WriteText(s, t, job, options);
        const std::string bytes = s.Bytes();
        EXPECT_NE(bytes.find(std::string(c.font) + "^FDA^FS"), std::string::npos) << bytes;
    }
}

// Shift-JIS text whose second bytes are "^" and "~" (U+FF0F and U+00D7), natively on an
// ESC/Label printer and under ^CI15: each character goes as two escapes.
TEST(FieldText, DoubleByteTextWithPrefixTrailBytesStaysText) {
    const std::string text = "\x81^XZ\x81~JR";
    struct Case {
        const char* what;
        const char* select;
        bool escLabel;
    } cases[] = {
        {"ZPL, Shift-JIS", "15", false},
        {"ESC/Label native", "-2", true},
    };
    for (const Case& c : cases) {
        TestModel<> model(c.escLabel ? kEscLabel : kNative, true);
        Stream s(&*model);
        FieldJobState job;
        FieldOptions options;
        options.EscLabel = c.escLabel;
        TextData t = PrinterFontText(text);
        t.CodePageSelect = c.select;
        t.WindowsCodePage = 932;
        WriteText(s, t, job, options);
        const std::string bytes = s.Bytes();
        EXPECT_NE(bytes.find("^FH\\^FD\\81\\5EXZ\\81\\7EJR^FS"), std::string::npos)
            << c.what << ": " << bytes;
        EXPECT_EQ(bytes.find("\x81^"), std::string::npos) << c.what;
        EXPECT_EQ(bytes.find("\x81~"), std::string::npos) << c.what;
    }
}

bool AllSevenBit(const std::string& bytes) {
    for (char ch : bytes)
        if (static_cast<uint8_t>(ch) >= 0x80)
            return false;
    return true;
}

// "café" in UTF-8.
const char kCafe[] = "caf\xC3\xA9";

TEST(FieldText, UnicodeTextInEveryEncodingPath) {
    struct Case {
        const char* what;
        const char* select;
        bool ci28;
        bool sevenBit;
        const char* expected;
    } cases[] = {
        {"UTF-8 with ^CI28", "17;8", true, false, "^CI28\r\n^A0N,30,20^FDcaf\xC3\xA9^FS\r\n"},
        {"UTF-8 with ^CI28, 7-bit", "17;8", true, true,
         "^CI28\r\n^A0N,30,20^FH\\^FDcaf\\C3\\A9^FS\r\n"},
        {"UTF-16 with ^CI28", "17;16", true, false,
         "^CI28\r\n^A0N,30,20^FH\\^FDcaf\xC3\xA9^FS\r\n"},
        {"UTF-8 by ^F8", "17;8", false, false, "^CI17\r\n^A0N,30,20^F8^FDcaf\xC3\xA9^FS\r\n"},
        {"UTF-8 by ^F8, 7-bit", "17;8", false, true,
         "^CI17\r\n^A0N,30,20^FH\\^FD\\00\\63\\00\\61\\00\\66\\00\\E9^FS\r\n"},
        {"UTF-16 escapes", "17;16", false, false,
         "^CI17\r\n^A0N,30,20^FH\\^FD\\00\\63\\00\\61\\00\\66\\00\\E9^FS\r\n"},
        {"unknown encoding", "17;5", true, false,
         "^CI17\r\n^A0N,30,20^FH\\^FD\\00\\63\\00\\61\\00\\66\\00\\E9^FS\r\n"},
        {"other code page", "13", true, false, "^CI13\r\n^A0N,30,20^FDcaf\xC3\xA9^FS\r\n"},
        {"other code page, 7-bit", "13", true, true,
         "^CI13\r\n^A0N,30,20^FH\\^FDcaf\\C3\\A9^FS\r\n"},
    };
    for (const Case& c : cases) {
        TestModel<> model(kNative, true);
        model.Registry().SetBool(ZplSettings::kRequire7BitData, c.sevenBit);
        Stream s(&*model);
        FieldJobState job;
        FieldOptions options;
        options.TakesCI28 = c.ci28;
        TextData t = PrinterFontText(kCafe);
        t.CodePageSelect = c.select;
        WriteText(s, t, job, options);
        std::string bytes = s.Bytes();
        EXPECT_EQ(bytes, std::string("^FT100,70\r\n") + c.expected) << c.what;
        if (c.sevenBit) {
            EXPECT_TRUE(AllSevenBit(bytes)) << c.what;
        }
    }
}

TEST(FieldText, SevenBitOnACI28ModelLeavesNoHighByte) {
    // Native firmware 14 takes ^CI28; the text holds two- and three-byte characters and a prefix.
    TestModel<> model(kNative, true);
    PrinterRegistry registry = model.Registry();
    registry.SetInt(ZplSettings::kFirmwareVersion, 14);
    registry.SetBool(ZplSettings::kRequire7BitData, true);
    Stream s(&*model);
    FieldOptions options = ReadFieldOptions(*model, s.stream, ReadJobDialect(*model));
    ASSERT_TRUE(options.TakesCI28);
    FieldJobState job;
    TextData t = PrinterFontText("\xE2\x82\xAC 5^ caf\xC3\xA9");
    t.CodePageSelect = "17;8";
    WriteText(s, t, job, options);
    std::string bytes = s.Bytes();
    EXPECT_TRUE(AllSevenBit(bytes));
    EXPECT_EQ(bytes,
              "^FT100,70\r\n^CI28\r\n^A0N,30,20^FH\\^FD\\E2\\82\\AC 5\\5E caf\\C3\\A9^FS\r\n");
}

TEST(FieldText, Utf8DataNeverEndsTheField) {
    // Without the escape, "^XZ" in the text would end the format on the printer.
    TestModel<> model(kNative, true);
    Stream s(&*model);
    FieldJobState job;
    FieldOptions options;
    TextData t = PrinterFontText("a^XZ~JR caf\xC3\xA9");
    t.CodePageSelect = "17;8";
    WriteText(s, t, job, options);
    EXPECT_EQ(s.Bytes(),
              "^FT100,70\r\n^CI17\r\n^A0N,30,20^F8^FH\\^FDa\\5EXZ\\7EJR caf\xC3\xA9^FS\r\n");
}

TEST(FieldText, EscLabelUtf8OnASevenBitLineIsEscaped) {
    TestModel<> model(kEscLabel, true);
    model.Registry().SetBool(ZplSettings::kRequire7BitData, true);
    Stream s(&*model);
    FieldJobState job;
    FieldOptions options;
    options.EscLabel = true;
    TextData t = PrinterFontText(kCafe);
    t.CodePageSelect = "17;8";
    WriteText(s, t, job, options);
    std::string bytes = s.Bytes();
    EXPECT_TRUE(AllSevenBit(bytes));
    EXPECT_NE(bytes.find("^F8^FH\\^FDcaf\\C3\\A9^FS"), std::string::npos) << bytes;
}

TEST(FieldText, ReadsTheModelsUnicodeAndFontAnswers) {
    TestModel<> old(kNative, true);
    Stream a(&*old);
    EXPECT_FALSE(ReadFieldOptions(*old, a.stream, ReadJobDialect(*old))
                     .TakesCI28);  // native default firmware 10
    TestModel<> emulation(
        "\"Model\":{},\"Features\":{\"~Language.CPLZ\":true,\"~Command.CI28\":true,"
        "\"~Command.A@\":true,\"~RealTimeClock.UpdateInterval\":true}");
    Stream b(&*emulation);
    FieldOptions options = ReadFieldOptions(*emulation, b.stream, ReadJobDialect(*emulation));
    EXPECT_TRUE(options.TakesCI28);
    EXPECT_TRUE(options.FontByName);
    EXPECT_TRUE(options.ClockUpdateInterval);
    EXPECT_EQ(options.TimeMode, 1u);
    TestModel<> esc(kEscLabel);
    Stream c(&*esc);
    EXPECT_EQ(ReadFieldOptions(*esc, c.stream, ReadJobDialect(*esc)).TimeMode, 0u);
    EXPECT_TRUE(ReadFieldOptions(*esc, c.stream, ReadJobDialect(*esc)).EscLabel);
}

TEST(FieldText, EscLabelNativeFontAndAlwaysUtf8) {
    Stream s;
    FieldJobState job;
    FieldOptions options;
    options.EscLabel = true;
    TextData native = PrinterFontText("AB");
    native.CodePageSelect = "-2";
    WriteText(s, native, job, options);
    TextData utf = PrinterFontText(kCafe);
    utf.CodePageSelect = "17;16";
    WriteText(s, utf, job, options);
    EXPECT_EQ(
        s.Bytes(),
        "^FT100,70\r\n\x1B"
        "KIJ0\r\n^A0N,30,20^F(C0,0,0,255,D,255,255,255,0,D^FH\\^FDAB^FS\r\n"
        "^FT100,70\r\n^CI17\r\n^A0N,30,20^F(C0,0,0,255,D,255,255,255,0,D^F8^FDcaf\xC3\xA9^FS\r\n");
}

TextData ClockText(const ClockData& clock, const std::string& plain = "15/12/2026") {
    TextData t = PrinterFontText("");
    t.SubStrings.assign(1, TextSubString{plain, true, clock});
    return t;
}

TEST(FieldClock, FormatWithoutOffsetUsesThePercentCharacter) {
    Stream s;
    FieldJobState job;
    FieldOptions options;
    ClockData clock;
    clock.Format = "%d/%m/%Y %H:%M";
    clock.Language = "ENU";
    WriteText(s, ClockText(clock), job, options);
    WriteText(s, ClockText(clock), job, options);
    EXPECT_TRUE(job.ClockInUse);
    EXPECT_EQ(s.Bytes(), "^SLT,1^FT100,70\r\n^CI0\r\n^A0N,30,20^FC%,$,#^FD%d/%m/%Y %H:%M^FS\r\n"
                         "^FT100,70\r\n^A0N,30,20^FC%,$,#^FD%d/%m/%Y %H:%M^FS\r\n");
}

TEST(FieldClock, OffsetsGetDollarThenHashThenNone) {
    Stream s;
    FieldJobState job;
    FieldOptions options;
    options.TimeMode = 0;
    ClockData day;
    day.Format = "%d/%m/%Y %H:%M";
    day.Days = 1;
    ClockData month = day;
    month.Days = 0;
    month.Months = 2;
    ClockData year = day;
    year.Days = 0;
    year.Years = 3;
    WriteText(s, ClockText(day), job, options);
    WriteText(s, ClockText(day), job, options);
    WriteText(s, ClockText(month), job, options);
    WriteText(s, ClockText(year), job, options);
    EXPECT_FALSE(job.ClockInUse);  // mode 0
    EXPECT_EQ(s.Bytes(),
              "^SLS^SO2,0,1,0,0,0,0^FT100,70\r\n^CI0\r\n^A0N,30,20^FC%,$,#^FD$d/$m/$Y $H:$M^FS\r\n"
              "^FT100,70\r\n^A0N,30,20^FC%,$,#^FD$d/$m/$Y $H:$M^FS\r\n"
              "^SO3,2,0,0,0,0,0^FT100,70\r\n^A0N,30,20^FC%,$,#^FD#d/#m/#Y #H:#M^FS\r\n"
              "^FT100,70\r\n^A0N,30,20^FD15/12/2026^FS\r\n");
}

TEST(FieldClock, RecalledFormatsTranslateWithoutOutput) {
    Stream s;
    FieldJobState job;
    FieldOptions options;
    ClockData clock;
    clock.Format = "%H:%M";
    field_text text(ClockText(clock), s.numbers, s.stream, options);
    text.Phase(-41, s.stream, job, options);
    EXPECT_EQ(text.PrintData(), "%H:%M");
    EXPECT_EQ(s.Bytes(), "");
}

TEST(FieldClock, ModeCommandsLanguagesAndFormats) {
    EXPECT_EQ(ClockModeCommand(2, 5, "%S", true), "SL5");
    EXPECT_EQ(ClockModeCommand(1, 1, "%H:%M:%S", true), "SL1");
    EXPECT_EQ(ClockModeCommand(1, 1, "%H:%M:%S", false), "SLT");
    EXPECT_EQ(ClockModeCommand(0, 1, "%H", true), "SLS");
    EXPECT_EQ(ClockLanguageParameter("DeU"), ",4");
    EXPECT_EQ(ClockLanguageParameter("nld"), ",11");
    EXPECT_EQ(ClockLanguageParameter("jpn"), "");
    EXPECT_EQ(TranslateClockFormat("%#d.%m %q%y %", '$'), "$d.$m $y ");
    EXPECT_EQ(TranslateClockFormat("at %I:%M %p, day %j", '%'), "at %I:%M %p, day %j");
}

TEST(FieldClock, TemplateImagePagesSkipMarkedClockText) {
    Stream s;
    FieldJobState job;
    FieldOptions options;
    options.PageType = 8;
    ClockData clock;
    clock.Format = "%H";
    TextData t = ClockText(clock);
    t.Options = TextData::OptionClockLeftOutOfTemplate;
    field_text text(t, s.numbers, s.stream, options);
    text.Phase(-1, s.stream, job, options);
    EXPECT_TRUE(text.Skipped());
    EXPECT_EQ(s.Bytes(), "");
}

// --- font download ------------------------------------------------------------------------

FontDownloadData TrueType(const std::string& name, uint32_t size) {
    FontDownloadData r;
    r.Type = FontDownloadData::TrueTypeHeader;
    r.Name = name;
    r.TrueTypeSize = size;
    return r;
}

FontDownloadData OfKind(int32_t kind, const std::string& name = std::string()) {
    FontDownloadData r;
    r.Type = kind;
    r.Name = name;
    return r;
}

TEST(FontDownload, TrueTypeOnZplAsHexAndOnEscLabelRaw) {
    const uint8_t font[] = {0x00, 0x01, 0xAB, 0xFF};
    Stream zpl;
    FontDownload download(FontDownloadOptions{});
    ASSERT_TRUE(download.DownloadFont(zpl.stream, TrueType("E:ARIAL.TTF", 40000)));
    download.DownloadFontData(font, 2);
    download.DownloadFontData(font, 0);
    download.DownloadFontData(font + 2, 2);
    ASSERT_TRUE(download.DownloadFont(zpl.stream, OfKind(FontDownloadData::WriteData)));
    ASSERT_TRUE(download.DownloadFont(zpl.stream, OfKind(FontDownloadData::EndOfDownload)));
    EXPECT_EQ(zpl.Bytes(), "^XA^IDE:ARIAL.TTF^XZ\r\n~DUE:ARIAL.TTF,40000,0001ABFF\r\n");

    Stream esc;
    FontDownloadOptions escOptions;
    escOptions.EscLabel = true;
    FontDownload escDownload(escOptions);
    ASSERT_TRUE(escDownload.DownloadFont(esc.stream, TrueType("E:ARIAL.TTF", 40000)));
    escDownload.DownloadFontData(font, 4);
    escDownload.WriteFontData(esc.stream);
    EXPECT_EQ(esc.Bytes(), std::string("^XA^IDE:ARIAL.TTF^XZ\r\n~DYE:ARIAL.TTF,B,T,40000,,") +
                               std::string(reinterpret_cast<const char*>(font), 4) + "\r\n");
}

TEST(FontDownload, BitmapFontHeaderCharactersDeleteAndKorrandEnd) {
    Stream s;
    FontDownloadOptions options;
    options.Korrand = true;
    FontDownload download(options);
    FontDownloadData header = OfKind(FontDownloadData::BitmapHeader, "R:KT.FNT");
    header.Height = 24;
    header.Width = 3;
    header.Baseline = 20;
    header.SpaceWidth = 5;
    header.CharacterCount = 1;
    ASSERT_TRUE(download.DownloadFont(s.stream, header));
    FontCharacterData a;
    a.Code = 0x41;
    a.Height = 24;
    a.Width = 3;
    a.Bitmap = {0xF0, 0x0F, 0x5A};
    ASSERT_TRUE(download.DownloadFontCharacter(s.stream, a));
    ASSERT_TRUE(download.DownloadFont(s.stream, OfKind(FontDownloadData::EndOfDownload)));
    ASSERT_TRUE(download.DownloadFont(s.stream, OfKind(FontDownloadData::Delete, "R:OLD.FNT")));
    EXPECT_FALSE(download.DownloadFont(s.stream, OfKind(9)));
    EXPECT_EQ(s.Bytes(), "^XA^IDR:KT.FNT^XZ\r\n~DBR:KT.FNT,N,24,3,20,5,1,kt,"
                         "#0041.24.3.0.0.3.F00F5A\r\n"
                         "^XA^XZ"
                         "^XA^IDR:OLD.FNT^XZ\r\n");
}

TEST(FontDownload, Z64CarriesTheZlibStreamAndTheCrcOfItsText) {
    for (size_t size : {size_t(0), size_t(300)}) {
        Stream s;
        FontDownloadOptions options;
        options.Z64 = true;
        FontDownload download(options);
        ByteBuffer original(size);
        for (size_t i = 0; i < size; ++i)
            original[i] = static_cast<uint8_t>(i * 7);
        download.DownloadFontData(original.data(), static_cast<uint32_t>(size));
        download.WriteFontData(s.stream);
        std::string bytes = s.Bytes();
        ASSERT_EQ(bytes.substr(0, 5), ":Z64:");
        ASSERT_GE(bytes.size(), 5u + 1 + 4 + 2);
        ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        ASSERT_EQ(bytes[bytes.size() - 7], ':');
        std::string text = bytes.substr(5, bytes.size() - 12);
        char crc[8];
        std::snprintf(crc, sizeof(crc), "%04X", CRC16(text.data(), text.size(), 0));
        EXPECT_EQ(bytes.substr(bytes.size() - 6, 4), crc);
        // The Base64 text is a bare zlib stream of the bytes: put our header back and unpack.
        ByteBuffer zlib(text.begin(), text.end());
        ASSERT_TRUE(Base64::Decode(zlib));
        ASSERT_FALSE(zlib.empty());
        EXPECT_EQ(zlib[0], 0x78);  // zlib header, deflate with a 32K window
        ByteBuffer packed = {'P', 'L', 'Z', '1'};
        for (uint32_t v : {static_cast<uint32_t>(size), static_cast<uint32_t>(zlib.size())})
            for (int i = 0; i < 4; ++i)
                packed.push_back(static_cast<uint8_t>(v >> (8 * i)));
        packed.insert(packed.end(), zlib.begin(), zlib.end());
        ASSERT_TRUE(LZ77::Decode(packed));
        EXPECT_EQ(packed, original);
        EXPECT_EQ(download.BufferedBytes(), 0u);
    }
}

TEST(FontDownload, RefusesNamesThatReachOtherFiles) {
    const std::string names[] = {
        "E:*.TTF",
        "E:A?.TTF",
        "*:*.*",
        "E:A^IDE:*.*",
        "E:A~B.TTF",
        "E:A\\B.TTF",
        "E:A,B.TTF",
        std::string("E:A\nB.TTF"),
        std::string("E:A\x01", 4),
        std::string("E:A\x7F"),
        "E:\xC3\xA9.TTF",
        "",
    };
    for (const std::string& name : names) {
        for (int32_t kind : {FontDownloadData::TrueTypeHeader, FontDownloadData::BitmapHeader,
                             FontDownloadData::Delete}) {
            Stream s;
            FontDownload download(FontDownloadOptions{});
            FontDownloadData request = OfKind(kind, name);
            request.TrueTypeSize = 10;
            EXPECT_FALSE(download.DownloadFont(s.stream, request)) << name;
            EXPECT_FALSE(download.LastError().empty()) << name;
            EXPECT_EQ(s.Bytes(), "") << name << " kind " << kind;
        }
    }
    // The printer's own prefixes count too.
    TestModel<> model(kNative, true);
    model.Registry().SetByte(ZplSettings::kFormatPrefix, '$');
    Stream s(&*model);
    FontDownload download(FontDownloadOptions{});
    EXPECT_FALSE(download.DownloadFont(s.stream, OfKind(FontDownloadData::Delete, "E:A$B.TTF")));
    EXPECT_NE(download.LastError().find("prefix"), std::string::npos);
    EXPECT_TRUE(download.DownloadFont(s.stream, OfKind(FontDownloadData::Delete, "E:AB_1-2.TTF")));
    EXPECT_EQ(s.Bytes(), "$XA$IDE:AB_1-2.TTF$XZ\r\n");
}

TEST(FontDownload, ReadsTheModelsAnswers) {
    TestModel<> korrand("\"Model\":{},\"Features\":{\"~Language.KorrandZPL\":true}");
    FontDownloadOptions options = ReadFontDownloadOptions(*korrand, ReadJobDialect(*korrand));
    EXPECT_FALSE(options.EscLabel);
    EXPECT_TRUE(options.Korrand);
    EXPECT_FALSE(options.Z64);
    TestModel<> z64("\"Model\":{},\"Features\":{\"~Graphics.Encoding\":\"hex,zb64\"}");
    EXPECT_TRUE(ReadFontDownloadOptions(*z64, ReadJobDialect(*z64)).Z64);
    TestModel<> esc(kEscLabel);
    EXPECT_TRUE(ReadFontDownloadOptions(*esc, ReadJobDialect(*esc)).EscLabel);
}

TEST(PageFields, DrawDataBecomesFieldsOnTheJobStream) {
    Stream s;
    Stream other;
    FieldJobState job;
    FieldOptions options;
    UTBoxData filled;
    filled.X = 10;
    filled.Y = 20;
    filled.Width = 100;
    filled.Height = 40;
    filled.Thickness = 40;
    UTBoxData rounded = filled;
    rounded.Thickness = 2;
    rounded.Rounding = 10;
    UTLineData diagonal;
    diagonal.X1 = 50;
    diagonal.Y1 = 10;
    diagonal.X2 = 10;
    diagonal.Y2 = 90;
    diagonal.Thickness = 2;
    UTLineData level;
    level.X1 = 205;
    level.Y1 = 6;
    level.X2 = 5;
    level.Y2 = 6;
    level.Thickness = 3;
    TextData text;
    text.X = 100;
    text.Y = 50;
    text.FontSelect = "0,30,20";
    text.SetText("Hi");
    std::vector<std::unique_ptr<prtfield>> page;
    page.push_back(std::make_unique<ZplBoxField>(s.stream, BoxShapeFrom(filled), options));
    page.push_back(std::make_unique<ZplBoxField>(s.stream, BoxShapeFrom(rounded), options));
    page.push_back(std::make_unique<ZplLineField>(s.stream, LineShapeFrom(diagonal), options));
    page.push_back(std::make_unique<ZplLineField>(s.stream, LineShapeFrom(level), options));
    page.push_back(std::make_unique<ZplTextField>(s.stream, job, s.numbers, text, options));
    for (int phase : {-2, -1, 1})
        for (auto& field : page) {
            field->Phase(s.stream, phase);
            field->Phase(other.stream, phase);
        }
    EXPECT_EQ(s.Bytes(), "^FO10,20\r\n^GB100,40,40^FS\r\n"
                         "^FO10,20\r\n^GB100,40,2,B,4^FS\r\n"
                         "^FO10,10\r\n^GD40,80,2,B,R^FS\r\n"
                         "^FO5,6\r\n^GB200,0,3^FS\r\n"
                         "^FT100,50\r\n^CI0\r\n^A0N,30,20^FDHi^FS\r\n");
    EXPECT_EQ(other.Bytes(), "");
}

}  // namespace
