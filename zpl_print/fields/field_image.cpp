// Graphic downloads in the four encodings, the recall and the inline binary field.
#include "field_image.h"

#include "ExtStreamWriters.h"
#include "extstream.h"

#include "Base64.h"
#include "CRC.h"
#include "CacheEngineBase.h"
#include "LZ77.h"
#include "prtdev.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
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

// Text collected into one piece and handed to the stream when the piece is full.
class TextPieces {
public:
    explicit TextPieces(extstream& stream) : m_stream(stream) {}
    ~TextPieces() { Flush(); }
    void Add(const char* text, size_t count) {
        if (count > sizeof(m_text) - m_used)
            Flush();
        if (count > sizeof(m_text)) {
            m_stream.write(text, count);
            return;
        }
        std::memcpy(m_text + m_used, text, count);
        m_used += count;
    }
    void Flush() {
        if (m_used)
            m_stream.write(m_text, m_used);
        m_used = 0;
    }

private:
    extstream& m_stream;
    char m_text[kStreamPieceBytes];
    size_t m_used = 0;
};

// Base64 text written as the bytes come, a whole number of three bytes at a time (so the
// pieces' texts join into the text of the whole), with the CRC of the text written so far.
class Base64Pieces {
public:
    explicit Base64Pieces(extstream& stream) : m_stream(stream) {}
    void Add(const uint8_t* bytes, size_t count) {
        if (m_used) {  // complete the piece begun
            const size_t take = std::min(count, sizeof(m_raw) - m_used);
            std::memcpy(m_raw + m_used, bytes, take);
            m_used += take;
            bytes += take;
            count -= take;
            if (m_used < sizeof(m_raw))
                return;
            Write(m_raw, m_used);
            m_used = 0;
        }
        for (; count >= sizeof(m_raw); bytes += sizeof(m_raw), count -= sizeof(m_raw))
            Write(bytes, sizeof(m_raw));  // whole pieces straight from the caller's bytes
        std::memcpy(m_raw, bytes, count);
        m_used = count;
    }
    // Writes the rest (padded) and answers the CRC of the whole text.
    uint16_t Finish() {
        Write(m_raw, m_used);
        m_used = 0;
        return m_crc;
    }

private:
    void Write(const uint8_t* bytes, size_t count) {
        if (!count)
            return;
        const size_t length = Base64::Encode(bytes, count, m_text);
        m_crc = CRC16(m_text, length, m_crc);
        m_stream.write(m_text, length);
    }
    extstream& m_stream;
    uint8_t m_raw[kStreamPieceBytes / 4 * 3];  // its text is one piece
    char m_text[kStreamPieceBytes];
    size_t m_used = 0;
    uint16_t m_crc = 0;
};

// The digits of count bytes, written at out (two per byte).
void ToHexPairs(const uint8_t* bytes, size_t count, char* out) {
    for (size_t i = 0; i < count; ++i, out += 2)
        std::memcpy(out, &kHexPairs.Pairs[2 * bytes[i]], 2);
}

// Run counts of compressed hexadecimal: 1-19 and 20-380 in steps of 20; "z" is 400.
const char kUnitCounts[] = "GGHIJKLMNOPQRSTUVWXY";
const char kTwentyCounts[] = "gghijklmnopqrstuvwxyz";
constexpr size_t kFullCount = 400;
constexpr char kFullCountLetter = 'z';
constexpr char kZerosToRowEnd = ',';
constexpr char kOnesToRowEnd = '!';
constexpr char kSameRow = ':';

char* AppendRun(char* out, char digit, size_t run) {
    if (run <= 2) {
        std::memset(out, digit, run);
        return out + run;
    }
    for (size_t n = run / kFullCount; n; --n)
        *out++ = kFullCountLetter;
    const size_t rest = run % kFullCount;
    if (rest >= 20)
        *out++ = kTwentyCounts[rest / 20];
    if (rest % 20 != 0)
        *out++ = kUnitCounts[rest % 20];
    *out++ = digit;
    return out;
}

// The compressed text of a row's n hexadecimal digits, written at out (never more than n
// characters, so a buffer of the digits' size holds it); answers its length.
size_t CompressRow(const char* hex, size_t n, char* out) {
    char* const begin = out;
    for (size_t i = 0; i < n;) {
        const char digit = hex[i];
        size_t j = i + 1;
        // Long runs (white and black areas) are passed eight digits at a time.
        const uint64_t eight = 0x0101010101010101ull * static_cast<uint8_t>(digit);
        for (uint64_t word; j + 8 <= n; j += 8) {
            std::memcpy(&word, hex + j, 8);
            if (word != eight)
                break;
        }
        while (j < n && hex[j] == digit)
            ++j;
        const size_t run = j - i;
        if (j == n && run >= 2 && (digit == '0' || digit == 'F')) {
            if (run % 2 != 0)
                *out++ = digit;
            *out++ = digit == '0' ? kZerosToRowEnd : kOnesToRowEnd;
            break;
        }
        out = AppendRun(out, digit, run);
        i = j;
    }
    return static_cast<size_t>(out - begin);
}

