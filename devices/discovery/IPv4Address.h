// IPv4Address: one IPv4 address as a value, from the discovery reply that named it to the
// port that is made for it. Its text follows one rule, read by Parse alone: four decimal
// parts 0..255 joined by ".", no part empty, none with a leading zero (some parsers read
// "010" as octal), nothing before, between or after. Any thread.
#pragma once

#include <cstdint>

#include "XStringW.h"

class IPv4Address {
public:
    // An invalid address.
    IPv4Address() {}
    static IPv4Address FromBytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
    // value as in in_addr.s_addr.
    static IPv4Address FromNetworkOrder(uint32_t value);
    // The address of a text that follows the rule, else an invalid address.
    static IPv4Address Parse(const wchar_t* text);
    static IPv4Address Parse(const XStringW& text) { return Parse(text.GetBuffer()); }

    bool IsValid() const { return m_valid; }
    // As in in_addr.s_addr; 0 for an invalid address.
    uint32_t NetworkOrder() const;
    // "a.b.c.d", the form Parse reads; empty for an invalid address.
    XStringW Text() const;

    bool operator==(const IPv4Address& other) const;
    bool operator!=(const IPv4Address& other) const { return !(*this == other); }

private:
    uint8_t m_bytes[4] = {};
    bool m_valid = false;
};
