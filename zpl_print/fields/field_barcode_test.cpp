// Golden streams of the barcode fields, built from the command rules: one field of every
// symbology, the ^BY, QR offset, DataMatrix, MicroPDF417 and Code 11 rules, Code 128 subsets
// and invocation codes, the dialects, and data that holds command prefixes.
#include "FieldAdapters.h"
#include "field_barcode.h"
#include "fields_test_support.h"

#include "BarcodeFormatters.h"
#include "SpoolerInterface.h"
#include "extstream.h"
#include "prtfield_barcode.h"
#include "record_test_models.h"

#include <gtest/gtest.h>

#include <limits>

#include <functional>
#include <type_traits>
#include <variant>
#include <vector>

using recordtest::TestModel;

namespace {

using Barcode = std::variant<BarcodeData1D, BarcodeData2D>;

// A job on a memory sink: each barcode added runs phases -2 and -1 in turn.
struct Job {
    explicit Job(const BarcodeModelAnswers& answers = BarcodeModelAnswers(), bool compat = false)
        : model(answers), labelDesignCompat(compat) {
        stream.Init(&sink);
        stream.StartJob(L"barcodes");
        stream.LoadSettings();
    }
    Job& Add(const Barcode& barcode) {
        std::visit(
            [this](const auto& data) {
                field_barcode field(data, numbers, model, labelDesignCompat);
                field.Phase(-2, stream, job, options);
                field.Phase(-1, stream, job, options);
            },
            barcode);
        return *this;
    }
    std::string Bytes() {
        EXPECT_TRUE(stream.EndJob());
        return sink.AllBytes();
    }
    MemorySpooler sink;
    extstream stream;
    fieldtest::TestNumbers numbers;
    FieldJobState job;
    FieldOptions options;
    BarcodeModelAnswers model;
    bool labelDesignCompat;
};

// A barcode at 10,20 of the symbology and data, then changed; a two-dimensional one has
// modules of 2 dots.
template <class Data>
Data Made(int32_t symbology, const std::string& data, const std::function<void(Data&)>& change) {
    Data b;
    b.X = 10;
    b.Y = 20;
    b.Symbology = symbology;
    if (std::is_same<Data, BarcodeData2D>::value)
        b.ModuleWidth = 2;
    b.SetData(data);
    if (change)
        change(b);
    return b;
}

BarcodeData1D Linear(int32_t symbology, const std::string& data,
                     const std::function<void(BarcodeData1D&)>& change = nullptr) {
    return Made(symbology, data, change);
}

BarcodeData2D Matrix(int32_t symbology, const std::string& data,
                     const std::function<void(BarcodeData2D&)>& change = nullptr) {
    return Made(symbology, data, change);
}

std::string One(const Barcode& barcode, const BarcodeModelAnswers& model = BarcodeModelAnswers(),
                bool compat = false) {
    return Job(model, compat).Add(barcode).Bytes();
}

BarcodeModelAnswers Dialect(bool BarcodeModelAnswers::*which) {
    BarcodeModelAnswers answers;
    answers.NativeZPL = false;
    answers.QRCodeOffsetY = 0;
    answers.*which = true;
    return answers;
}

// One barcode field of a table: what it shows, the barcode and the bytes expected (of the
// whole job for ExpectCases, somewhere in it for ExpectFound), on the native model unless
// the row names another.
struct Case {
    const char* what;
    Barcode barcode;
    const char* expected;
    BarcodeModelAnswers model = BarcodeModelAnswers();
};

void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(One(c.barcode, c.model), c.expected) << c.what;
}

void ExpectFound(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const std::string out = One(c.barcode, c.model);
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.what << ": " << out;
    }
}

const char kMaxiCarrier[] = "152382802\x1D"
                            "840\x1D"
                            "1\x1D[)>\x1E"
                            "01\x1D"
                            "96ABC";