// The rows as compressed hexadecimal, one row at a time: each row's text, or ":" for a row
// whose text is that of the row above. The buffers are made once for all rows.
class CompressedHexRows {
public:
    explicit CompressedHexRows(size_t bytesPerRow)
        : m_hex(2 * bytesPerRow), m_text(2 * bytesPerRow), m_above(2 * bytesPerRow) {}
    // The text of the next row, valid until the next call.
    std::pair<const char*, size_t> Next(const uint8_t* row, size_t bytes) {
        ToHexPairs(row, bytes, m_hex.data());
        const size_t length = CompressRow(m_hex.data(), 2 * bytes, m_text.data());
        const bool same = m_first == false && length == m_aboveLength &&
                          std::memcmp(m_text.data(), m_above.data(), length) == 0;
        m_first = false;
        m_text.swap(m_above);
        m_aboveLength = length;
        if (same)
            return {&kSameRow, 1};
        return {m_above.data(), length};
    }

private:
    std::vector<char> m_hex, m_text, m_above;
    size_t m_aboveLength = 0;
    bool m_first = true;
};

// :Z64:'s compression: zlib at the framework's level (LZ77::Encode's stream without its
// header), written out as it comes. The compressor's state (some 270 KB) is kept for the next
// graphic: made anew per graphic it costs as much as compressing a label. Taken by one
// graphic at a time; a graphic that finds it taken makes its own.
class Deflater {
public:
    Deflater() = default;
    ~Deflater() {
        if (m_ready)
            deflateEnd(&m_z);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Readies the compressor for a new stream: false when zlib has not the memory.
    bool Start() {
        if (m_ready)
            return deflateReset(&m_z) == Z_OK;
        m_z = z_stream{};
        m_ready = deflateInit(&m_z, LZ77::kLevel) == Z_OK;
        return m_ready;
    }
    // Compresses count bytes after Start; each piece of output goes to sink(bytes, length).
    template <class Sink>
    bool Compress(const uint8_t* bytes, size_t count, Sink&& sink) {
        m_z.next_in = const_cast<Bytef*>(bytes);
        size_t left = count;
        int result = Z_OK;
        do {
            // zlib takes 32-bit counts: the input is given a part at a time.
            if (m_z.avail_in == 0 && left) {
                m_z.avail_in = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
                left -= m_z.avail_in;
            }
            m_z.next_out = m_out;
            m_z.avail_out = sizeof(m_out);
            result = deflate(&m_z, left ? Z_NO_FLUSH : Z_FINISH);
            if (result == Z_STREAM_ERROR)
                return false;
            sink(m_out, sizeof(m_out) - m_z.avail_out);
        } while (result != Z_STREAM_END);
        return true;
    }

private:
    z_stream m_z{};
    bool m_ready = false;
    uint8_t m_out[kStreamPieceBytes / 4 * 3];
};

// The kept compressor, lent to one graphic at a time.
class DeflaterLoan {
public:
    DeflaterLoan() {
        if (!s_inUse.exchange(true)) {
            m_deflater = &Kept();
        } else {
            m_own.reset(new Deflater());
            m_deflater = m_own.get();
        }
    }
    ~DeflaterLoan() {
        if (!m_own)
            s_inUse.store(false);
    }
    Deflater& operator*() { return *m_deflater; }

private:
    static Deflater& Kept() {
        static Deflater deflater;
        return deflater;
    }
    static std::atomic<bool> s_inUse;
    std::unique_ptr<Deflater> m_own;
    Deflater* m_deflater = nullptr;
};
std::atomic<bool> DeflaterLoan::s_inUse{false};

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
    Place();
    if (!bitmap.HasAllRows())
        return;
    try {
        const uint8_t* rows = bitmap.Row(0);
        m_bits.assign(rows, rows + GetDataSize());
    } catch (const std::bad_alloc&) {
        return;  // not valid: dropped by its sender
    }
    m_checksum = CRC32(m_bits.data(), m_bits.size(), 0);  // the rows' CRCs chained
    m_valid = 1;
}

field_image::field_image(extstream& stream, int32_t x, int32_t y, int16_t encoding,
                         std::vector<uint8_t>&& bits, int32_t rows, int32_t bytesPerRow)
    : m_stream(stream), m_bits(std::move(bits)), m_x(x), m_y(y), m_encoding(encoding),
      m_rowCount(rows), m_bytesPerRow(bytesPerRow) {
    Place();
    if (rows <= 0 || bytesPerRow <= 0 || m_bits.size() < GetDataSize())
        return;
    m_bits.resize(GetDataSize());
    m_checksum = CRC32(m_bits.data(), m_bits.size(), 0);
    m_valid = 1;
}

