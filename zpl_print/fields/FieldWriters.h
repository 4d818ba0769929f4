// Small writers shared by the box, line and text fields: rotation letters, object names on
// the printer and the ESC/Label field colour. Origins and field data go through
// ExtStreamWriters.
#pragma once

#include <cstdint>
#include <string>

class extstream;

namespace fieldwrite {

// Colours are 24-bit with red in the low byte; all bits set means reverse printing.
constexpr int32_t kReverseColor = -1;
constexpr uint32_t kWhite = 0xFFFFFF;

// "NBIR" by quarter turns, rounded to the nearest; any angle is first brought into 0..3599.
char RotationLetter(int32_t tenthsOfDegree);

// Empty when a name of a file, format or font on the printer may be written into a command
// (every name that enters one is checked here); otherwise why not (extstream::CheckObjectName).
std::string CheckObjectName(const extstream& stream, const std::string& name);
// Whether a template or graphic name may be stored on the printer (^DF, ^XF, ^ID): beyond
// CheckObjectName, an optional drive ("E:"), a name of 1 to 16 letters, digits or "_", and an
// optional extension of 1 to 3 of them; empty when it may, otherwise why not.
std::string CheckStoredName(const extstream& stream, const std::string& name);

// ^F(C colour, background, alpha, monochrome to grey.
void WriteFieldColor(extstream& stream, uint32_t color, uint32_t background, int32_t alpha,
                     bool monochrome);

}  // namespace fieldwrite
