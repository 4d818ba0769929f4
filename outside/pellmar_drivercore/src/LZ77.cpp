// Graphic-download compression: our 12-byte header, then a zlib stream.
#include "LZ77.h"

#include <zlib.h>

#include <cstring>

namespace {
const char kMagic[4] = {'P', 'L', 'Z', '1'};

void PutLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetLE32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
}  // namespace

bool LZ77::Encode(ByteBuffer& buffer) {
    if (buffer.size() > 0xFFFFFFFFu / 2)
        return false;
    uLong bound = compressBound(static_cast<uLong>(buffer.size()));
    ByteBuffer out(kHeaderSize + bound);
    uLongf packed = bound;
    if (compress2(out.data() + kHeaderSize, &packed, buffer.data(),
                  static_cast<uLong>(buffer.size()), kLevel) != Z_OK)
        return false;
    std::memcpy(out.data(), kMagic, 4);
    PutLE32(out.data() + 4, static_cast<uint32_t>(buffer.size()));
    PutLE32(out.data() + 8, static_cast<uint32_t>(packed));
    out.resize(kHeaderSize + packed);
    buffer.swap(out);
    return true;
}

bool LZ77::Decode(ByteBuffer& buffer) {
    if (buffer.size() < kHeaderSize || std::memcmp(buffer.data(), kMagic, 4) != 0)
        return false;
    uint32_t original = GetLE32(buffer.data() + 4);
    uint32_t packed = GetLE32(buffer.data() + 8);
    if (packed != buffer.size() - kHeaderSize)
        return false;
    ByteBuffer out(original ? original : 1);
    uLongf size = original;
    if (uncompress(out.data(), &size, buffer.data() + kHeaderSize, packed) != Z_OK ||
        size != original)
        return false;
    out.resize(original);
    buffer.swap(out);
    return true;
}
