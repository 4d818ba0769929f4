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

namespace {

// The segments of QR Code manual input; false when a byte run is longer than its count takes.
bool ManualSegments(const std::string& data, char separator, std::string& out) {
    const size_t kMaxByteRun = 9999;  // four count digits
    out.clear();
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
            if (run.size() > kMaxByteRun)
                return false;
            char count[16];
            std::snprintf(count, sizeof(count), "B%04u", static_cast<unsigned>(run.size()));
            out += count + run;
        }
        i = end;
    }
    return true;
}

}  // namespace

size_t prtfield_barcode::QRCodeManualSize(const std::string& data, char separator) {
    std::string out;
    return ManualSegments(data, separator, out) ? out.size() + 1 : 0;
}

bool prtfield_barcode::QRCodeManual(const std::string& data, char* buffer, size_t size,
                                    char separator) {
    if (size == 0)
        return false;
    buffer[0] = '\0';
    std::string out;
    if (!ManualSegments(data, separator, out) || out.size() + 1 > size)
        return false;
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return true;
}
