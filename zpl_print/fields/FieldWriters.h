// Small writers shared by the box, line and text fields: rotation letters, field origins,
// the ESC/Label field colour and the field-data writer for text data.
#pragma once

#include <cstdint>
#include <string>

class extstream;

namespace fieldwrite {

// Colours are 24-bit with red in the low byte; all bits set means reverse printing.
constexpr int32_t kReverseColor = -1;
constexpr uint32_t kWhite = 0xFFFFFF;

// Writer flags of the field data.
enum DataFlags : uint16_t {
  kDataUnchanged = 0x01,
  kDataHasHexEscapes = 0x04,
  kDataHexText = 0x08,
  kDataHexAll = 0x10,
  kDataUtf8 = 0x20,
};

// "NBIR" by quarter turns, rounded to the nearest; any angle is first brought into 0..3599.
char RotationLetter(int32_t tenthsOfDegree);

// Empty when a name of a file or font on the printer may be written into a command;
// otherwise why not: empty, or holding a wildcard, a command prefix (the stream's or the
// default ones), a comma, a control byte or a byte outside ASCII.
std::string CheckObjectName(const extstream& stream, const std::string& name);

// ^FO x - horizontal offset (never below 0), translated y, end of line.
void WriteFieldOrigin(extstream& stream, int32_t x, int32_t y);
// ^FT in the same form.
void WriteTextOrigin(extstream& stream, int32_t x, int32_t y);
// ^F(C colour, background, alpha, monochrome to grey.
void WriteFieldColor(extstream& stream, uint32_t color, uint32_t background, int32_t alpha,
                     bool monochrome);
// ^FD with its escaping by the writer flags; the caller ends the field. Data that would end
// the field (a prefix) goes under ^FH with those bytes escaped, ^F8 data included.
void WriteFieldData(extstream& stream, const std::string& data, uint16_t flags);

}  // namespace fieldwrite
