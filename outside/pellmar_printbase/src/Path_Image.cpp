// The framework's colour picture: rows, crop and destination.
#include "Path_Image.h"

#include <algorithm>
#include <cstring>

// Negative sizes become 0, so the byte counts computed from them can't turn into huge unsigned
// values.
Path_Image::Path_Image(int32_t width, int32_t height, int32_t bitsPerPixel,
                       std::vector<uint8_t> pixels, int32_t x, int32_t y)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_bitsPerPixel(bitsPerPixel),
      m_pixels(std::move(pixels)) {
    // Short pixel data is padded with 0xFF up to the full size, which keeps every row that
    // Scanline hands out inside the buffer.
    const size_t full = static_cast<size_t>(GetByteWidth()) * static_cast<size_t>(m_height);
    if (m_pixels.size() < full)
        m_pixels.resize(full, 0xFF);
    // Right and Bottom are inclusive: x 10 with width 100 gives Right 109.
    m_dest.Left = x;
    m_dest.Top = y;
    m_dest.Right = x + m_width - 1;
    m_dest.Bottom = y + m_height - 1;
}

// Rows are packed without padding: 100 pixels at 24 bits take 300 bytes. Depths below 8 bits give
// 0, which makes Scanline return null.
int32_t Path_Image::GetByteWidth() const {
    return m_bitsPerPixel > 0 ? m_width * (m_bitsPerPixel / 8) : 0;
}

const uint8_t* Path_Image::Scanline(int32_t row) const {
    if (row < 0 || row >= m_height || GetByteWidth() == 0)
        return nullptr;
    return m_pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(GetByteWidth());
}

// The caller's buffer must hold GetByteWidth() bytes.
bool Path_Image::CopyScanline(int32_t row, uint8_t* out) const {
    const uint8_t* line = Scanline(row);
    if (!line || !out)
        return false;
    std::memcpy(out, line, static_cast<size_t>(GetByteWidth()));
    return true;
}

Path_Image Path_Image::Cropped(const Rect& pageRect) const {
    Path_Image part;
    // Intersects the two inclusive rectangles. A picture over 10 to 109 cut by 50 to 200 leaves 50
    // to 109.
    const int32_t left = std::max(pageRect.Left, m_dest.Left);
    const int32_t top = std::max(pageRect.Top, m_dest.Top);
    const int32_t right = std::min(pageRect.Right, m_dest.Right);
    const int32_t bottom = std::min(pageRect.Bottom, m_dest.Bottom);
    const int32_t n = m_bitsPerPixel / 8;
    part.m_bitsPerPixel = m_bitsPerPixel;
    if (left > right || top > bottom || n <= 0)
        return part;
    const int32_t width = right - left + 1, height = bottom - top + 1;
    // Turns page positions into picture positions: in that example the width is 60 and copying
    // starts at column 40.
    const int32_t fromX = left - m_dest.Left, fromY = top - m_dest.Top;
    part.m_pixels.resize(static_cast<size_t>(width) * n * height);
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(&part.m_pixels[static_cast<size_t>(r) * width * n],
                    Scanline(fromY + r) + static_cast<size_t>(fromX) * n,
                    static_cast<size_t>(width) * n);
    part.m_width = width;
    part.m_height = height;
    part.m_dest = Rect{left, top, right, bottom};
    return part;
}

// Without overlap the picture stays unchanged and the result is false.
bool Path_Image::Crop(const Rect& pageRect) {
    Path_Image part = Cropped(pageRect);
    if (part.m_width == 0)
        return false;
    *this = std::move(part);
    return true;
}
