// Base64 of RFC 4648: standard alphabet, "=" padding, no line breaks.
#pragma once

#include "OString.h"

class PELLMAR_CORE_API Base64 {
public:
    // Replaces the bytes by their Base64 text (ASCII bytes).
    static void Encode(ByteBuffer& buffer);
    static std::string Encode(const void* data, size_t length);
    // Writes the text at out ((length + 2) / 3 * 4 characters, no terminating zero) and
    // answers its length.
    static size_t Encode(const void* data, size_t length, char* out);
    // Replaces Base64 text by its bytes; false and buffer untouched on bad text.
    static bool Decode(ByteBuffer& buffer);
};
