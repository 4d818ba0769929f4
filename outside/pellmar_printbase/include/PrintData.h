// What the framework hands a print device for each object of a page. Positions and sizes are
// dots of the page (origin top left); angles are tenths of a degree. Texts of text objects
// are UTF-8; other data is bytes in the printer's code page.
#pragma once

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
        SubStrings.push_back(TextSubString{text, false, ClockData()});
    }
};

struct BarcodeData1D {
    int32_t X = 0, Y = 0, Rotation = 0;
    std::string Symbology;
    int32_t Height = 0, ModuleWidth = 2;
    std::string Data;
};

struct BarcodeData2D {
    int32_t X = 0, Y = 0, Rotation = 0;
    std::string Symbology;
    int32_t Magnification = 1;
    std::string Data;
};

struct SBITMAP {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    std::vector<uint8_t> Bits;  // one bit per dot, rows padded to bytes, 1 = black
};

struct RFIDData {
    std::string Data;
    bool Hex = false;
    int32_t Memory = 1;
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
