// Hexadecimal text conversions. Readers skip leading blanks and an optional "0x", then take
// hex digits (either case) up to the first other character; no digits give 0.
#pragma once

#include "OString.h"

class PELLMAR_CORE_API Hex {
public:
    static uint32_t ToDWORD(const OString& text);  // at most 8 digits are used
    static uint8_t ToByte(const OString& text);    // at most 2 digits are used
    // Upper-case digits, high nibble first, two per byte.
    static OString FromBytes(const void* data, size_t length);
};
