// Graphic downloads in the four encodings, the recall and the inline binary field.
#include "field_image.h"

#include "ExtStreamWriters.h"
#include "extstream.h"

#include "Base64.h"
#include "CRC.h"
#include "CacheEngineBase.h"
#include "LZ77.h"
#include "prtdev.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// Each byte's two upper-case hexadecimal digits, high nibble first, at twice its value: one
// copy of two characters per byte.
struct HexPairTable {
    char Pairs[512];
    HexPairTable() {
        static const char kDigits[] = "0123456789ABCDEF";
        for (int byte = 0; byte < 256; ++byte) {
            Pairs[2 * byte] = kDigits[byte >> 4];
            Pairs[2 * byte + 1] = kDigits[byte & 0x0F];
        }
    }
};
const HexPairTable kHexPairs;

// Long texts go to the stream a piece at a time: its buffer then never grows past what it
// hands on at once, and no text of the whole graphic is ever made.
constexpr size_t kStreamPieceBytes = 16 * 1024;

// Base64 text written as the bytes come, a whole number of three bytes at a time (so the
// pieces' texts join into the text of the whole), with the CRC of the text written so far.
class Base64Pieces {
public:
    explicit Base64Pieces(extstream& stream) : m_stream(stream) {}
    void Add(const char* bytes, size_t count) {
        while (count) {
            const size_t take = std::min(count, sizeof(m_raw) - m_used);
            std::memcpy(m_raw + m_used, bytes, take);
            m_used += take;
            bytes += take;
            count -= take;
            if (m_used == sizeof(m_raw))
                Flush();
        }
    }
    // Writes the rest (padded) and answers the CRC of the whole text.
    uint16_t Finish() {
        Flush();
        return m_crc;
    }

private:
    void Flush() {
        const std::string text = Base64::Encode(m_raw, m_used);
        m_crc = CRC16(text.data(), text.size(), m_crc);
        m_stream.write(text.data(), text.size());
        m_used = 0;
    }
    extstream& m_stream;
    char m_raw[kStreamPieceBytes / 4 * 3];  // its text is one piece
    size_t m_used = 0;
    uint16_t m_crc = 0;
};

// The digits of count bytes, written at out (two per byte).
void ToHexPairs(const char* bytes, size_t count, char* out) {
    for (size_t i = 0; i < count; ++i, out += 2)
        std::memcpy(out, &kHexPairs.Pairs[2 * static_cast<uint8_t>(bytes[i])], 2);
}

// Run counts of compressed hexadecimal: 1-19 and 20-380 in steps of 20; "z" is 400.
const char kUnitCounts[] = "GGHIJKLMNOPQRSTUVWXY";
const char kTwentyCounts[] = "gghijklmnopqrstuvwxyz";
constexpr size_t kFullCount = 400;
constexpr char kFullCountLetter = 'z';
constexpr char kZerosToRowEnd = ',';
constexpr char kOnesToRowEnd = '!';
constexpr char kSameRow = ':';

void AppendRun(std::string& out, char digit, size_t run) {
    if (run <= 2) {
        out.append(run, digit);
        return;
    }
    out.append(run / kFullCount, kFullCountLetter);
    const size_t rest = run % kFullCount;
    if (rest >= 20)
        out += kTwentyCounts[rest / 20];
    if (rest % 20 != 0)
        out += kUnitCounts[rest % 20];
    out += digit;
}

void CompressRow(const std::string& hex, std::string& out) {
    out.clear();
    const size_t n = hex.size();
    for (size_t i = 0; i < n;) {
        const char digit = hex[i];
        size_t j = i + 1;
        while (j < n && hex[j] == digit)
            ++j;
        const size_t run = j - i;
        if (j == n && run >= 2 && (digit == '0' || digit == 'F')) {
            if (run % 2 != 0)
                out += digit;
            out += digit == '0' ? kZerosToRowEnd : kOnesToRowEnd;
            return;
        }
        AppendRun(out, digit, run);
        i = j;
    }
}

}  // namespace

