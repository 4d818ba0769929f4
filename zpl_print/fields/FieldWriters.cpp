// Rotation letters, object names and the ESC/Label field colour.
#include "FieldWriters.h"

#include "extstream.h"

#include <windows.h>

#include <algorithm>

namespace fieldwrite {

namespace {
const char kRotationLetters[] = "NBIR";
const int32_t kFullTurn = 3600;

int32_t Grey(uint32_t color) {
    int32_t grey = MulDiv(color & 0xFF, 30, 100) + MulDiv((color >> 8) & 0xFF, 59, 100) +
                   MulDiv((color >> 16) & 0xFF, 11, 100);
    return std::min(grey, 255);
}

void WriteColorTriple(extstream& stream, uint32_t color, bool monochrome) {
    color &= kWhite;
    if (monochrome) {
        int32_t g = Grey(color);
        stream << g << "," << g << "," << g << ",";
    } else {
        stream << static_cast<int32_t>(color & 0xFF) << ","
               << static_cast<int32_t>((color >> 8) & 0xFF) << ","
               << static_cast<int32_t>((color >> 16) & 0xFF) << ",";
    }
}

}  // namespace

std::string CheckObjectName(const extstream& stream, const std::string& name) {
    return stream.CheckObjectName(name);
}

char RotationLetter(int32_t tenthsOfDegree) {
    int32_t angle = tenthsOfDegree % kFullTurn;
    if (angle < 0)
        angle += kFullTurn;
    return kRotationLetters[((angle + 450) / 900) % 4];
}

void WriteFieldColor(extstream& stream, uint32_t color, uint32_t background, int32_t alpha,
                     bool monochrome) {
    stream.WriteFormatCommand("F(C");
    WriteColorTriple(stream, color, monochrome);
    stream << "255"
           << ",D,";
    WriteColorTriple(stream, background, monochrome);
    stream << alpha << ",D";
}

}  // namespace fieldwrite
