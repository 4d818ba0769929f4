// PNG files for the print host's picture objects, decoded by the Windows Imaging Component
// (part of Windows) into the framework's 24-bit pictures (red, green, blue bytes). Any PNG
// that WIC reads will do; transparency is dropped. Runs on the caller's thread, which this
// module initialises for COM while it decodes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedPicture {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;  // rows top to bottom, 3 bytes a pixel, no padding
};

// False with a message when the bytes are not an image WIC can read.
bool DecodePng(const std::string& bytes, DecodedPicture& out, std::string& error);
