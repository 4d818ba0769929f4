// What the framework hands a print device for each object of a page. Positions and sizes are
// dots of the page (origin top left); angles are tenths of a degree. Texts are bytes in the
// printer's code page.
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

struct TextData {
    int32_t X = 0, Y = 0;
    int32_t Rotation = 0;
    std::string FontName;    // a printer font ("0", "A" ... "Z") or a downloaded font
    int32_t Height = 30;
    int32_t Width = 0;       // 0: as the height asks
    std::string Text;
    std::string Prompt;      // prompted templates: the prompt shown at the printer
    bool Prompted = false;   // the text names a template value
    bool Serialized = false;
    int32_t Increment = 1;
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
    int32_t Type = 1;
    std::string Name;          // name on the printer, e.g. "E:ARIAL.TTF"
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
    uint32_t Flags = 0;
    int32_t CutType = 0;
    int32_t Count = 0;
};

// The job's template parameters (prompted templates).
class TemplateParameters {
public:
    int32_t Mode = 0;  // 1: values are given as prompted parameters
};
