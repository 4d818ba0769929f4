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

std::string CheckStoredName(const extstream& stream, const std::string& name) {
    const std::string why = stream.CheckObjectName(name);
    if (!why.empty())
        return why;
    const size_t kMaxName = 16, kMaxExtension = 3, kShown = 40;
    auto word = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    size_t at = 0;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        at = 2;
    const size_t dot = name.find('.', at);
    const std::string stem =
        name.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    const bool fits =
        !stem.empty() && stem.size() <= kMaxName && std::all_of(stem.begin(), stem.end(), word) &&
        (dot == std::string::npos || (!extension.empty() && extension.size() <= kMaxExtension &&
                                      std::all_of(extension.begin(), extension.end(), word)));
    if (fits)
        return std::string();
    const std::string shown =
        name.size() > kShown
            ? name.substr(0, kShown) + "... (" + std::to_string(name.size()) + " characters)"
            : name;
    return "Name \"" + shown +
           "\" is not a name the printer stores: 1 to 16 letters, digits or _, with an "
           "optional drive (E:) and extension (.ZPL)";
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
