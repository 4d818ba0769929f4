// The framework's colour picture: rows, crop and destination.
#include "Path_Image.h"

#include <algorithm>
#include <cstring>

Path_Image::Path_Image(int32_t width, int32_t height, int32_t bitsPerPixel,
                       std::vector<uint8_t> pixels, int32_t x, int32_t y)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_bitsPerPixel(bitsPerPixel),
      m_pixels(std::move(pixels)) {
    const size_t full = static_cast<size_t>(GetByteWidth()) * static_cast<size_t>(m_height);
    if (m_pixels.size() < full)
        m_pixels.resize(full, 0xFF);
    m_dest.Left = x;
    m_dest.Top = y;
    m_dest.Right = x + m_width - 1;
    m_dest.Bottom = y + m_height - 1;
}

int32_t Path_Image::GetByteWidth() const {
    return m_bitsPerPixel > 0 ? m_width * (m_bitsPerPixel / 8) : 0;
}

const uint8_t* Path_Image::Scanline(int32_t row) const {
    if (row < 0 || row >= m_height || GetByteWidth() == 0)
        return nullptr;
    return m_pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(GetByteWidth());
}

bool Path_Image::CopyScanline(int32_t row, uint8_t* out) const {
    const uint8_t* line = Scanline(row);
    if (!line || !out)
        return false;
    std::memcpy(out, line, static_cast<size_t>(GetByteWidth()));
    return true;
}

bool Path_Image::Crop(const Rect& pageRect) {
    const int32_t left = std::max(pageRect.Left, m_dest.Left);
    const int32_t top = std::max(pageRect.Top, m_dest.Top);
    const int32_t right = std::min(pageRect.Right, m_dest.Right);
    const int32_t bottom = std::min(pageRect.Bottom, m_dest.Bottom);
    const int32_t n = m_bitsPerPixel / 8;
    if (left > right || top > bottom || n <= 0)
        return false;
    const int32_t width = right - left + 1, height = bottom - top + 1;
    const int32_t fromX = left - m_dest.Left, fromY = top - m_dest.Top;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * n * height);
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(&pixels[static_cast<size_t>(r) * width * n],
                    Scanline(fromY + r) + static_cast<size_t>(fromX) * n,
                    static_cast<size_t>(width) * n);
    m_pixels.swap(pixels);
    m_width = width;
    m_height = height;
    m_dest = Rect{left, top, right, bottom};
    return true;
}
