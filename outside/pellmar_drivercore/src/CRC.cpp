// Check values: CRC-16/XMODEM by table, CRC-32 from zlib.
#include "CRC.h"

#include <zlib.h>

namespace {
struct Crc16Table {
    uint16_t t[256];
    Crc16Table() {
        for (int i = 0; i < 256; ++i) {
            uint16_t c = static_cast<uint16_t>(i << 8);
            for (int b = 0; b < 8; ++b)
                c = static_cast<uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
            t[i] = c;
        }
    }
};
const Crc16Table kCrc16;
}  // namespace

uint16_t CRC16(const void* data, size_t length, uint16_t seed) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint16_t crc = seed;
    for (size_t i = 0; i < length; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ kCrc16.t[((crc >> 8) ^ p[i]) & 0xFF]);
    return crc;
}

uint32_t CRC32(const void* data, size_t length, uint32_t seed) {
    const Bytef* p = static_cast<const Bytef*>(data);
    uLong crc = seed;
    while (length > 0) {  // zlib takes 32-bit lengths
        uInt n = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        crc = crc32(crc, p, n);
        p += n;
        length -= n;
    }
    return static_cast<uint32_t>(crc);
}
