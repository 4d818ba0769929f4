// The framework's barcode field and its QR Code manual-input segments.
#include "prtfield_barcode.h"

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

bool prtfield_barcode::QRCodeManual(const std::string& data, char* buffer, size_t size,
                                    char separator) {
    if (size == 0)
        return false;
    buffer[0] = '\0';
    std::string out;
    for (size_t i = 0; i < data.size();) {
        const SegmentMode mode = ModeOf(data[i]);
        size_t end = i + 1;
        while (end < data.size() && ModeOf(data[end]) == mode)
            ++end;
        if (!out.empty())
            out += separator;
        const std::string run = data.substr(i, end - i);
        if (mode == Numeric) {
            out += "N" + run;
        } else if (mode == Alphanumeric) {
            out += "A" + run;
        } else {
            char count[16];
            std::snprintf(count, sizeof(count), "B%04u", static_cast<unsigned>(run.size()));
            out += count + run;
        }
        i = end;
    }
    if (out.size() + 1 > size)
        return false;
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return true;
}
