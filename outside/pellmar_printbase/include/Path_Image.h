// Path_Image: a colour picture of a page as the framework hands it to a print device. Pixels
// are rows from top to bottom with no padding: GetByteWidth() = width x (bits per pixel / 8).
// A 24-bit pixel is three bytes in the order red, green, blue (a PNG's order, and what the
// colour system's RGB triplets read); a 32-bit pixel adds a fourth byte the framework does not
// read. The destination rectangle is where the picture lands on the page, in dots, edges
// included; this framework draws pictures at their own size (one pixel per dot). Plain data
// on the device's thread.
#pragma once

#include "PellmarPrintBaseApi.h"

#include <cstdint>
#include <vector>

class PELLMAR_PRINT_API Path_Image {
public:
    struct Rect {
        int32_t Left = 0, Top = 0, Right = -1, Bottom = -1;  // inclusive
    };
    enum : int32_t { kBitsRGB24 = 24, kBitsRGB32 = 32 };

    Path_Image() = default;
    // A picture of width x height pixels placed with its top left at (x, y); the pixels are
    // taken as they are (short data reads as white rows).
    Path_Image(int32_t width, int32_t height, int32_t bitsPerPixel, std::vector<uint8_t> pixels,
               int32_t x, int32_t y);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    int32_t GetByteWidth() const;
    const Rect& GetDestRect() const { return m_dest; }

    // Keeps only the pixels that the given page rectangle covers of the destination rectangle
    // (and moves the destination with them); false, leaving the picture as it was, when the
    // two do not meet.
    bool Crop(const Rect& pageRect);
    // The same as a new picture, copying only the part kept (empty when they do not meet).
    Path_Image Cropped(const Rect& pageRect) const;
    void SetDestRect(const Rect& rect) { m_dest = rect; }
    // The row's GetByteWidth() bytes; false for a row outside the picture.
    bool CopyScanline(int32_t row, uint8_t* out) const;
    const uint8_t* Scanline(int32_t row) const;

private:
    int32_t m_width = 0, m_height = 0;
    int32_t m_bitsPerPixel = kBitsRGB24;
    std::vector<uint8_t> m_pixels;
    Rect m_dest;
};