TEST(FieldBarcode, EveryLinearSymbologyWritesItsLetterAndParameters) {
    using namespace Symbology;
    ExpectCases({
        {"Code 39", Linear(Code39, "AB12"), "^FO10,20\r\n^BY2,3.0^B3N,N,100,Y,N^FDAB12^FS\r\n"},
        {"Code 39 full ASCII", Linear(Code39FullAscii, "ab"),
         "^FO10,20\r\n^BY2,3.0^B3N,N,100,Y,N^FDab^FS\r\n"},
        {"Code 39 check digit", Linear(Code39, "AB", [](auto& b) { b.Barcode.CheckDigit = true; }),
         "^FO10,20\r\n^BY2,3.0^B3N,Y,100,Y,N^FDAB^FS\r\n"},
        {"Code 93", Linear(Code93, "AB"), "^FO10,20\r\n^BY2^BAN,100,Y,N,N^FDAB^FS\r\n"},
        {"Code 128", Linear(Code128, "AB"), "^FO10,20\r\n^BY2^BCN,100,Y,N^FDAB^FS\r\n"},
        {"Codabar", Linear(Codabar, "123"), "^FO10,20\r\n^BY2,3.0^BKN,N,100,Y,N,A,A^FD123^FS\r\n"},
        {"Codabar start b and stop x",
         Linear(Codabar, "123",
                [](auto& b) {
                    b.Barcode.CodabarStart = 'b';
                    b.Barcode.CodabarStop = 'x';
                }),
         "^FO10,20\r\n^BY2,3.0^BKN,N,100,Y,N,B,A^FD123^FS\r\n"},
        {"Interleaved 2 of 5 with check digit",
         Linear(Interleaved2of5, "1234", [](auto& b) { b.Barcode.CheckDigit = true; }),
         "^FO10,20\r\n^BY2,3.0^B2N,100,Y,N,Y^FD1234^FS\r\n"},
        {"MSI", Linear(MSI, "1234"), "^FO10,20\r\n^BY2,3.0^BMN,B,100,Y,N,N^FD1234^FS\r\n"},
        {"MSI check digits printed",
         Linear(MSI, "1234",
                [](auto& b) {
                    b.Barcode.CheckDigit = true;
                    b.Barcode.PrintCheckDigit = true;
                }),
         "^FO10,20\r\n^BY2,3.0^BMN,C,100,Y,N,Y^FD1234^FS\r\n"},
        {"UPC-A", Linear(UPCA, "01234567890"),
         "^FO10,20\r\n^BY2^BUN,100,Y,N,N^FD01234567890^FS\r\n"},
        {"UPC-E expanded to UPC-A", Linear(UPCE, "0123456"),
         "^FO10,20\r\n^BY2^B9N,100,Y,N,N^FD01234500006^FS\r\n"},
        {"UPC-E that cannot expand stays", Linear(UPCE, "12AB"),
         "^FO10,20\r\n^BY2^B9N,100,Y,N,N^FD12AB^FS\r\n"},
        {"EAN-13", Linear(EAN13, "400638133393"),
         "^FO10,20\r\n^BY2^BEN,100,Y,N^FD400638133393^FS\r\n"},
        {"EAN-8", Linear(EAN8, "1234567"), "^FO10,20\r\n^BY2^B8N,100,Y,N^FD1234567^FS\r\n"},
        {"UPC/EAN 2-digit extension", Linear(UPCEANExtension2, "12"),
         "^FO10,20\r\n^BY2^BSN,100,Y,N^FD12^FS\r\n"},
        {"UPC/EAN 5-digit extension", Linear(UPCEANExtension5, "12345"),
         "^FO10,20\r\n^BY2^BSN,100,Y,N^FD12345^FS\r\n"},
        {"POSTNET", Linear(Postnet, "12345"), "^FO10,20\r\n^BY2^BZN,100,Y,N^FD12345^FS\r\n"},
        {"Australia 4-State", Linear(Australia4State, "12345"),
         "^FO10,20\r\n^BY2^BZN,100,Y,N,4^FD12345^FS\r\n"},
        {"Code 11 one check digit", Linear(Code11, "123"),
         "^FO10,20\r\n^BY2,3.0^B1N,Y,100,Y,N^FD123^FS\r\n"},
        {"Planet", Linear(Planet, "12345"), "^FO10,20\r\n^BY2^B5N,100,Y,N^FD12345^FS\r\n"},
        {"Industrial 2 of 5", Linear(Industrial2of5, "123"),
         "^FO10,20\r\n^BY2,3.0^BIN,100,Y,N^FD123^FS\r\n"},
        {"turned, no line, above, height 50",
         Linear(Code39, "A",
                [](auto& b) {
                    b.Rotation = 900;
                    b.Height = 50;
                    b.Barcode.Interpretation = false;
                    b.Barcode.Above = true;
                }),
         "^FO10,20\r\n^BY2,3.0^B3B,N,50,N,Y^FDA^FS\r\n"},
    });
}

