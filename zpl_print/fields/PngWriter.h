// The PNG file of a colour picture: signature, IHDR (8-bit RGB, no interlace), one IDAT chunk
// holding the zlib stream of the filtered rows, IEND. Every number is big-endian; each chunk's
// CRC is zlib's CRC-32 (seed 0) over its type and data, which is the PNG CRC.
#pragma once

#include "OString.h"

#include <cstddef>
#include <cstdint>

namespace png {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColorTypeRGB = 2;
constexpr uint8_t kFilterNone = 0;  // the filter byte before every row
constexpr uint32_t kBytesPerPixel = 3;

// Offsets of the file: the writer's layout, fixed by the picture download.
constexpr size_t kIhdrAt = 8;        // length 13, "IHDR"
constexpr size_t kIhdrDataAt = 16;   // width, height
constexpr size_t kIhdrDepthAt = 24;  // depth, colour type, compression, filter, interlace
constexpr size_t kIhdrCrcAt = 29;
constexpr size_t kIdatAt = 33;  // data length, "IDAT", data
constexpr size_t kIdatDataAt = 41;
constexpr size_t kIhdrDataSize = 13;
constexpr size_t kChunkOverhead = 12;  // length, type, CRC
constexpr size_t kFileOverhead = 57;   // all but the IDAT data
static_assert(kIhdrDataAt == kIhdrAt + 8, "IHDR data follows its length and type");
static_assert(kIhdrCrcAt == kIhdrDataAt + kIhdrDataSize, "IHDR CRC follows its data");
static_assert(kIdatAt == kIhdrCrcAt + 4, "IDAT follows IHDR");
static_assert(kFileOverhead == sizeof(kSignature) + 3 * kChunkOverhead + kIhdrDataSize,
              "signature, three chunks and the header's data");

// The file of a picture whose rows are rowBytes long (RGB, 3 bytes a pixel) and whose zlib
// stream of filtered rows is given; its size is compressed size + kFileOverhead.
ByteBuffer BuildPNG(uint32_t rowBytes, uint32_t rows, const ByteBuffer& compressed);

}  // namespace png