int16_t ResolveGraphicEncoding(int16_t recordEncoding, bool modelTakesZ64) {
    if (recordEncoding == kGraphicByModel)
        return modelTakesZ64 ? kGraphicZ64 : kGraphicCompressedHex;
    return recordEncoding;
}

field_image::field_image(extstream& stream, int32_t x, int32_t y, int16_t encoding,
                         const prtcachegfx& bitmap)
    : m_stream(stream), m_x(x), m_y(y), m_encoding(encoding), m_rowCount(bitmap.GetRows()),
      m_bytesPerRow(bitmap.GetBytesPerRow()) {
    Bounds bounds;
    bounds.Left = x;
    bounds.Top = y;
    bounds.Right = x + m_bytesPerRow * 8 - 1;
    bounds.Bottom = y + m_rowCount - 1;
    SetBounds(bounds);
    if (!bitmap.HasAllRows())
        return;
    try {
        m_rows.resize(m_rowCount);
        for (int32_t r = 0; r < m_rowCount; ++r) {
            const char* row = reinterpret_cast<const char*>(bitmap.Row(r));
            m_rows[r].assign(row, row + m_bytesPerRow);
            m_checksum = CRC32(row, m_bytesPerRow, m_checksum);
        }
    } catch (const std::bad_alloc&) {
        return;  // not valid: dropped by its sender
    }
    m_valid = 1;
}

field_image::~field_image() = default;

uint32_t field_image::GetDataSize() const {
    return static_cast<uint32_t>(m_rowCount) * static_cast<uint32_t>(m_bytesPerRow);
}

void field_image::ToHexRows() {
    for (std::string& row : m_rows) {
        std::string hex(row.size() * 2, '\0');
        ToHexPairs(row.data(), row.size(), &hex[0]);
        row.swap(hex);
    }
}

void field_image::CompressHexRows() {
    std::string scratch;
    scratch.reserve(size_t(m_bytesPerRow) * 4 + 1);
    for (std::string& row : m_rows) {
        CompressRow(row, scratch);
        row.assign(scratch);  // never longer than the text it replaces
    }
    for (size_t r = m_rows.size(); r-- > 1;)
        if (m_rows[r] == m_rows[r - 1])
            m_rows[r].assign(1, kSameRow);
}

void field_image::WriteHexText(extstream& stream) const {
    // One pass over the rows into a buffer the stream takes whole when it fills; a row longer
    // than the buffer goes in pieces.
    char text[kStreamPieceBytes];
    size_t used = 0;
    for (const std::string& row : m_rows)
        for (size_t at = 0; at < row.size();) {
            const size_t take = std::min(row.size() - at, (sizeof(text) - used) / 2);
            ToHexPairs(row.data() + at, take, text + used);
            used += 2 * take;
            at += take;
            if (used + 2 > sizeof(text)) {
                stream.write(text, used);
                used = 0;
            }
        }
    stream.write(text, used);
}

OString field_image::GraphicName() const {
    const CacheEngineBase* engine = GetCacheEngine();
    const CacheRecord_Graphic* record = GetCacheRecord();
    return engine && record ? engine->Name(*record) : OString();
}

void field_image::WriteDownload(extstream& stream) {
    if (m_downloaded || !m_valid || m_encoding == kGraphicInlineBinary)
        return;
    m_downloaded = 1;
    CacheRecord_Graphic* record = GetCacheRecord();
    if (!record || record->Downloaded)
        return;             // the printer holds it: recalled by name
    ByteBuffer compressed;  // :Z64:'s data
    try {
        if (m_encoding == kGraphicCompressedHex) {
            ToHexRows();
            CompressHexRows();
        } else if (m_encoding == kGraphicZ64) {
            compressed.reserve(GetDataSize());
            for (const std::string& row : m_rows)
                compressed.insert(compressed.end(), row.begin(), row.end());
            if (!LZ77::Encode(compressed)) {
                m_valid = 0;
                return;
            }
            compressed.erase(compressed.begin(), compressed.begin() + LZ77::kHeaderSize);
        }
    } catch (const std::bad_alloc&) {
        m_valid = 0;
        return;
    }
    stream.WriteControlCommand("DG");
    stream << GraphicName() << "," << GetDataSize() << "," << m_bytesPerRow << ",";
    if (m_encoding == kGraphicHex) {
        WriteHexText(stream);
    } else if (m_encoding == kGraphicB64 || m_encoding == kGraphicZ64) {
        stream << (m_encoding == kGraphicZ64 ? ":Z64:" : ":B64:");
        Base64Pieces text(stream);
        if (m_encoding == kGraphicZ64)
            text.Add(reinterpret_cast<const char*>(compressed.data()), compressed.size());
        else
            for (const std::string& row : m_rows)
                text.Add(row.data(), row.size());
        char crc[8];
        std::snprintf(crc, sizeof(crc), "%04X", text.Finish());
        stream << ":" << crc;
    } else {
        for (const std::string& row : m_rows)
            stream << row;
    }
    stream << endl;
    record->Downloaded = true;
}

