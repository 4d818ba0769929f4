// Test-only readers of the graphics a job carries, written apart from the module's encoders:
// finds a download (~DG) with its recall (^XG) or an inline ^GFB field, and decodes
// hexadecimal, compressed hexadecimal (counts G-Y and g-z, ",", "!", ":"), :B64: and :Z64:
// (CRC-16 checked, Base64, inflate) back to the bits.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace graphicstest {

struct Graphic {
    bool Inline = false;
    std::string Name;
    size_t Total = 0;
    int32_t BytesPerRow = 0;
    std::string Data;
    int32_t X = -1, Y = -1;
};

inline bool Number(const std::string& s, size_t& at, size_t& value) {
    size_t start = at;
    value = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9')
        value = value * 10 + static_cast<size_t>(s[at++] - '0');
    return at > start;
}

// The field origin written last before position at.
inline void OriginBefore(const std::string& s, size_t at, Graphic& g) {
    const size_t fo = s.rfind("^FO", at);
    if (fo == std::string::npos)
        return;
    size_t p = fo + 3, x = 0, y = 0;
    if (Number(s, p, x) && p < s.size() && s[p] == ',' && Number(s, ++p, y)) {
        g.X = static_cast<int32_t>(x);
        g.Y = static_cast<int32_t>(y);
    }
}

inline bool FindGraphic(const std::string& s, Graphic& g, std::string& error) {
    size_t at = s.find("~DG");
    if (at != std::string::npos) {
        const size_t comma = s.find(',', at);
        g.Name = s.substr(at + 3, comma - at - 3);
        size_t p = comma + 1, perRow = 0;
        if (!Number(s, p, g.Total) || s[p] != ',' || !Number(s, ++p, perRow) || s[p] != ',') {
            error = "bad ~DG header";
            return false;
        }
        g.BytesPerRow = static_cast<int32_t>(perRow);
        const size_t end = s.find("\r\n", p);
        g.Data = s.substr(p + 1, end - p - 1);
        const size_t xg = s.find("^XG" + g.Name + ",1,1", end);
        if (xg == std::string::npos) {
            error = "no ^XG recalls " + g.Name;
            return false;
        }
        OriginBefore(s, xg, g);
        return true;
    }
    at = s.find("^GFB,");
    if (at == std::string::npos) {
        error = "no graphic in the job";
        return false;
    }
    g.Inline = true;
    size_t p = at + 5, again = 0, perRow = 0;
    if (!Number(s, p, g.Total) || s[p] != ',' || !Number(s, ++p, again) || s[p] != ',' ||
        !Number(s, ++p, perRow) || s[p] != ',' || again != g.Total) {
        error = "bad ^GFB header";
        return false;
    }
    g.BytesPerRow = static_cast<int32_t>(perRow);
    g.Data = s.substr(p + 1, g.Total);
    OriginBefore(s, at, g);
    return true;
}

inline int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline bool DecodeCompressedHex(const std::string& data, size_t total, int32_t perRow,
                                std::vector<uint8_t>& bits, std::string& error) {
    const size_t width = static_cast<size_t>(perRow) * 2;
    std::vector<std::string> rows;
    std::string row;
    size_t count = 0;
    for (char c : data) {
        if (c == ':') {
            if (!row.empty() || rows.empty() || count) {
                error = "\":\" inside a row";
                return false;
            }
            rows.push_back(rows.back());
            continue;
        }
        if (c == ',' || c == '!') {
            row.append(width - row.size(), c == ',' ? '0' : 'F');
        } else if (c >= 'G' && c <= 'Y') {
            count += static_cast<size_t>(c - 'G' + 1);
            continue;
        } else if (c >= 'g' && c <= 'z') {
            count += static_cast<size_t>(c - 'g' + 1) * 20;
            continue;
        } else if (HexValue(c) >= 0) {
            row.append(count ? count : 1, c);
            count = 0;
        } else {
            error = std::string("unexpected character ") + c;
            return false;
        }
        if (row.size() > width) {
            error = "a row runs past its width";
            return false;
        }
        if (row.size() == width) {
            rows.push_back(row);
            row.clear();
        }
    }
    if (!row.empty() || rows.size() * static_cast<size_t>(perRow) != total) {
        error = "rows do not add up to the size";
        return false;
    }
    bits.clear();
    for (const std::string& r : rows)
        for (size_t i = 0; i < r.size(); i += 2)
            bits.push_back(static_cast<uint8_t>(HexValue(r[i]) * 16 + HexValue(r[i + 1])));
    return true;
}

inline bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    uint32_t buffer = 0;
    int bitsHeld = 0;
    out.clear();
    for (char c : text) {
        if (c == '=')
            break;
        const size_t v = alphabet.find(c);
        if (v == std::string::npos)
            return false;
        buffer = (buffer << 6) | static_cast<uint32_t>(v);
        bitsHeld += 6;
        if (bitsHeld >= 8) {
            bitsHeld -= 8;
            out.push_back(static_cast<uint8_t>(buffer >> bitsHeld));
        }
    }
    return true;
}

// CRC-16 with polynomial 0x1021, seed 0, bit by bit.
inline uint16_t Crc16(const std::string& text) {
    uint16_t crc = 0;
    for (unsigned char c : text) {
        crc ^= static_cast<uint16_t>(c << 8);
        for (int i = 0; i < 8; ++i)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

inline bool DecodeGraphic(const Graphic& g, std::vector<uint8_t>& bits, std::string& error) {
    if (g.Inline) {
        bits.assign(g.Data.begin(), g.Data.end());
        return true;
    }
    const bool z64 = g.Data.compare(0, 5, ":Z64:") == 0;
    if (!z64 && g.Data.compare(0, 5, ":B64:") != 0)
        return DecodeCompressedHex(g.Data, g.Total, g.BytesPerRow, bits, error);
    const size_t colon = g.Data.rfind(':');
    const std::string text = g.Data.substr(5, colon - 5);
    char crc[8];
    std::snprintf(crc, sizeof(crc), "%04X", Crc16(text));
    if (g.Data.substr(colon + 1) != crc) {
        error = "CRC " + g.Data.substr(colon + 1) + " is not " + crc;
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!DecodeBase64(text, bytes)) {
        error = "bad Base64";
        return false;
    }
    if (!z64) {
        bits = bytes;
        return true;
    }
    bits.assign(g.Total, 0);
    uLongf size = static_cast<uLongf>(g.Total);
    if (uncompress(bits.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK ||
        size != g.Total) {
        error = "the :Z64: data does not inflate to the size";
        return false;
    }
    return true;
}

}  // namespace graphicstest
