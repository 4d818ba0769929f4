// Rotation letters, object names and the ESC/Label field colour.
#include "FieldWriters.h"

#include "extstream.h"

#include <windows.h>

#include <algorithm>

namespace fieldwrite {

namespace {
const char kRotationLetters[] = "NBIR";
const int32_t kFullTurn = 3600;
const char kWildcards[] = "*?";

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
    if (name.empty())
        return "The name is empty";
    const char prefixes[] = {stream.GetFormatPrefix(),         stream.GetControlPrefix(),
                             stream.GetFieldHexPrefix(),       extstream::kDefaultFormatPrefix,
                             extstream::kDefaultControlPrefix, extstream::kDefaultFieldHexPrefix};
    for (char ch : name) {
        const uint8_t byte = static_cast<uint8_t>(ch);
        if (byte < 0x20 || byte >= 0x7F)
            return "Name \"" + name + "\" holds a control or non-ASCII byte";
        for (const char* w = kWildcards; *w; ++w)
            if (ch == *w)
                return "Name \"" + name + "\" holds a wildcard";
        for (char prefix : prefixes)
            if (ch == prefix)
                return "Name \"" + name + "\" holds a command prefix";
        if (ch == ',')
            return "Name \"" + name + "\" holds a parameter separator";
    }
    return std::string();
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
