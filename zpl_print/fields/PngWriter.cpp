// The PNG writer over the framework's CRC-32.
#include "PngWriter.h"

#include "CRC.h"

namespace png {
namespace {

// Shifting brings the bytes down most significant first, so the output does not depend on the
// host's byte order: 13 goes out as 00 00 00 0D.
void PutBE32(ByteBuffer& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Length, type, data and the CRC of type and data.
void PutChunk(ByteBuffer& out, const char type[4], const uint8_t* data, size_t size) {
    PutBE32(out, static_cast<uint32_t>(size));
    // Kept as an offset, not a pointer, because the inserts below may reallocate the buffer. The
    // CRC starts here, so it leaves out the length but covers the four type bytes.
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size)
        out.insert(out.end(), data, data + size);
    PutBE32(out, CRC32(out.data() + typeAt, 4 + size, 0));
}

}  // namespace

ByteBuffer BuildPNG(uint32_t rowBytes, uint32_t rows, const ByteBuffer& compressed) {
    ByteBuffer header;
    // The width in pixels: rows of 300 bytes give 100.
    PutBE32(header, rowBytes / kBytesPerPixel);
    PutBE32(header, rows);
    const uint8_t format[5] = {kBitDepth, kColorTypeRGB, 0, 0, 0};  // deflate, adaptive, none
    header.insert(header.end(), format, format + sizeof(format));

    ByteBuffer file;
    // Reserves the exact final size, so appending the chunks does not reallocate.
    file.reserve(compressed.size() + kFileOverhead);
    file.insert(file.end(), kSignature, kSignature + sizeof(kSignature));
    PutChunk(file, "IHDR", header.data(), header.size());
    PutChunk(file, "IDAT", compressed.data(), compressed.size());
    PutChunk(file, "IEND", nullptr, 0);
    return file;
}

}  // namespace png
