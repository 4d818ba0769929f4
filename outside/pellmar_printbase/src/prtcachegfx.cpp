// Bitmap placement and the cached bitmap of the printing base.
#include "prtcachegfx.h"

#include "prtdev.h"

// An empty bitmap has no placement and gives null, so callers must test the result. Otherwise only
// the position is carried over.
std::unique_ptr<GraphicsTransform> TransformGraphics(prtdev& /*device*/, const SBITMAP& bitmap,
                                                     int /*flags*/) {
    if (bitmap.Width <= 0 || bitmap.Height <= 0)
        return nullptr;
    return std::unique_ptr<GraphicsTransform>(new GraphicsTransform(bitmap.X, bitmap.Y));
}

std::unique_ptr<GraphicsTransform> TransformGraphics(prtdev& /*device*/, const Path_Image& picture,
                                                     int /*flags*/) {
    if (picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return nullptr;
    // After a Crop this is the corner of the part that remains.
    const Path_Image::Rect& dest = picture.GetDestRect();
    return std::unique_ptr<GraphicsTransform>(new GraphicsTransform(dest.Left, dest.Top));
}

prtcachegfx::~prtcachegfx() = default;
prtcachegfx_RGB24::~prtcachegfx_RGB24() = default;

// Stores the sizes unchecked; HasAllRows is what compares them with the data.
void prtcachegfx::SetBits(std::vector<uint8_t> bits, int32_t rows, int32_t bytesPerRow) {
    m_bits = std::move(bits);
    m_rows = rows;
    m_bytesPerRow = bytesPerRow;
}

// Surplus bytes are accepted, missing ones are not: 200 rows of 100 bytes need at least 20000.
bool prtcachegfx::HasAllRows() const {
    return m_rows > 0 && m_bytesPerRow > 0 &&
           m_bits.size() >= static_cast<size_t>(m_rows) * static_cast<size_t>(m_bytesPerRow);
}
