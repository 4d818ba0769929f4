// The one reading of an IPv4 address text; see IPv4Address.h.
#include "IPv4Address.h"

#include <cstring>

IPv4Address IPv4Address::FromBytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    IPv4Address address;
    address.m_bytes[0] = a;
    address.m_bytes[1] = b;
    address.m_bytes[2] = c;
    address.m_bytes[3] = d;
    address.m_valid = true;
    return address;
}

IPv4Address IPv4Address::FromNetworkOrder(uint32_t value) {
    uint8_t b[4];
    std::memcpy(b, &value, sizeof(b));  // network order is the dotted order in memory
    return FromBytes(b[0], b[1], b[2], b[3]);
}

IPv4Address IPv4Address::Parse(const wchar_t* text) {
    IPv4Address address;
    const wchar_t* p = text;
    if (!p)
        return address;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *p++ != L'.')
            return address;
        const wchar_t* start = p;
        int value = 0;
        while (*p >= L'0' && *p <= L'9' && p - start < 3)
            value = value * 10 + (*p++ - L'0');
        const int digits = static_cast<int>(p - start);
        if (digits == 0 || value > 255 || (digits > 1 && *start == L'0'))
            return address;
        address.m_bytes[part] = static_cast<uint8_t>(value);
    }
    if (*p != 0)
        return IPv4Address();  // a fourth digit, a port, a space: not an address
    address.m_valid = true;
    return address;
}

uint32_t IPv4Address::NetworkOrder() const {
    uint32_t value = 0;
    if (m_valid)
        std::memcpy(&value, m_bytes, sizeof(value));
    return value;
}

XStringW IPv4Address::Text() const {
    XStringW text;
    if (m_valid)
        text.Format(L"%d.%d.%d.%d", m_bytes[0], m_bytes[1], m_bytes[2], m_bytes[3]);
    return text;
}

bool IPv4Address::operator==(const IPv4Address& other) const {
    return m_valid == other.m_valid && std::memcmp(m_bytes, other.m_bytes, sizeof(m_bytes)) == 0;
}
