// PBM header and rows of both forms.
#include "PbmImage.h"

#include <cctype>
#include <limits>

namespace {

constexpr long kMaxSide = 32767;  // an SBITMAP side is 32-bit, a printer page far smaller

struct Reader {
    const std::string& s;
    size_t at = 0;
    void SkipSpaceAndComments() {
        while (at < s.size()) {
            if (s[at] == '#') {
                while (at < s.size() && s[at] != '\n' && s[at] != '\r')
                    ++at;
            } else if (std::isspace(static_cast<unsigned char>(s[at]))) {
                ++at;
            } else {
                return;
            }
        }
    }
    bool Number(long& value) {
        SkipSpaceAndComments();
        if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at])))
            return false;
        value = 0;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
            value = value * 10 + (s[at++] - '0');
            if (value > kMaxSide)
                return false;
        }
        return true;
    }
};

}  // namespace

bool ParsePbm(const std::string& bytes, SBITMAP& out, std::string& error) {
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '4' && bytes[1] != '1')) {
        error = "not a PBM image (P4 or P1)";
        return false;
    }
    const bool binary = bytes[1] == '4';
    Reader r{bytes, 2};
    long width = 0, height = 0;
    if (!r.Number(width) || !r.Number(height) || width < 1 || height < 1) {
        error = "bad PBM size (1 to 32767 dots each way)";
        return false;
    }
    SBITMAP b;
    b.Width = static_cast<int32_t>(width);
    b.Height = static_cast<int32_t>(height);
    const size_t perRow = static_cast<size_t>(b.BytesPerRow());
    const size_t total = perRow * static_cast<size_t>(height);
    if (binary) {
        // Exactly one white-space byte ends the header.
        if (r.at >= bytes.size() || !std::isspace(static_cast<unsigned char>(bytes[r.at]))) {
            error = "bad PBM header";
            return false;
        }
        ++r.at;
        if (bytes.size() - r.at < total) {
            error = "PBM rows end early";
            return false;
        }
        // Byte pointers: one block copy, not a conversion byte by byte.
        const uint8_t* rows = reinterpret_cast<const uint8_t*>(bytes.data()) + r.at;
        b.Bits.assign(rows, rows + total);
        // Padding bits are no dots.
        if (width % 8 != 0)
            for (size_t row = 0; row < static_cast<size_t>(height); ++row)
                b.Bits[row * perRow + perRow - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
    } else {
        b.Bits.assign(total, 0);
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x) {
                r.SkipSpaceAndComments();
                if (r.at >= bytes.size() || (bytes[r.at] != '0' && bytes[r.at] != '1')) {
                    error = "PBM dots end early or hold other than 0 and 1";
                    return false;
                }
                if (bytes[r.at++] == '1')
                    b.Bits[y * perRow + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
    }
    out = std::move(b);
    return true;
}
