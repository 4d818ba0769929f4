// field_box: a rectangle, rounded rectangle, circle or ellipse of a page as a ZPL graphic
// box (^GB), circle (^GC) or ellipse (^GE), with the ESC/Label field colour on ESC/Label
// models, "W" for white and ^FR for the reverse colour. The text field also uses one as the
// black background of reverse-printed text.
#pragma once

#include "FieldContext.h"

#include <cstdint>

class extstream;

// The framework's box data, in dots.
struct BoxShape {
    enum Kind { Rectangle, RoundedRectangle, Circle, Ellipse };
    Kind Shape = Rectangle;
    int32_t X = 0, Y = 0;
    int32_t Width = 0, Height = 0;
    bool Filled = false;
    int32_t Thickness = 1;
    int32_t Color = 0;       // 24-bit, red low; 0xFFFFFF white; -1 reverse
    int32_t Radius = 0;      // rounded rectangles
    uint32_t FillColor = 0;  // ESC/Label background
};

class field_box {
public:
    // Most rounding a ZPL box takes.
    static constexpr int32_t kMaxRounding = 8;

    field_box(const BoxShape& shape, bool escLabel) : m_shape(shape), m_escLabel(escLabel) {}
    virtual ~field_box() = default;

    // Writes in phase -1 only.
    virtual void Phase(int32_t phase, extstream& stream, const FieldOptions& options) const;
    void Write(extstream& stream, const FieldOptions& options) const;

    const BoxShape& Shape() const { return m_shape; }

private:
    BoxShape m_shape;
    bool m_escLabel;
};
