// Check values: CRC-16/XMODEM by table, CRC-32 from zlib.
#include "CRC.h"

#include <zlib.h>

namespace {
// Four tables: t[k][b] is the CRC of the byte b followed by k zero bytes, so that four bytes
// are taken at a time (the value is that of the byte-at-a-time table).
struct Crc16Tables {
    uint16_t t[4][256];
    Crc16Tables() {
        for (int i = 0; i < 256; ++i) {
            uint16_t c = static_cast<uint16_t>(i << 8);
            for (int b = 0; b < 8; ++b)
                c = static_cast<uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
            t[0][i] = c;
        }
        for (int k = 1; k < 4; ++k)
            for (int i = 0; i < 256; ++i)
                t[k][i] = static_cast<uint16_t>((t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 8]);
    }
};
const Crc16Tables kCrc16;
}  // namespace

uint16_t CRC16(const void* data, size_t length, uint16_t seed) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t crc = seed;
    for (; length >= 4; length -= 4, p += 4) {
        // The two CRC bytes fold into the first two data bytes; the other two enter plainly.
        crc = kCrc16.t[3][((crc >> 8) ^ p[0]) & 0xFF] ^ kCrc16.t[2][(crc ^ p[1]) & 0xFF] ^
              kCrc16.t[1][p[2]] ^ kCrc16.t[0][p[3]];
    }
    for (; length; --length, ++p)
        crc = ((crc << 8) ^ kCrc16.t[0][((crc >> 8) ^ *p) & 0xFF]) & 0xFFFF;
    return static_cast<uint16_t>(crc);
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