TEST(FieldBarcode, EveryTwoDimensionalSymbologyWritesItsParameters) {
    using namespace Symbology;
    ExpectCases({
        {"PDF417, automatic security is 2", Matrix(PDF417, "pdf"),
         "^FO10,20\r\n^BY2^B7N,6,2,0,,N^FDpdf^FS\r\n"},
        {"PDF417 security 5, 4 columns, truncated",
         Matrix(PDF417, "pdf",
                [](auto& b) {
                    b.Barcode.SecurityLevel = 5;
                    b.Barcode.Columns = 4;
                    b.Barcode.Truncate = true;
                }),
         "^FO10,20\r\n^BY2^B7N,6,5,4,,Y^FDpdf^FS\r\n"},
        {"DataMatrix ECC 200 with the escape character", Matrix(DataMatrix, "dm"),
         "^FO10,20\r\n^BY2^BXN,2,200,0,0,6,_^FDdm^FS\r\n"},
        {"MaxiCode mode 2: the carrier message", Matrix(MaxiCode, kMaxiCarrier),
         "^FO10,20\r\n^BD2^FH\\^FD001840152382802[)>\\1E01\\1D96ABC^FS\r\n"},
        {"MaxiCode mode 4 keeps its data",
         Matrix(MaxiCode, "text", [](auto& b) { b.Barcode.MaxiCodeMode = 4; }),
         "^FO10,20\r\n^BD4^FDtext^FS\r\n"},
        {"QR Code, moved up 10 dots", Matrix(QRCode, "hello"),
         "^FO10,10\r\n^BQN,2,5^FDQA,hello^FS\r\n"},
        {"QR Code 37 on a ZPL model", Matrix(QRCodeAlternate, "hello"),
         "^FO10,10\r\n^BQN,2,5^FDQA,hello^FS\r\n"},
        {"Code 49", Matrix(Code49, "49"), "^FO10,20\r\n^B4N,3,B,0^FD49^FS\r\n"},
        {"MicroPDF417 default columns and rows", Matrix(MicroPDF417, "micro"),
         "^FO10,20\r\n^BY2^BFN,6,32^FDmicro^FS\r\n"},
        {"Aztec", Matrix(Aztec, "az"), "^FO10,20\r\n^B0N,5,,0^FDaz^FS\r\n"},
        {"GS1 DataBar", Matrix(DataBar, "0101234567890128"),
         "^FO10,20\r\n^BRN,2,2,2,100^FD0101234567890128^FS\r\n"},
        {"GS1 DataBar composite",
         Matrix(DataBarComposite, "12345abc",
                [](auto& b) {
                    b.Barcode.CompositeType = 20;
                    b.Barcode.CompositePrimaryHeight = 50;
                    b.Barcode.CompositePrimaryLength = 5;
                    b.Barcode.CompositeSecondaryLength = 3;
                }),
         "^FO10,20\r\n^BRN,11,2,2,25^FD12345|abc^FS\r\n"},
    });
}

TEST(FieldBarcode, ModuleWidthIsWrittenOnlyWhenItChangesAndAfterATwoDimensionalField) {
    using namespace Symbology;
    Job job;
    job.Add(Linear(Code39, "A"))
        .Add(Linear(Code39, "B"))
        .Add(Matrix(QRCode, "q"))
        .Add(Linear(Code39, "C"))
        .Add(Linear(Code128, "D"))
        .Add(Linear(Code39, "E", [](auto& b) { b.Barcode.Ratio = 251; }))
        .Add(Linear(Code39, "F", [](auto& b) { b.Barcode.Ratio = 250; }))
        .Add(Linear(Code39, "G", [](auto& b) { b.ModuleWidth = 0; }));
    EXPECT_EQ(job.Bytes(), "^FO10,20\r\n^BY2,3.0^B3N,N,100,Y,N^FDA^FS\r\n"
                           "^FO10,20\r\n^B3N,N,100,Y,N^FDB^FS\r\n"
                           "^FO10,10\r\n^BQN,2,5^FDQA,q^FS\r\n"
                           "^FO10,20\r\n^BY2,3.0^B3N,N,100,Y,N^FDC^FS\r\n"
                           "^FO10,20\r\n^BCN,100,Y,N^FDD^FS\r\n"
                           "^FO10,20\r\n^BY2,2.6^B3N,N,100,Y,N^FDE^FS\r\n"
                           "^FO10,20\r\n^BY2,2.5^B3N,N,100,Y,N^FDF^FS\r\n"
                           "^FO10,20\r\n^B3N,N,100,Y,N^FDG^FS\r\n");
}

TEST(FieldBarcode, QRCodeMovesUpByTheModelsOffsetAndNeverAboveZero) {
    struct {
        const char* what;
        int32_t offset;
        int32_t y;
        const char* origin;
    } cases[] = {
        {"native default", 10, 20, "^FO10,10\r\n"},
        {"model offset 4", 4, 20, "^FO10,16\r\n"},
        {"no offset", 0, 20, "^FO10,20\r\n"},
        {"clamped at 0", 10, 5, "^FO10,0\r\n"},
    };
    for (const auto& c : cases) {
        BarcodeModelAnswers model;
        model.QRCodeOffsetY = c.offset;
        const std::string out =
            One(Matrix(Symbology::QRCode, "q", [&](auto& b) { b.Y = c.y; }), model);
        EXPECT_EQ(out.rfind(c.origin, 0), 0u) << c.what << ": " << out;
    }
    TestModel<> native("\"Model\":{},\"Features\":{}");
    TestModel<> cplz("\"Model\":{},\"Features\":{\"~Language.CPLZ\":true}");
    TestModel<> own("\"Model\":{},\"Features\":{},\"BarCode\":{\"~QRCode.PositionOffset.Y\":4}");
    EXPECT_EQ(ReadBarcodeModelAnswers(*native).QRCodeOffsetY, 10);
    EXPECT_EQ(ReadBarcodeModelAnswers(*cplz).QRCodeOffsetY, 0);
    EXPECT_EQ(ReadBarcodeModelAnswers(*own).QRCodeOffsetY, 4);
}

