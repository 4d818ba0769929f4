// What each numeric field of a command the print module writes takes, from the printer
// language's accepted values. The writers never send a number outside its field's range:
// the print host refuses a description value outside it (with the command and the range in
// its message), and the module clamps record fields and stored settings into it.
#pragma once

#include <algorithm>
#include <cstdint>

struct CommandRange {
    const char* Command;  // as written with the default prefixes
    const char* Field;
    int64_t Low;
    int64_t High;

    bool Holds(int64_t value) const { return value >= Low && value <= High; }
    int32_t Clamp(int64_t value) const {
        return static_cast<int32_t>(std::min(std::max(value, Low), High));
    }
};

namespace CommandRanges {

// Positions and sizes in dots.
constexpr CommandRange FieldOrigin{"^FO/^FT", "x and y", 0, 32000};
constexpr CommandRange PrintWidth{"^PW", "label width", 2, 32000};
constexpr CommandRange LabelLength{"^LL", "label length", 1, 32000};
constexpr CommandRange LabelTop{"^LT", "label top", -120, 120};
constexpr CommandRange TearOff{"~TA", "rest position", -120, 120};
constexpr CommandRange BoxSize{"^GB", "width, height and thickness", 1, 32000};
constexpr CommandRange BoxRounding{"^GB", "rounding", 0, 8};
constexpr CommandRange GraphicBytes{"^GF/~DG", "bytes", 1, 99999999};

// Bar code defaults and linear symbols.
constexpr CommandRange ModuleWidth{"^BY", "module width", 1, 10};
constexpr CommandRange RatioHundredths{"^BY", "wide to narrow ratio", 200, 300};  // x 100
constexpr CommandRange BarcodeHeight{"^B", "bar code height", 1, 32000};
constexpr CommandRange Code11CheckDigits{"^B1", "check digits", 1, 2};
constexpr CommandRange SerialIncrement{"^SN", "increment", -99999999, 99999999};

// Two-dimensional symbols.
constexpr CommandRange QRModel{"^BQ", "model", 1, 2};
constexpr CommandRange QRMagnification{"^BQ", "magnification", 1, 10};
constexpr CommandRange MaxiCodeMode{"^BD", "mode", 2, 6};
constexpr CommandRange PDF417RowHeight{"^B7", "row height", 1, 32000};
constexpr CommandRange PDF417Security{"^B7", "security level", 0, 8};
constexpr CommandRange PDF417Columns{"^B7", "columns (0: the printer's choice)", 0, 30};
constexpr CommandRange PDF417Rows{"^B7", "rows (0: the printer's choice)", 0, 90};
constexpr CommandRange DataMatrixModule{"^BX", "module size", 1, 32000};
constexpr CommandRange DataMatrixSize{"^BX", "columns and rows (0: the printer's choice)", 0, 144};
constexpr CommandRange DataMatrixFormat{"^BX", "format id", 1, 6};
constexpr CommandRange Code49RowHeight{"^B4", "row height", 1, 32000};
constexpr CommandRange MicroPDF417RowHeight{"^BF", "row height", 1, 9999};
constexpr CommandRange MicroPDF417Columns{"^BF", "columns (0: 4)", 0, 4};
constexpr CommandRange MicroPDF417Rows{"^BF", "rows (0: the most)", 0, 44};
constexpr CommandRange AztecMagnification{"^B0", "magnification", 1, 10};
constexpr CommandRange AztecErrorCorrection{"^B0", "error correction percentage", 0, 99};
constexpr CommandRange AztecCompactLayers{"^B0", "compact symbol layers", 1, 4};
constexpr CommandRange AztecFullLayers{"^B0", "full-range symbol layers", 1, 32};
constexpr CommandRange DataBarMagnification{"^BR", "magnification", 1, 10};
constexpr CommandRange DataBarSeparator{"^BR", "separator height", 1, 2};
constexpr CommandRange DataBarHeight{"^BR", "bar code height", 1, 32000};
constexpr CommandRange DataBarSegments{"^BR", "segment width (even)", 2, 22};

// Quantities and RFID.
constexpr CommandRange Quantity{"^PQ", "quantity", 1, 99999999};
constexpr CommandRange PauseCount{"^PQ", "pause count", 0, 99999999};
constexpr CommandRange Replicates{"^PQ", "replicates", 0, 99999999};
constexpr CommandRange RfidRetries{"^RR/^WT", "retries", 0, 10};
constexpr CommandRange RfidInvalidLabels{"^RS", "labels to try", 1, 10};
constexpr CommandRange RfidBlock{"^RF/^WT", "starting block", 0, 9999};
constexpr CommandRange RfidBytes{"^RF", "bytes to read", 0, 9999};

// Every range, for listings and tests.
constexpr const CommandRange* kAll[] = {
    &FieldOrigin,
    &PrintWidth,
    &LabelLength,
    &LabelTop,
    &TearOff,
    &BoxSize,
    &BoxRounding,
    &GraphicBytes,
    &ModuleWidth,
    &RatioHundredths,
    &BarcodeHeight,
    &Code11CheckDigits,
    &SerialIncrement,
    &QRModel,
    &QRMagnification,
    &MaxiCodeMode,
    &PDF417RowHeight,
    &PDF417Security,
    &PDF417Columns,
    &PDF417Rows,
    &DataMatrixModule,
    &DataMatrixSize,
    &DataMatrixFormat,
    &Code49RowHeight,
    &MicroPDF417RowHeight,
    &MicroPDF417Columns,
    &MicroPDF417Rows,
    &AztecMagnification,
    &AztecErrorCorrection,
    &AztecCompactLayers,
    &AztecFullLayers,
    &DataBarMagnification,
    &DataBarSeparator,
    &DataBarHeight,
    &DataBarSegments,
    &Quantity,
    &PauseCount,
    &Replicates,
    &RfidRetries,
    &RfidInvalidLabels,
    &RfidBlock,
    &RfidBytes,
};

// The QR Code error correction letters of ^BQ's data.
constexpr const char* kQRErrorCorrection = "HQML";
// The DataMatrix qualities of ^BX.
constexpr int32_t kDataMatrixQualities[] = {0, 50, 80, 100, 140, 200};

}  // namespace CommandRanges
