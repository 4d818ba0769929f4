// Straight and diagonal line commands.
#include "field_line.h"

#include "ExtStreamWriters.h"
#include "FieldWriters.h"
#include "extstream.h"

#include "prtfield.h"

#include <algorithm>
#include <cstdlib>

using namespace fieldwrite;
using ExtStreamWriters::ClampDots;

void field_line::Phase(int32_t phase, extstream& stream, const FieldOptions& options) const {
    if (phase == PhaseWrite)
        Write(stream, options);
}

void field_line::Write(extstream& stream, const FieldOptions& options) const {
    const LineShape& l = m_shape;
    const bool white = static_cast<uint32_t>(l.Color) == kWhite;
    if (l.Diagonal) {
        const int32_t left = std::min(l.X, l.X2), top = std::min(l.Y, l.Y2);
        const bool cornerIsEnd = (left == l.X && top == l.Y) || (left == l.X2 && top == l.Y2);
        ExtStreamWriters::WriteFieldOrigin(stream, left, top);
        stream.WriteFormatCommand("GD");
        stream << ClampDots(std::llabs(static_cast<int64_t>(l.X2) - l.X)) << ","
               << ClampDots(std::llabs(static_cast<int64_t>(l.Y2) - l.Y)) << ","
               << ClampDots(l.Thickness, 1) << "," << (white ? "W" : "B")
               << (cornerIsEnd ? ",L" : ",R");
    } else {
        ExtStreamWriters::WriteFieldOrigin(stream, l.X, l.Y);
        stream.WriteFormatCommand("GB");
        if (l.Vertical)
            stream << "0," << ClampDots(l.Length) << "," << ClampDots(l.Thickness, 1);
        else
            stream << ClampDots(l.Length) << ",0," << ClampDots(l.Thickness, 1);
        if (white)
            stream << ",W";
    }
    if (m_escLabel)
        WriteFieldColor(stream, static_cast<uint32_t>(l.Color), kWhite, 0, options.Monochrome());
    if (l.Color == kReverseColor)
        stream.WriteFormatCommand("FR");
    stream.EndField();
}
