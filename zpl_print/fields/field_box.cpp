// Box, circle and ellipse commands.
#include "field_box.h"

#include "ExtStreamWriters.h"
#include "FieldWriters.h"
#include "extstream.h"

#include "prtfield.h"

#include <windows.h>

#include <algorithm>

using namespace fieldwrite;

void field_box::Phase(int32_t phase, extstream& stream, const FieldOptions& options) const {
    if (phase == PhaseWrite)
        Write(stream, options);
}

void field_box::Write(extstream& stream, const FieldOptions& options) const {
    BoxShape b = m_shape;
    b.Width = ExtStreamWriters::ClampDots(b.Width);
    b.Height = ExtStreamWriters::ClampDots(b.Height);
    b.Thickness = ExtStreamWriters::ClampDots(b.Thickness, 1);
    const bool white = static_cast<uint32_t>(b.Color) == kWhite;
    const bool lineThickness = !b.Filled || m_escLabel;
    ExtStreamWriters::WriteFieldOrigin(stream, b.X, b.Y);
    switch (b.Shape) {
    case BoxShape::Circle:
        stream.WriteFormatCommand("GC");
        stream << b.Width << "," << (lineThickness ? b.Thickness : b.Width);
        if (white)
            stream << ",W";
        break;
    case BoxShape::Ellipse:
        stream.WriteFormatCommand("GE");
        stream << b.Width << "," << b.Height << ","
               << (lineThickness ? b.Thickness : std::max(b.Width, b.Height));
        if (white)
            stream << ",W";
        break;
    case BoxShape::Rectangle:
    case BoxShape::RoundedRectangle: {
        const int32_t smaller = std::min(b.Width, b.Height);
        const bool rounded = b.Shape == BoxShape::RoundedRectangle;
        stream.WriteFormatCommand("GB");
        stream << b.Width << "," << b.Height << "," << (lineThickness ? b.Thickness : smaller);
        if (white || rounded)
            stream << "," << (white ? "W" : "B");
        if (rounded && smaller > 2) {
            // The printer takes 0 to 8; a radius past half the short side is a full rounding.
            int32_t rounding = std::min(MulDiv(b.Radius, 8, smaller / 2), kMaxRounding);
            stream << ",";
            if (rounding > 0)
                stream << rounding;
        }
        break;
    }
    }
    if (m_escLabel)
        WriteFieldColor(stream, static_cast<uint32_t>(b.Color), b.FillColor, b.Filled ? 255 : 0,
                        options.Monochrome());
    if (b.Color == kReverseColor)
        stream.WriteFormatCommand("FR");
    stream.EndField();
}
