// Compression for graphic downloads. Encode replaces the buffer by a 12-byte header of ours
// followed by a zlib stream (RFC 1950) of the original bytes; callers that need the bare zlib
// stream (the :Z64: graphic encoding, PNG data) remove the first kHeaderSize bytes.
// Header: "PLZ1", original length (32-bit little-endian), zlib stream length (32-bit LE).
#pragma once

#include "PellmarCoreApi.h"

class PELLMAR_CORE_API LZ77 {
public:
    enum : size_t { kHeaderSize = 12 };
    // zlib's level: on label bitmaps 7 comes within a few per cent of 9 at a fraction of its
    // time (zpl_print/bench prints both).
    enum : int { kLevel = 7 };

    // False (buffer untouched) when compression fails or the input exceeds 32 bits.
    static bool Encode(ByteBuffer& buffer);
    // Reverses Encode (header checked); false and buffer untouched on bad data.
    static bool Decode(ByteBuffer& buffer);
};
