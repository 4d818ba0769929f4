// field_line: a straight line of a page as a ZPL graphic box of zero width or height (^GB),
// a diagonal one as ^GD leaning left or right, with the ESC/Label field colour, "W" for white
// and ^FR for the reverse colour.
#pragma once

#include "FieldContext.h"

#include <cstdint>

class extstream;

// The framework's line data, in dots.
struct LineShape {
    int32_t X = 0, Y = 0;    // start
    int32_t X2 = 0, Y2 = 0;  // end
    int32_t Length = 0;
    int32_t Thickness = 1;
    bool Diagonal = false;
    bool Vertical = false;
    int32_t Color = 0;  // as for boxes
};

class field_line {
public:
    field_line(const LineShape& shape, bool escLabel) : m_shape(shape), m_escLabel(escLabel) {}
    virtual ~field_line() = default;

    // Writes in phase -1 only.
    virtual void Phase(int32_t phase, extstream& stream, const FieldOptions& options) const;
    void Write(extstream& stream, const FieldOptions& options) const;

private:
    LineShape m_shape;
    bool m_escLabel;
};
