// Page-field wrappers of the box, line, text and barcode fields.
#include "FieldAdapters.h"

#include "extstream.h"

#include <algorithm>
#include <cstdlib>

namespace {
bool IsJobStream(const extstream& job, const prtstream& stream) {
    return static_cast<const prtstream*>(&job) == &stream;
}
}  // namespace

BoxShape BoxShapeFrom(const UTBoxData& data) {
    BoxShape shape;
    shape.Shape = data.Rounding > 0 ? BoxShape::RoundedRectangle : BoxShape::Rectangle;
    shape.X = data.X;
    shape.Y = data.Y;
    shape.Width = data.Width;
    shape.Height = data.Height;
    shape.Thickness = data.Thickness;
    shape.Radius = data.Rounding;
    // A line as thick as the short side fills the box.
    shape.Filled = data.Thickness >= std::min(data.Width, data.Height);
    return shape;
}

LineShape LineShapeFrom(const UTLineData& data) {
    LineShape shape;
    shape.Thickness = data.Thickness;
    shape.X2 = data.X2;
    shape.Y2 = data.Y2;
    if (data.Y1 == data.Y2) {
        shape.X = std::min(data.X1, data.X2);
        shape.Y = data.Y1;
        shape.Length = std::abs(data.X2 - data.X1);
    } else if (data.X1 == data.X2) {
        shape.X = data.X1;
        shape.Y = std::min(data.Y1, data.Y2);
        shape.Length = std::abs(data.Y2 - data.Y1);
        shape.Vertical = true;
    } else {
        shape.X = data.X1;
        shape.Y = data.Y1;
        shape.Diagonal = true;
    }
    return shape;
}

void ZplBoxField::Phase(prtstream& stream, int phase) {
    if (IsJobStream(m_stream, stream))
        m_field.Phase(phase, m_stream, m_options);
}

void ZplLineField::Phase(prtstream& stream, int phase) {
    if (IsJobStream(m_stream, stream))
        m_field.Phase(phase, m_stream, m_options);
}

void ZplTextField::Phase(prtstream& stream, int phase) {
    if (!IsJobStream(m_stream, stream))
        return;
    if (phase == PhaseWrite)
        if (std::optional<field_box> box = m_field.ReverseBox())
            box->Phase(phase, m_stream, m_options);
    m_field.Phase(phase, m_stream, m_job, m_options);
}

void ZplBarcodeField::Phase(prtstream& stream, int phase) {
    if (IsJobStream(m_stream, stream))
        m_field.Phase(phase, m_stream, m_job, m_options);
}