void field_image::WriteField(extstream& stream) {
    if (!m_valid)
        return;
    ExtStreamWriters::WriteFieldOrigin(stream, m_x, m_y);
    if (m_encoding == kGraphicInlineBinary) {
        stream.WriteFormatCommand("GF");
        stream << "B," << GetDataSize() << "," << GetDataSize() << "," << m_bytesPerRow << ",";
        for (const std::string& row : m_rows)
            stream.write_raw(row.data(), row.size());
        stream << endl;
        return;
    }
    stream.WriteFormatCommand("XG");
    stream << GraphicName() << ",1,1";
    stream.EndField();
}

void field_image::Phase(prtstream& stream, int phase) {
    if (&stream != &m_stream)
        return;
    if (phase == PhaseImagesNow || phase == PhaseImagesStored)
        WriteDownload(m_stream);
    else if (phase == PhaseWrite)
        WriteField(m_stream);
}

void field_cache_image::Take(prtdev& device, SBITMAP& bitmap) {
    std::unique_ptr<GraphicsTransform> placed = TransformGraphics(device, bitmap, 0);
    if (!placed)
        return;
    m_x = placed->GetX(0);
    m_y = placed->GetY(0);
    SetBits(bitmap.StealData(), bitmap.Height, bitmap.BytesPerRow());
    m_valid = HasAllRows() ? 1 : 0;  // short data is no bitmap: nothing reads past it
    if (m_valid)
        m_caching = device.GetGraphicCaching();
}

void field_cache_image::Send(prtdev& device, int32_t x, int32_t y) {
    if (!m_valid)
        return;
    std::unique_ptr<field_image> image(new field_image(
        m_stream, x, y, ResolveGraphicEncoding(m_recordEncoding, m_modelTakesZ64), *this));
    if (!image->IsValid())
        return;
    if (CacheEngineBase* engine = device.GetCacheEngine())
        engine->UseGraphic(m_stream, *image, m_caching);
    device.AddField(image.release(), 0);
}

std::string DrawBitmap(prtdev& device, extstream& stream, SBITMAP& bitmap, int16_t recordEncoding,
                       bool modelTakesZ64) {
    if (bitmap.Width <= 0 || bitmap.Height <= 0)
        return "the bitmap has no dots (width " + std::to_string(bitmap.Width) + ", height " +
               std::to_string(bitmap.Height) + ")";
    const size_t expected =
        static_cast<size_t>(bitmap.BytesPerRow()) * static_cast<size_t>(bitmap.Height);
    if (bitmap.Bits.size() < expected)
        return "the bitmap's data (" + std::to_string(bitmap.Bits.size()) +
               " bytes) is shorter than its width and height take (" + std::to_string(expected) +
               " bytes)";
    std::unique_ptr<field_cache_image> cached(
        new field_cache_image(stream, recordEncoding, modelTakesZ64));
    cached->Take(device, bitmap);
    if (!cached->IsValid())
        return "the bitmap could not be taken";
    const int32_t x = cached->GetX(), y = cached->GetY();
    if (cached->GetCaching() != 0 && device.GetCacheEngine()) {
        device.GetCacheEngine()->AddPendingGraphic(std::move(cached), x, y);
        return std::string();
    }
    cached->Send(device, x, y);
    return std::string();
}
