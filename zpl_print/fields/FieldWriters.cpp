// Rotation letters, field origins, the ESC/Label field colour and the text data writer.
#include "FieldWriters.h"

#include "extstream.h"

#include <windows.h>

#include <algorithm>

namespace fieldwrite {

namespace {
const char kRotationLetters[] = "NBIR";
const int32_t kFullTurn = 3600;
const char kWildcards[] = "*?";

void WriteOrigin(extstream& stream, const char* command, int32_t x, int32_t y) {
  stream.WriteFormatCommand(command);
  stream << std::max(0, x - stream.m_horizontalOffset) << "," << stream.TranslateVerticalPositionDots(y)
         << endl;
}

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
    stream << static_cast<int32_t>(color & 0xFF) << "," << static_cast<int32_t>((color >> 8) & 0xFF) << ","
           << static_cast<int32_t>((color >> 16) & 0xFF) << ",";
  }
}

void WriteHexPrefixCommand(extstream& stream) {
  std::string command = "FH";
  command += stream.GetFieldHexPrefix();
  stream.WriteFormatCommand(command.c_str());
}
}  // namespace

std::string CheckObjectName(const extstream& stream, const std::string& name) {
  if (name.empty())
    return "Font name is empty";
  const char prefixes[] = {stream.GetFormatPrefix(), stream.GetControlPrefix(), stream.GetFieldHexPrefix(),
                           extstream::kDefaultFormatPrefix, extstream::kDefaultControlPrefix,
                           extstream::kDefaultFieldHexPrefix};
  for (char ch : name) {
    const uint8_t byte = static_cast<uint8_t>(ch);
    if (byte < 0x20 || byte >= 0x7F)
      return "Font name \"" + name + "\" holds a control or non-ASCII byte";
    for (const char* w = kWildcards; *w; ++w)
      if (ch == *w)
        return "Font name \"" + name + "\" holds a wildcard";
    for (char prefix : prefixes)
      if (ch == prefix)
        return "Font name \"" + name + "\" holds a command prefix";
    if (ch == ',')
      return "Font name \"" + name + "\" holds a parameter separator";
  }
  return std::string();
}

char RotationLetter(int32_t tenthsOfDegree) {
  int32_t angle = tenthsOfDegree % kFullTurn;
  if (angle < 0)
    angle += kFullTurn;
  return kRotationLetters[((angle + 450) / 900) % 4];
}

void WriteFieldOrigin(extstream& stream, int32_t x, int32_t y) { WriteOrigin(stream, "FO", x, y); }
void WriteTextOrigin(extstream& stream, int32_t x, int32_t y) { WriteOrigin(stream, "FT", x, y); }

void WriteFieldColor(extstream& stream, uint32_t color, uint32_t background, int32_t alpha,
                     bool monochrome) {
  stream.WriteFormatCommand("F(C");
  WriteColorTriple(stream, color, monochrome);
  stream << "255" << ",D,";
  WriteColorTriple(stream, background, monochrome);
  stream << alpha << ",D";
}

void WriteFieldData(extstream& stream, const std::string& data, uint16_t flags) {
  if (flags & kDataUtf8) {
    // UTF-8 goes unchanged, except bytes that would end the field or that a 7-bit line
    // cannot carry.
    const bool escape = stream.NeedsHexEscape(data);
    if (escape)
      WriteHexPrefixCommand(stream);
    stream.WriteFormatCommand("F8");
    stream.WriteFormatCommand("FD");
    if (escape)
      stream.WriteEscaped(data);
    else
      stream << data;
  } else if (flags & kDataHasHexEscapes) {
    WriteHexPrefixCommand(stream);
    stream.WriteFormatCommand("FD");
    stream << data;
  } else if (flags & kDataHexAll) {
    WriteHexPrefixCommand(stream);
    stream.WriteFormatCommand("FD");
    stream.WriteHexData(data);
  } else if (!(flags & kDataUnchanged) && stream.NeedsHexEscape(data)) {
    WriteHexPrefixCommand(stream);
    stream.WriteFormatCommand("FD");
    stream.WriteEscaped(data);
  } else {
    stream.WriteFormatCommand("FD");
    stream << data;
  }
}

}  // namespace fieldwrite
