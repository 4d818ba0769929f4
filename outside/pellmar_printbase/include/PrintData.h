// What the framework hands a print device for each object of a page. Positions and sizes are
// dots of the page (origin top left); angles are tenths of a degree. Texts of text objects
// are UTF-8; other data is bytes in the printer's code page.
#pragma once

#include "RFIDSettings.h"

#include <cstdint>
#include <string>
#include <vector>

struct UTLineData {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int32_t Thickness = 1;
};

struct UTBoxData {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    int32_t Thickness = 1;
    int32_t Rounding = 0;
};

// The clock behind a real-time-clock piece of a text: the printer's clock prints it.
class ClockData {
public:
    std::string Format;    // Windows-style "%" letters, e.g. "%d/%m/%Y"
    std::string Language;  // "enu", "deu", ...
    int32_t Years = 0, Months = 0, Days = 0, Hours = 0, Minutes = 0, Seconds = 0;
    bool IsOffset() const { return Years || Months || Days || Hours || Minutes || Seconds; }
};

// One piece of a text; a clock piece carries the text it shows now and its clock.
struct TextSubString {
    std::string Text;
    bool IsClock = false;
    ClockData Clock;
    bool External = false;  // the value comes from outside when printed (prompt, database)
};

// A text object with the font the framework chose for it and the metrics it measured.
struct TextData {
    int32_t X = 0, Y = 0;  // top left of the text's cell
    int32_t Rotation = 0;
    std::vector<TextSubString> SubStrings;  // the text, piece by piece (UTF-8)

    std::string FontSelect;      // "name[,height[,width]]": "#" optional font, "@" by name
    std::string CodePageSelect;  // "page[;encoding]", empty: none
    bool FontFile = false;       // the font is a file on the printer, named by FilePath
    std::string FilePath;
    bool Scalable = false;
    int32_t PointSize = 0;  // 1/256 points
    int32_t CellHeight = 0, CellWidth = 0;
    int32_t FontHeight = 0, Ascent = 0, Descent = 0;
    int32_t TextWidth = 0;
    int32_t BestXMagnification = 1, BestYMagnification = 1;  // already within "1-10"
    bool Reverse = false, Vertical = false;
    bool BaselineDrop = false;        // the origin sits below the baseline by the descent
    uint32_t Options = 0;             // bit 0: leave clock text out of a stored template image
    uint32_t WindowsCodePage = 1252;  // the text's code page for double-byte tests
    uint32_t Color = 0, Background = 0xFFFFFF;  // red in the low byte

    bool Prompted = false;  // the text names a template value
    bool Numbered = false;  // the field carries a field number after its data
    bool Serialized = false;
    int32_t Increment = 1;

    enum : uint32_t { OptionClockLeftOutOfTemplate = 1 };

    // The whole text.
    std::string Text() const {
        std::string text;
        for (const TextSubString& piece : SubStrings)
            text += piece.Text;
        return text;
    }
    void SetText(const std::string& text) {
        SubStrings.clear();
        SubStrings.push_back(TextSubString{text, false, ClockData(), false});
    }
};

// Barcode objects. The framework numbers its symbologies; the print module maps each number to
// a printer command. Data is bytes in the printer's code page, piece by piece as for texts
// (clock pieces carry their clock). Code 128 data may hold the framework's Code 128 bytes
// (FormatCode128 in BarcodeFormatters.h); MaxiCode data of modes 2 and 3 holds the carrier
// fields (FormatMaxiCode).
namespace Symbology {
enum : int32_t {
    Code39 = 0,
    Code39FullAscii = 1,
    Code93 = 2,
    Code128 = 3,
    Codabar = 4,
    Interleaved2of5 = 5,
    MSI = 6,
    UPCA = 7,
    UPCE = 8,
    EAN13 = 9,
    EAN8 = 10,
    UPCEANExtension2 = 11,
    UPCEANExtension5 = 12,
    Postnet = 13,
    PDF417 = 15,
    DataMatrix = 16,
    MaxiCode = 17,
    QRCode = 18,
    Australia4State = 20,
    Code11 = 24,
    Code49 = 26,
    MicroPDF417 = 28,
    Aztec = 29,
    DataBar = 31,
    DataBarComposite = 32,
    Planet = 33,
    QRCodeAlternate = 37,
    Industrial2of5 = 39,
};
}  // namespace Symbology