void field_image::Place() {
    Bounds bounds;
    bounds.Left = m_x;
    bounds.Top = m_y;
    bounds.Right = m_x + m_bytesPerRow * 8 - 1;
    bounds.Bottom = m_y + m_rowCount - 1;
    SetBounds(bounds);
}

field_image::~field_image() = default;

uint32_t field_image::GetDataSize() const {
    return static_cast<uint32_t>(m_rowCount) * static_cast<uint32_t>(m_bytesPerRow);
}

const uint8_t* field_image::Row(int32_t row) const {
    return m_bits.data() + static_cast<size_t>(row) * static_cast<size_t>(m_bytesPerRow);
}

std::vector<std::string> field_image::HexRowTexts() const {
    std::vector<std::string> rows;
    for (int32_t r = 0; m_valid && r < m_rowCount; ++r) {
        std::string hex(2 * static_cast<size_t>(m_bytesPerRow), '\0');
        ToHexPairs(Row(r), static_cast<size_t>(m_bytesPerRow), &hex[0]);
        rows.push_back(hex);
    }
    return rows;
}

std::vector<std::string> field_image::CompressedHexRowTexts() const {
    std::vector<std::string> rows;
    if (!m_valid)
        return rows;
    CompressedHexRows coder(static_cast<size_t>(m_bytesPerRow));
    for (int32_t r = 0; r < m_rowCount; ++r) {
        const auto text = coder.Next(Row(r), static_cast<size_t>(m_bytesPerRow));
        rows.emplace_back(text.first, text.second);
    }
    return rows;
}

void field_image::WriteHexText(extstream& stream) const {
    // One pass over the rows into a buffer the stream takes whole when it fills.
    char text[kStreamPieceBytes];
    const size_t perPiece = sizeof(text) / 2;
    for (size_t at = 0; at < m_bits.size(); at += perPiece) {
        const size_t take = std::min(m_bits.size() - at, perPiece);
        ToHexPairs(m_bits.data() + at, take, text);
        stream.write(text, 2 * take);
    }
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
        return;  // the printer holds it: recalled by name
    // What the text needs is had before any of it is written.
    std::unique_ptr<CompressedHexRows> rowCoder;
    std::unique_ptr<DeflaterLoan> deflater;
    try {
        if (m_encoding == kGraphicCompressedHex)
            rowCoder.reset(new CompressedHexRows(static_cast<size_t>(m_bytesPerRow)));
        else if (m_encoding == kGraphicZ64)
            deflater.reset(new DeflaterLoan());
    } catch (const std::bad_alloc&) {
        m_valid = 0;
        return;
    }
    if (deflater && !(**deflater).Start()) {
        m_valid = 0;
        return;
    }
    stream.WriteControlCommand("DG");
    stream << GraphicName() << "," << GetDataSize() << "," << m_bytesPerRow << ",";
    if (m_encoding == kGraphicHex) {
        WriteHexText(stream);
    } else if (m_encoding == kGraphicCompressedHex) {
        TextPieces text(stream);
        for (int32_t r = 0; r < m_rowCount; ++r) {
            const auto row = rowCoder->Next(Row(r), static_cast<size_t>(m_bytesPerRow));
            text.Add(row.first, row.second);
        }
    } else if (m_encoding == kGraphicB64 || m_encoding == kGraphicZ64) {
        stream << (m_encoding == kGraphicZ64 ? ":Z64:" : ":B64:");
        Base64Pieces text(stream);
        if (m_encoding == kGraphicZ64) {
            // One pass: each piece zlib gives is Base64 text and CRC at once.
            const bool compressed = (**deflater)
                                        .Compress(m_bits.data(), m_bits.size(),
                                                  [&text](const uint8_t* bytes, size_t count) {
                                                      text.Add(bytes, count);
                                                  });
            if (!compressed)
                m_valid = 0;  // zlib refused a ready stream: no recall of a graphic cut short
        } else {
            text.Add(m_bits.data(), m_bits.size());
        }
        char crc[8];
        std::snprintf(crc, sizeof(crc), "%04X", text.Finish());
        stream << ":" << crc;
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
        stream.write_raw(m_bits.data(), m_bits.size());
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
    m_bits = bitmap.StealData();
    m_rows = bitmap.Height;
    m_bytesPerRow = bitmap.BytesPerRow();
    // Short data is no bitmap: nothing reads past it.
    m_valid =
        m_rows > 0 && m_bytesPerRow > 0 &&
                m_bits.size() >= static_cast<size_t>(m_rows) * static_cast<size_t>(m_bytesPerRow)
            ? 1
            : 0;
    if (m_valid)
        m_caching = device.GetGraphicCaching();
}

void field_cache_image::Send(prtdev& device, int32_t x, int32_t y) {
    if (!m_valid)
        return;
    m_valid = 0;  // sent: the rows go with the field
    std::unique_ptr<field_image> image(
        new field_image(m_stream, x, y, ResolveGraphicEncoding(m_recordEncoding, m_modelTakesZ64),
                        std::move(m_bits), m_rows, m_bytesPerRow));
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
