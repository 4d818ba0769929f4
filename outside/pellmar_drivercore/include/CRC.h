// Check values. CRC16 is CRC-16/XMODEM (polynomial 0x1021, no reflection, no final xor;
// "123456789" gives 0x31C3 with seed 0), as the ZPL :B64:/:Z64: encodings carry it.
// CRC32 is zlib's crc32 (0xCBF43926 for "123456789" with seed 0); a block split in two gives
// the same value when the first result is passed as the seed of the second.
#pragma once

#include "PellmarCoreApi.h"

#include <type_traits>

PELLMAR_CORE_API uint16_t CRC16(const void* data, size_t length, uint16_t seed);
PELLMAR_CORE_API uint32_t CRC32(const void* data, size_t length, uint32_t seed);

// A CRC32 over values fed one after another, each as its bytes in memory: the same as CRC32
// of those bytes laid end to end. Pages keeping values outside the configuration record
// answer the framework's change detection with it.
class CRC32_Calculator {
public:
    explicit CRC32_Calculator(uint32_t seed = 0) : m_crc(seed) {}
    void Add(const void* data, size_t length) { m_crc = CRC32(data, length, m_crc); }
    template <class T>
    CRC32_Calculator& operator<<(const T& value) {
        static_assert(std::is_arithmetic<T>::value, "numbers and flags only");
        Add(&value, sizeof value);
        return *this;
    }
    uint32_t GetCRC() const { return m_crc; }

private:
    uint32_t m_crc;
};