// What every barcode object carries.
struct BarcodeObject {
    int32_t X = 0, Y = 0;  // top left
    int32_t Rotation = 0;  // tenths of a degree
    int32_t Symbology = Symbology::Code39;
    int32_t Height = 100;     // bar or symbol height, dots
    int32_t ModuleWidth = 2;  // narrow bar or module, dots
    std::vector<TextSubString> SubStrings;
    uint32_t Options = 0;  // bit 0: leave clock data out of a stored template image

    bool Prompted = false;  // the data names a template value
    bool Numbered = false;
    bool Serialized = false;
    int32_t Increment = 1;

    enum : uint32_t { OptionClockLeftOutOfTemplate = 1 };

    std::string Data() const {
        std::string data;
        for (const TextSubString& piece : SubStrings)
            data += piece.Text;
        return data;
    }
    void SetData(const std::string& data) {
        SubStrings.clear();
        SubStrings.push_back(TextSubString{data, false, ClockData(), false});
    }
};

// Options of a linear barcode.
struct BarcodeOptions1D {
    int32_t Ratio = 300;  // wide to narrow bar, x 100
    bool Interpretation = true, Above = false;
    bool CheckDigit = false, PrintCheckDigit = false, Truncate = false;
    // Code 128: mode (Code128Mode), the byte the data starts in (231 to 233, 0 none), UCC/EAN
    // (GS1-128) data, and format mode (the data is kept as a stored format's field).
    int32_t Code128Mode = 0;
    uint8_t Code128StartingByte = 0;
    bool Code128UccEan = false, FormatMode = false;
    int32_t Code11CheckDigits = 1;  // 1 or 2
    char CodabarStart = 'A', CodabarStop = 'A';
};

// Code 128 modes of the option record.
enum Code128Mode : int32_t {
    Code128AsGiven = 0,    // the data's own Code 128 bytes choose the subsets
    Code128Automatic = 1,  // the printer chooses
    Code128Optimized = 2,  // the framework chose and wrote its bytes into the data
    Code128StartA = 3,
    Code128StartB = 4,
    Code128StartC = 5,
};

// Options of a two-dimensional barcode, by symbology.
struct BarcodeOptions2D {
    // PDF417 and MicroPDF417: row height = module width x factor; security 0xFFFF: automatic.
    int32_t RowHeightFactor = 3;
    int32_t SecurityLevel = 0xFFFF;
    int32_t Columns = 0, Rows = 0;
    bool Truncate = false;
    // DataMatrix: quality (ECC) 0 to 200, format id, rectangular symbol.
    int32_t Quality = 200;
    int32_t FormatId = 6;
    bool Rectangle = false;
    // MaxiCode mode 2 to 6.
    int32_t MaxiCodeMode = 2;
    // QR Code: model, magnification, error correction letter, manual input.
    int32_t Model = 2;
    int32_t Magnification = 5;
    char ErrorCorrection = 'Q';
    bool ManualInput = false;
    // Aztec: error correction (0: by size), layers and kind.
    int32_t AztecErrorCorrection = 0;
    int32_t AztecLayers = 0;
    enum AztecKind : int32_t { AztecAny = 0, AztecCompact = 1, AztecFullRange = 2, AztecRune = 3 };
    int32_t AztecSymbol = AztecAny;
    // Code 49.
    bool Interpretation = true, Above = false;
    // GS1 DataBar (framework types 1 to 21) and its composite part.
    int32_t DataBarType = 1;
    int32_t Segments = 22;
    int32_t RowHeight = 0;
    int32_t StackedRowsSpaceHeight = 0;
    int32_t NarrowBar = 1;
    int32_t CompositeType = 0;
    int32_t CompositeRowSegments = 22;
    int32_t CompositeRowHeight = 0;
    int32_t CompositePrimaryHeight = 0;
    int32_t CompositePrimaryLength = 0;  // characters of the primary part
    int32_t CompositeSecondaryLength = 0;
    int32_t CompositeSeparatorHeight = 0;
};