TEST(FieldBarcode, DataMatrixEscapesAndParametersByModelAndOptions) {
    using Symbology::DataMatrix;
    BarcodeModelAnswers autoRows;
    autoRows.DataMatrixAutoRowsColumns = true;
    BarcodeModelAnswers argox = Dialect(&BarcodeModelAnswers::ArgoxPPLZ);
    const auto rectangle = [](auto& b) { b.Barcode.Rectangle = true; };
    ExpectFound({
        {"a_b^c", Matrix(DataMatrix, "a_b^c"), "^BXN,2,200,0,0,6,_^FDa__b_c^FS"},
        {"double caret, trailing caret, high byte", Matrix(DataMatrix, "x^^y\xE9^"),
         "^BXN,2,200,0,0,6,_^FH\\^FDx\\5Ey_d233^FS"},
        {"quality 140 keeps its data and has no escape",
         Matrix(DataMatrix, "a_b^c", [](auto& b) { b.Barcode.Quality = 140; }),
         "^BXN,2,140,0,0,6^FH\\^FDa_b\\5Ec^FS"},
        {"columns and rows",
         Matrix(DataMatrix, "d",
                [](auto& b) {
                    b.Barcode.Columns = 16;
                    b.Barcode.Rows = 18;
                }),
         "^BXN,2,200,16,18,6,_^FDd^FS"},
        {"serialised ECC 200 leaves columns and rows 0",
         Matrix(DataMatrix, "d",
                [](auto& b) {
                    b.Serialized = true;
                    b.Barcode.Columns = 16;
                }),
         "^BXN,2,200,0,0,6,_^SNd,1,Y^FS"},
        {"the model chooses rows and columns", Matrix(DataMatrix, "d"), "^BXN,2,200,,,6,_^FDd^FS",
         autoRows},
        {"rectangle after the escape", Matrix(DataMatrix, "d", rectangle),
         "^BXN,2,200,0,0,6,_,2^FDd^FS"},
        {"rectangle without the escape (Argox)", Matrix(DataMatrix, "d", rectangle),
         "^BXN,2,200,0,0,6,,2^FDd^FS", argox},
    });
}

