// Hexadecimal text conversions.
#include "Hex.h"

namespace {
int Digit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

uint32_t Read(const OString& text, int maxDigits) {
    int i = 0;
    while (text[i] == L' ' || text[i] == L'\t')
        ++i;
    if (text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X') && Digit(text[i + 2]) >= 0)
        i += 2;
    uint32_t value = 0;
    for (int n = 0; n < maxDigits; ++n, ++i) {
        int d = Digit(text[i]);
        if (d < 0)
            break;
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    return value;
}
}  // namespace

uint32_t Hex::ToDWORD(const OString& text) {
    return Read(text, 8);
}
uint8_t Hex::ToByte(const OString& text) {
    return static_cast<uint8_t>(Read(text, 2));
}

OString Hex::FromBytes(const void* data, size_t length) {
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring s;
    s.reserve(length * 2);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return OString(std::move(s));
}
