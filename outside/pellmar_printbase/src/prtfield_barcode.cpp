// The framework's barcode field and its QR Code manual-input segments.
#include "prtfield_barcode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const int32_t kQuarterTurn = 900, kFullTurn = 3600;
const char kQRAlphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

enum SegmentMode { Numeric, Alphanumeric, Bytes };

SegmentMode ModeOf(char c) {
    if (c >= '0' && c <= '9')
        return Numeric;
    if (c != '\0' && std::strchr(kQRAlphanumeric, c))
        return Alphanumeric;
    return Bytes;
}

}  // namespace

prtfield_barcode::prtfield_barcode(const BarcodeData1D& data)
    : m_object(data), m_options1D(data.GetBarcode()), m_is2D(false) {}

prtfield_barcode::prtfield_barcode(const BarcodeData2D& data)
    : m_object(data), m_options2D(data.GetBarcode()), m_is2D(true) {}

prtfield_barcode::~prtfield_barcode() = default;

int32_t prtfield_barcode::GetRotation() const {
    int32_t angle = m_object.Rotation % kFullTurn;
    if (angle < 0)
        angle += kFullTurn;
    return ((angle + kQuarterTurn / 2) / kQuarterTurn) % 4;
}

bool prtfield_barcode::HasExternalData() const {
    for (const TextSubString& piece : m_object.SubStrings)
        if (piece.External)
            return true;
    return false;
}

namespace {

// QR Code manual input as the printer's normal manual mode takes it: one character mode for
// the whole data, the narrowest that holds every character (N digits, A alphanumeric, B with
// a four-digit count and bytes), as an encoder joins short runs into their neighbour's mode.
// False when the bytes are more than the count takes.
bool ManualSegments(const std::string& data, std::string& out) {
    const size_t kMaxBytes = 9999;  // four count digits
    out.clear();
    if (data.empty())
        return true;
    SegmentMode mode = Numeric;
    for (char c : data)
        mode = std::max(mode, ModeOf(c));
    if (mode == Numeric) {
        out = "N" + data;
    } else if (mode == Alphanumeric) {
        out = "A" + data;
    } else {
        if (data.size() > kMaxBytes)
            return false;
        char count[16];
        std::snprintf(count, sizeof(count), "B%04u", static_cast<unsigned>(data.size()));
        out = count + data;
    }
    return true;
}

}  // namespace

size_t prtfield_barcode::QRCodeManualSize(const std::string& data, char /*separator*/) {
    std::string out;
    return ManualSegments(data, out) ? out.size() + 1 : 0;
}

bool prtfield_barcode::QRCodeManual(const std::string& data, char* buffer, size_t size,
                                    char /*separator*/) {
    if (size == 0)
        return false;
    buffer[0] = '\0';
    std::string out;
    if (!ManualSegments(data, out) || out.size() + 1 > size)
        return false;
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return true;
}
