// Base64 (RFC 4648, standard alphabet, padded, no line breaks).
#include "Base64.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(uint8_t c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
}  // namespace

size_t Base64::Encode(const void* data, size_t length, char* out) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    char* const begin = out;
    size_t i = 0;
    for (; i + 3 <= length; i += 3, out += 4) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 63];
        out[2] = kAlphabet[(v >> 6) & 63];
        out[3] = kAlphabet[v & 63];
    }
    if (length - i == 1) {
        const uint32_t v = uint32_t(p[i]) << 16;
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 63];
        out[2] = '=';
        out[3] = '=';
        out += 4;
    } else if (length - i == 2) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8);
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 63];
        out[2] = kAlphabet[(v >> 6) & 63];
        out[3] = '=';
        out += 4;
    }
    return static_cast<size_t>(out - begin);
}

std::string Base64::Encode(const void* data, size_t length) {
    std::string out((length + 2) / 3 * 4, '\0');
    if (!out.empty())
        Encode(data, length, &out[0]);
    return out;
}

void Base64::Encode(ByteBuffer& buffer) {
    std::string text = Encode(buffer.data(), buffer.size());
    buffer.assign(text.begin(), text.end());
}

bool Base64::Decode(ByteBuffer& buffer) {
    if (buffer.size() % 4 != 0)
        return false;
    ByteBuffer out;
    out.reserve(buffer.size() / 4 * 3);
    for (size_t i = 0; i < buffer.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            uint8_t c = buffer[i + k];
            if (c == '=' && i + 4 == buffer.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else if (pad || (v[k] = Value(c)) < 0) {
                return false;
            }
        }
        uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<uint8_t>(n >> 16));
        if (pad < 2)
            out.push_back(static_cast<uint8_t>(n >> 8));
        if (pad < 1)
            out.push_back(static_cast<uint8_t>(n));
    }
    buffer.swap(out);
    return true;
}