TEST(FieldBarcode, MicroPDF417ModesFollowColumnsAndRows) {
    struct {
        int32_t columns, rows, mode;
    } cases[] = {
        {3, 0, 22}, {5, 10, 0}, {0, 0, 32}, {1, 0, 5},  {1, 14, 1}, {2, 0, 12},
        {2, 8, 6},  {3, 6, 13}, {4, 6, 23}, {4, 4, 33}, {1, 13, 0}, {3, 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MicroPDF417Mode(c.columns, c.rows), c.mode) << c.columns << "x" << c.rows;
    EXPECT_NE(One(Matrix(Symbology::MicroPDF417, "m", [](auto& b) { b.Barcode.Columns = 3; }))
                  .find("^BY2^BFN,6,22^FDm^FS"),
              std::string::npos);
}

TEST(FieldBarcode, Code11CheckDigitsLeaveTheDataOnlyUnderTheCompatibilityFlag) {
    const auto two = [](auto& b) { b.Barcode.Code11CheckDigits = 2; };
    EXPECT_EQ(One(Linear(Symbology::Code11, "12345", two), {}, true),
              "^FO10,20\r\n^BY2,3.0^B1N,N,100,Y,N^FD123^FS\r\n");
    EXPECT_EQ(One(Linear(Symbology::Code11, "12345", two), {}, false),
              "^FO10,20\r\n^BY2,3.0^B1N,N,100,Y,N^FD12345^FS\r\n");
    EXPECT_NE(One(Linear(Symbology::Code11, "12345"), {}, true).find("^FD1234^FS"),
              std::string::npos);
}

TEST(FieldBarcode, Code128CharWritesSubsetAValuesAndInvocationPairs) {
    struct {
        uint32_t set;
        uint8_t character;
        bool taken;
        const char* out;
    } cases[] = {
        {FormatCode128::CodeSetA, 'A', true, "33"}, {FormatCode128::CodeSetA, 0x01, true, "65"},
        {FormatCode128::CodeSetA, ' ', true, "00"}, {FormatCode128::CodeSetB, 0x01, false, ""},
        {FormatCode128::CodeSetB, '>', true, ">0"}, {FormatCode128::CodeSetB, '^', true, "><"},
        {FormatCode128::CodeSetB, '~', true, ">="}, {FormatCode128::CodeSetB, 127, true, ">1"},
        {FormatCode128::CodeSetB, 'a', true, "a"},  {FormatCode128::CodeSetC, '>', true, ">0"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(Code128Char(c.set, c.character, out), c.taken) << c.set << " " << c.character;
        if (c.taken) {
            EXPECT_EQ(out, c.out) << c.set << " " << int(c.character);
        }
    }
}

BarcodeData1D Code128Field(const std::string& data, int32_t mode, bool external,
                           bool uccEan = false, bool formatMode = false, uint8_t start = 0) {
    return Linear(Symbology::Code128, data, [&](BarcodeData1D& b) {
        b.SubStrings[0].External = external;
        b.Barcode.Code128Mode = mode;
        b.Barcode.Code128UccEan = uccEan;
        b.Barcode.FormatMode = formatMode;
        b.Barcode.Code128StartingByte = start;
    });
}

TEST(FieldBarcode, Code128SubsetsInvocationCodesAndAutomaticMode) {
    const BarcodeModelAnswers argox = Dialect(&BarcodeModelAnswers::ArgoxPPLZ);
    // The framework's bytes in the data (FormatCode128's names).
    const auto byte = [](uint8_t code) { return std::string(1, static_cast<char>(code)); };
    const std::string startA = byte(FormatCode128::kStartA), startB = byte(FormatCode128::kStartB),
                      startC = byte(FormatCode128::kStartC), codeA = byte(FormatCode128::kCodeA),
                      codeB = byte(FormatCode128::kCodeB), codeC = byte(FormatCode128::kCodeC),
                      fnc1 = byte(FormatCode128::kFNC1), fnc2 = byte(FormatCode128::kFNC2),
                      fnc3 = byte(FormatCode128::kFNC3), shift = byte(FormatCode128::kShift);
    ExpectFound({
        {"framework bytes become invocation codes",
         Code128Field(startB + "Ab>" + codeC + "1234" + fnc1 + codeA + "\x01", Code128AsGiven,
                      false),
         "^BCN,100,Y,N^FD>:Ab>0>51234>8>765^FS"},
        {"FNC2, FNC3, Shift and FNC4 in subset B",
         Code128Field(startB + "a" + fnc2 + fnc3 + shift + "\x01" + "b" + codeB + "c",
                      Code128AsGiven, false),
         "^BCN,100,Y,N^FD>:a>3>2>465b>6c^FS"},
        {"subset C digits, then a letter switches to B",
         Code128Field(startC + "1234X", Code128AsGiven, false), "^BCN,100,Y,N^FD>;1234>6X^FS"},
        {"a control byte in subset B switches to A",
         Code128Field(startB + "a\x02", Code128AsGiven, false), "^BCN,100,Y,N^FD>:a>766^FS"},
        {"external data in automatic mode", Code128Field("12345", Code128Automatic, true),
         "^BCN,100,Y,N,,A^FD12345^FS"},
        {"external data from start B: the prompt", Code128Field("12345", Code128StartB, true),
         "^BCN,100,Y,N^FD>:12345^FS"},
        {"external UCC/EAN from start C", Code128Field("0112345", Code128StartC, true, true),
         "^BCN,100,Y,N^FD>;>80112345^FS"},
        {"external UCC/EAN in mode 1: start C and FNC1 first",
         Code128Field("0112345", Code128Automatic, true, true), "^BCN,100,Y,N^FD>;>80112345^FS"},
        {"external data holding a prefix: start code kept, only the data escaped",
         Code128Field("12^45", Code128StartB, true), "^BCN,100,Y,N^FH\\^FD>:12\\5E45^FS"},
        {"external UCC/EAN holding a backslash: start C and FNC1 kept",
         Code128Field("01\\2", Code128StartC, true, true), "^BCN,100,Y,N^FH\\^FD>;>801\\5C2^FS"},
        {"external UCC/EAN in mode 0: no FNC1", Code128Field("0112345", Code128AsGiven, true, true),
         "^BCN,100,Y,N^FD0112345^FS"},
        {"Argox: format mode chooses automatic",
         Code128Field(startB + "AB", Code128AsGiven, false, false, true, FormatCode128::kStartB),
         "^BCN,100,Y,N,,A^FDAB^FS", argox},
        {"Argox: a Shift byte chooses automatic",
         Code128Field(startB + "A" + shift + "b", Code128AsGiven, false, false, false,
                      FormatCode128::kStartB),
         "^BCN,100,Y,N,,A^FDAb^FS", argox},
        {"Argox: Code A from start B chooses automatic",
         Code128Field(startB + "A" + codeA + "B", Code128Optimized, false, false, false,
                      FormatCode128::kStartB),
         "^BCN,100,Y,N,,A^FDAB^FS", argox},
        {"Argox: Code B from start B is no conflict; no switch codes",
         Code128Field(startB + "A" + codeB + "B", Code128AsGiven, false, false, false,
                      FormatCode128::kStartB),
         "^BCN,100,Y,N^FD>:AB^FS", argox},
        {"Argox: start A from mode 3 is never automatic",
         Code128Field(startA + "A" + shift + "b", Code128StartA, false, false, true,
                      FormatCode128::kStartA),
         "^BCN,100,Y,N^FD>933b^FS", argox},
        {"turned", Linear(Symbology::Code128, "A", [](auto& b) { b.Rotation = 2700; }),
         "^BCR,100,Y,N^FDA^FS"},
    });
}

TEST(FieldBarcode, DialectsChangeQRAztecDataBarAndCode93) {
    using namespace Symbology;
    const BarcodeModelAnswers esc = Dialect(&BarcodeModelAnswers::EscLabel);
    const BarcodeModelAnswers korrand = Dialect(&BarcodeModelAnswers::KorrandZPL);
    const BarcodeModelAnswers argox = Dialect(&BarcodeModelAnswers::ArgoxPPLZ);
    BarcodeModelAnswers aztecMax;
    aztecMax.AztecMagnificationMax = 4;
    const auto big = [](auto& b) { b.Barcode.Magnification = 25; };
    ExpectFound({
        {"ESC/Label QR Code 37: ^B( model 0, at most 20", Matrix(QRCodeAlternate, "q", big),
         "^FO10,20\r\n^B(QN,0,20^FDQA,q^FS", esc},
        {"ESC/Label QR Code 18 keeps ^BQ", Matrix(QRCode, "q", big), "^BQN,2,25^FDQA,q^FS", esc},
        {"Korrand QR Code at most 10", Matrix(QRCode, "q", big), "^BQN,2,10^FDQA,q^FS", korrand},
        {"ESC/Label Code 93 lower case", Linear(Code93, "aB1z"), "^BAN,100,Y,N,N^FD)AB1)Z^FS", esc},
        {"Code 93 lower case elsewhere", Linear(Code93, "aB"), "^BAN,100,Y,N,N^FDaB^FS"},
        {"Aztec at the model's maximum",
         Matrix(Aztec, "a", [](auto& b) { b.Barcode.Magnification = 7; }), "^B0N,4,,0^FDa^FS",
         aztecMax},
        {"Aztec compact 3 layers",
         Matrix(Aztec, "a",
                [](auto& b) {
                    b.Barcode.AztecSymbol = BarcodeOptions2D::AztecCompact;
                    b.Barcode.AztecLayers = 3;
                }),
         "^B0N,5,,103^FDa^FS"},
        {"Aztec full range 12 layers",
         Matrix(Aztec, "a",
                [](auto& b) {
                    b.Barcode.AztecSymbol = BarcodeOptions2D::AztecFullRange;
                    b.Barcode.AztecLayers = 12;
                }),
         "^B0N,5,,212^FDa^FS"},
        {"Aztec rune",
         Matrix(Aztec, "a", [](auto& b) { b.Barcode.AztecSymbol = BarcodeOptions2D::AztecRune; }),
         "^B0N,5,,300^FDa^FS"},
        {"Aztec error correction wins",
         Matrix(Aztec, "a",
                [](auto& b) {
                    b.Barcode.AztecSymbol = BarcodeOptions2D::AztecRune;
                    b.Barcode.AztecErrorCorrection = 23;
                }),
         "^B0N,5,,23^FDa^FS"},
        {"DataBar expanded with segments and ^1",
         Matrix(DataBar, "(01)^1x",
                [](auto& b) {
                    b.Barcode.DataBarType = 6;
                    b.Barcode.Segments = 4;
                }),
         "^BRN,6,2,2,100,4^FD(01)#x^FS"},
        {"Argox DataBar: separator 1, the row height",
         Matrix(DataBar, "1", [](auto& b) { b.Barcode.RowHeight = 33; }), "^BRN,2,2,1,33^FD1^FS",
         argox},
        {"Korrand stacked DataBar: space over narrow bar within 1 to 2",
         Matrix(DataBar, "1",
                [](auto& b) {
                    b.Barcode.DataBarType = 2;
                    b.Barcode.StackedRowsSpaceHeight = 9;
                    b.Barcode.NarrowBar = 3;
                }),
         "^BRN,3,2,2,100^FD1^FS", korrand},
        {"Korrand other stand-alone DataBar: 1",
         Matrix(DataBar, "1", [](auto& b) { b.Barcode.StackedRowsSpaceHeight = 9; }),
         "^BRN,2,2,1,100^FD1^FS", korrand},
        {"UPC-E composite: a 0 first, no secondary part",
         Matrix(DataBarComposite, "123456",
                [](auto& b) {
                    b.Barcode.CompositeType = 19;
                    b.Barcode.CompositePrimaryHeight = 40;
                    b.Barcode.CompositePrimaryLength = 6;
                }),
         "^BRN,8,2,2,40^FD0123456^FS"},
        {"expanded composite takes the row segments",
         Matrix(DataBarComposite, "12ab",
                [](auto& b) {
                    b.Barcode.CompositeType = 6;
                    b.Barcode.CompositeRowSegments = 8;
                    b.Barcode.CompositePrimaryHeight = 40;
                    b.Barcode.CompositePrimaryLength = 2;
                    b.Barcode.CompositeSecondaryLength = 2;
                }),
         "^BRN,6,2,2,40,8^FD12|ab^FS"},
    });
}

// Options the framework hands over outside what a command takes are brought to its nearest
// value: no ^BY, ^BQ, ^B0, ^B7, ^BR or ^BX number beyond the printer's range.
TEST(FieldBarcode, NumbersOutsideTheirCommandsRangeAreBroughtIntoIt) {
    using namespace Symbology;
    const int32_t most = std::numeric_limits<int32_t>::max();
    ExpectFound({
        {"module and ratio past ^BY",
         Linear(Code39, "1",
                [&](auto& b) {
                    b.ModuleWidth = 32000;
                    b.Height = most;
                    b.Barcode.Ratio = 10000;
                }),
         "^BY10,3.0^B3N,N,32000,"},
        {"a ratio below ^BY's", Linear(Code39, "1", [](auto& b) { b.Barcode.Ratio = 0; }),
         ",2.0^B3N,"},
        {"QR model and magnification",
         Matrix(QRCode, "q",
                [&](auto& b) {
                    b.Barcode.Model = -5;
                    b.Barcode.Magnification = most;
                    b.Barcode.ErrorCorrection = 'Z';
                }),
         "^BQN,1,10^FDQA,q^FS"},
        {"Aztec layers wrap no more",
         Matrix(Aztec, "a",
                [&](auto& b) {
                    b.Barcode.AztecSymbol = BarcodeOptions2D::AztecFullRange;
                    b.Barcode.AztecLayers = most;
                    b.Barcode.Magnification = 0;
                }),
         "^B0N,1,,232^FDa^FS"},
        {"compact Aztec at four layers",
         Matrix(Aztec, "a",
                [](auto& b) {
                    b.Barcode.AztecSymbol = BarcodeOptions2D::AztecCompact;
                    b.Barcode.AztecLayers = 0;
                }),
         "^B0N,5,,101^FDa^FS"},
        {"PDF417 row height computed wide",
         Matrix(PDF417, "p",
                [&](auto& b) {
                    b.ModuleWidth = 3;
                    b.Barcode.RowHeightFactor = most;
                    b.Barcode.SecurityLevel = 99;
                    b.Barcode.Columns = 500;
                }),
         "^B7N,32000,8,30,,N"},
        {"MaxiCode mode", Matrix(MaxiCode, "m", [](auto& b) { b.Barcode.MaxiCodeMode = 9; }),
         "^BD6^FD"},
        {"DataBar magnification, separator, height and odd segments",
         Matrix(DataBar, "1",
                [&](auto& b) {
                    b.ModuleWidth = 50;
                    b.Height = most;
                    b.Barcode.DataBarType = 6;
                    b.Barcode.Segments = 100;
                }),
         "^BRN,6,10,2,32000,22^FD1^FS"},
        {"DataMatrix quality and format",
         Matrix(DataMatrix, "d",
                [](auto& b) {
                    b.Barcode.Quality = 7;
                    b.Barcode.FormatId = 9;
                    b.Barcode.Columns = 1000;
                }),
         ",200,144,0,6"},
    });
}

TEST(FieldBarcode, QRCodeManualInputAndItsBuffer) {
    const auto manual = [](auto& b) {
        b.Barcode.ManualInput = true;
        b.Barcode.ErrorCorrection = 'H';
    };
    // One character mode for the whole data, the narrowest that holds it.
    const struct {
        const char* data;
        const char* field;
    } cases[] = {
        {"0123456789", "^FDHM,N0123456789^FS"},
        {"123ABC $%", "^FDHM,A123ABC $%^FS"},
        {"123ABCabc", "^FDHM,B0009123ABCabc^FS"},
        // Twice the data and 4 held neither "B0001a" nor the segments of "a1a1": an empty
        // symbol was printed.
        {"a", "^FDHM,B0001a^FS"},
        {"a1a1", "^FDHM,B0004a1a1^FS"},
    };
    for (const auto& c : cases)
        EXPECT_NE(One(Matrix(Symbology::QRCode, c.data, manual)).find(c.field), std::string::npos)
            << c.data;
    EXPECT_EQ(prtfield_barcode::QRCodeManualSize("a1a1", ','), 10u);
    // More bytes than the four count digits take cannot be written: no buffer holds them.
    EXPECT_EQ(prtfield_barcode::QRCodeManualSize(std::string(10000, 'a'), ','), 0u);
    EXPECT_EQ(prtfield_barcode::QRCodeManualSize(std::string(9999, 'a'), ','), 10005u);
    char buffer[9];
    EXPECT_TRUE(prtfield_barcode::QRCodeManual("1234567", buffer, sizeof(buffer), ','));
    EXPECT_STREQ(buffer, "N1234567");
    EXPECT_FALSE(prtfield_barcode::QRCodeManual("12345678", buffer, sizeof(buffer), ','));
    EXPECT_STREQ(buffer, "");
}

TEST(FieldBarcode, FormattersStayInsideTheirBuffers) {
    char out[13] = "untouched";
    EXPECT_FALSE(UPCE_Expand("01234567", out, 12));  // 12 digits and the zero need 13
    EXPECT_STREQ(out, "untouched");
    EXPECT_TRUE(UPCE_Expand("01234567", out, 13));
    EXPECT_STREQ(out, "012345000067");
    for (const char* notUpcE : {"", "12345", "123456789", "2123456", "12a456"})
        EXPECT_FALSE(UPCE_Expand(notUpcE, out, sizeof(out))) << notUpcE;
    struct {
        const char* upce;
        const char* upca;
    } expansions[] = {
        {"123450", "01200000345"},
        {"123453", "01230000045"},
        {"123454", "01234000005"},
        {"1234567", "12345600007"},
    };
    for (const auto& e : expansions) {
        ASSERT_TRUE(UPCE_Expand(e.upce, out, sizeof(out))) << e.upce;
        EXPECT_STREQ(out, e.upca) << e.upce;
    }
    EXPECT_EQ(FormatMaxiCode("12345\x1D"
                             "56\x1D"
                             "7\x1Dmsg",
                             3)
                  .Format("%cs%cc%p%h%sm"),
              "00705612345 msg");
}

TEST(FieldBarcode, DataNeverBecomesPrinterCommands) {
    using namespace Symbology;
    const std::string data = "1^XZ~JA\\9";
    const int32_t linear[] = {Code39,
                              Code39FullAscii,
                              Code93,
                              Code128,
                              Codabar,
                              Interleaved2of5,
                              MSI,
                              UPCA,
                              UPCE,
                              EAN13,
                              EAN8,
                              UPCEANExtension2,
                              UPCEANExtension5,
                              Postnet,
                              Australia4State,
                              Code11,
                              Planet,
                              Industrial2of5};
    const int32_t matrix[] = {PDF417, DataMatrix,  MaxiCode, QRCode,  QRCodeAlternate,
                              Code49, MicroPDF417, Aztec,    DataBar, DataBarComposite};
    std::vector<Barcode> all;
    for (int32_t s : linear)
        all.push_back(Linear(s, data));
    all.push_back(Code128Field(data, Code128Automatic, true));
    for (int32_t s : matrix)
        all.push_back(Matrix(s, data, [](auto& b) {
            b.Barcode.CompositePrimaryLength = 4;
            b.Barcode.CompositeSecondaryLength = 5;
        }));
    all.push_back(Matrix(MaxiCode, "1^XZ\x1D~JA\x1D\\\x1Dmsg^XZ"));
    for (const Barcode& barcode : all) {
        const std::string out = One(barcode);
        const int32_t symbology = std::visit([](const auto& b) { return b.Symbology; }, barcode);
        EXPECT_EQ(out.find("^XZ"), std::string::npos) << symbology << ": " << out;
        EXPECT_EQ(out.find("~JA"), std::string::npos) << symbology << ": " << out;
        EXPECT_NE(out.find("^FH\\"), std::string::npos) << symbology << ": " << out;
    }
    ExpectFound({
        {"Code 128: invocation codes for the prefixes", Linear(Code128, data),
         "^FH\\^FD1><XZ>=JA\\5C9^FS"},
        {"external Code 128 data: escaped", Code128Field(data, Code128Automatic, true),
         "^FH\\^FD1\\5EXZ\\7EJA\\5C9^FS"},
        {"QR Code: escaped", Matrix(QRCode, data), "^FH\\^FDQA,1\\5EXZ\\7EJA\\5C9^FS"},
    });
}

TEST(FieldBarcode, PreparationStartsFromTheFrameworkDataOnEveryPage) {
    Job job;
    field_barcode field(Matrix(Symbology::DataMatrix, "a_b"), job.numbers, job.model, false);
    for (int page = 0; page < 2; ++page) {
        field.Phase(-2, job.stream, job.job, job.options);
        field.Phase(-1, job.stream, job.job, job.options);
    }
    // A page printed over a stored template image has no numbering phase.
    field_barcode unnumbered(Matrix(Symbology::DataMatrix, "c_d"), job.numbers, job.model, false);
    unnumbered.Phase(-1, job.stream, job.job, job.options);
    EXPECT_EQ(job.Bytes(), "^FO10,20\r\n^BY2^BXN,2,200,0,0,6,_^FDa__b^FS\r\n"
                           "^FO10,20\r\n^BY2^BXN,2,200,0,0,6,_^FDa__b^FS\r\n"
                           "^FO10,20\r\n^BY2^BXN,2,200,0,0,6,_^FDc__d^FS\r\n");
}

TEST(FieldBarcode, ClockDataWritesTheClockAndIsSkippedOnTemplateImagePages) {
    ClockData clock;
    clock.Format = "%y%m%d";
    const auto withClock = [&](auto& b) {
        b.SubStrings = {TextSubString{"LOT", false, ClockData(), false},
                        TextSubString{"261215", true, clock, false}};
        b.Options = BarcodeObject::OptionClockLeftOutOfTemplate;
    };
    EXPECT_EQ(One(Linear(Symbology::Code39, "", withClock)),
              "^SLT^FO10,20\r\n^BY2,3.0^B3N,N,100,Y,N^FC%,$,#^FDLOT%y%m%d^FS\r\n");
    Job stored;
    stored.options.PageType = 8;
    field_barcode field(Linear(Symbology::Code39, "", withClock), stored.numbers, stored.model,
                        false);
    field.Phase(-1, stored.stream, stored.job, stored.options);
    EXPECT_TRUE(field.Skipped());
    EXPECT_EQ(stored.Bytes(), "");
}

TEST(FieldBarcode, PageFieldWritesOnlyOnTheJobStream) {
    Job job;
    Job other;
    ZplBarcodeField field(job.stream, job.job, job.numbers, Linear(Symbology::EAN8, "1234567"),
                          job.model, false, job.options);
    for (int phase : {-2, -1, 1}) {
        field.Phase(job.stream, phase);
        field.Phase(other.stream, phase);
    }
    EXPECT_EQ(job.Bytes(), "^FO10,20\r\n^BY2^B8N,100,Y,N^FD1234567^FS\r\n");
    EXPECT_EQ(other.Bytes(), "");
}

}  // namespace
