// Check values. CRC16 is CRC-16/XMODEM (polynomial 0x1021, no reflection, no final xor;
// "123456789" gives 0x31C3 with seed 0), as the ZPL :B64:/:Z64: encodings carry it.
// CRC32 is zlib's crc32 (0xCBF43926 for "123456789" with seed 0); a block split in two gives
// the same value when the first result is passed as the seed of the second.
#pragma once

#include "PellmarCoreApi.h"

PELLMAR_CORE_API uint16_t CRC16(const void* data, size_t length, uint16_t seed);
PELLMAR_CORE_API uint32_t CRC32(const void* data, size_t length, uint32_t seed);