struct BarcodeData1D : BarcodeObject {
    BarcodeOptions1D Barcode;
    const BarcodeOptions1D& GetBarcode() const { return Barcode; }
};

struct BarcodeData2D : BarcodeObject {
    BarcodeOptions2D Barcode;
    const BarcodeOptions2D& GetBarcode() const { return Barcode; }
};

struct SBITMAP {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    std::vector<uint8_t> Bits;  // one bit per dot, rows padded to bytes, 1 = black

    int32_t BytesPerRow() const { return Width > 0 ? (Width + 7) / 8 : 0; }
    // Hands the bits over; the bitmap is empty afterwards.
    std::vector<uint8_t> StealData() {
        std::vector<uint8_t> bits;
        bits.swap(Bits);
        return bits;
    }
};

// An RFID object: one segment of the label's tag to write (or to read back), with the
// encoding settings the application chose for it.
struct RFIDData {
    enum : int32_t { ActionWrite = 0, ActionRead = 1 };
    // Segments: the tag's memory banks, and the EPC Gen2 protocol-control value or the
    // ISO 15693 AFI (ProtocolControl) and DSFID.
    enum : int32_t {
        SegmentEPC = 256,
        SegmentTID = 512,
        SegmentUser = 1024,
        SegmentProtocolControl = 8192,
        SegmentDSFID = 16384,
    };
    enum : int32_t { FormatASCII = 0, FormatHex = 1 };

    int32_t Action = ActionWrite;
    std::string Data;  // the data to write; for a read, the name other fields print it by
    int32_t BytesToRead = 0;
    int32_t Segment = SegmentEPC;
    int32_t StartingBlock = 0;
    int32_t TagType = 0;
    int32_t TagFormat = FormatHex;
    bool EPCGen2 = false;
    bool ISO15693 = false;
    bool WriteProtect = false;
    RFIDSettings Settings;
};

// A font download step (1 TrueType header, 2 bitmap-font header, 3 delete, 4 end of
// download, 5 write the buffered bytes) and one bitmap-font character.
struct FontDownloadData {
    enum Kind : int32_t {
        TrueTypeHeader = 1,
        BitmapHeader = 2,
        Delete = 3,
        EndOfDownload = 4,
        WriteData = 5
    };
    int32_t Type = TrueTypeHeader;
    std::string Name;  // name on the printer, e.g. "E:ARIAL.TTF"
    uint32_t TrueTypeSize = 0;
    uint16_t Height = 0, Width = 0, Baseline = 0, SpaceWidth = 0, CharacterCount = 0;
};

struct FontCharacterData {
    uint8_t Code = 0;
    uint16_t Width = 0, Height = 0;
    std::vector<uint8_t> Bitmap;
};

// Cut and pause settings exchanged with the framework.
struct UTPrinterConfiguration {
    enum : uint32_t { FlagCutSettings = 1 };
    // CutType: what happens after a label.
    enum : int32_t {
        NoCut = 0,
        Cut = 1,
        Pause = 2,  // a pause without a cut
        CutThenPause = 3,
        PartialCut = 5,
        PartialCutThenPause = 6,
    };
    // Count: labels between cuts or pauses, or one of these.
    enum : int32_t { CountEndOfJob = -1, CountBatch = -2 };
    uint32_t Flags = 0;
    int32_t CutType = 0;
    int32_t Count = 0;
};

// The job's template parameters (prompted templates).
class TemplateParameters {
public:
    int32_t Mode = 0;  // 1: values are given as prompted parameters
};
