// Monochrome bitmaps of a page: the drawn bitmap kept until it is sent (field_cache_image)
// and the image field it becomes (field_image), which downloads its graphic (~DG) in one of
// four encodings and recalls it in the format (^XG), or writes it inline as a binary graphic
// field (^GFB). The cache engine names the graphic and says whether the printer holds it
// already. Plain objects on the device's thread.
#pragma once

#include "prtcachegfx.h"
#include "extconfig.h"

#include "OString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class extstream;

// The encodings of a graphic (the record's GraphicsEncoding).
enum GraphicEncoding : int16_t {
    // compressed Base64 where the model takes it, else compressed hex
    kGraphicByModel = extconfig::kGraphicsByModel,
    kGraphicHex = extconfig::kGraphicsHex,
    kGraphicCompressedHex = extconfig::kGraphicsCompressedHex,
    kGraphicB64 = extconfig::kGraphicsB64,
    kGraphicZ64 = extconfig::kGraphicsZ64,
    kGraphicInlineBinary = extconfig::kGraphicsInlineBinary,
};

// The encoding a graphic is written in: 0 becomes :Z64: when the model takes it (its "zb64"
// encoding), compressed hexadecimal otherwise.
int16_t ResolveGraphicEncoding(int16_t recordEncoding, bool modelTakesZ64);

class field_image : public prtfield_image {
public:
    // Copies the rows of the cached bitmap; IsValid is false when a row could not be had.
    field_image(extstream& stream, int32_t x, int32_t y, int16_t encoding,
                const prtcachegfx& bitmap);
    // Takes the rows (rows x bytesPerRow bytes, one row after another, all there).
    field_image(extstream& stream, int32_t x, int32_t y, int16_t encoding,
                std::vector<uint8_t>&& bits, int32_t rows, int32_t bytesPerRow);
    ~field_image() override;

    void Phase(prtstream& stream, int phase) override;
    uint32_t GetDataSize() const override;
    uint32_t GetChecksum() const override { return m_checksum; }
    bool IsStoredGraphic() const override { return m_encoding != kGraphicInlineBinary; }

    bool IsValid() const { return m_valid != 0; }
    int16_t GetEncoding() const { return m_encoding; }
    // The rows as text: hexadecimal, and ZPL compressed hexadecimal (row ends in "," or "!",
    // counts G-Y and g-z, ":" for a row equal to the one above), as the download writes them.
    std::vector<std::string> HexRowTexts() const;
    std::vector<std::string> CompressedHexRowTexts() const;

    // Writes the download of the graphic (nothing for inline graphics).
    void WriteDownload(extstream& stream);
    // Writes the field: the recall, or the inline graphic.
    void WriteField(extstream& stream);

private:
    void Place();
    OString GraphicName() const;
    const uint8_t* Row(int32_t row) const;
    // The raw rows as plain hexadecimal text, a buffer at a time.
    void WriteHexText(extstream& stream) const;

    extstream& m_stream;
    std::vector<uint8_t> m_bits;  // the raw rows, one after another
    uint8_t m_valid = 0;
    int32_t m_x, m_y;
    int16_t m_encoding;
    uint8_t m_downloaded = 0;
    int32_t m_rowCount = 0;
    int32_t m_bytesPerRow = 0;
    uint32_t m_checksum = 0;  // of the raw rows, taken when they are copied
};

// The bitmap as the framework drew it, with where it goes and the device's caching value.
class field_cache_image : public prtcachegfx {
public:
    field_cache_image(extstream& stream, int16_t recordEncoding, bool modelTakesZ64)
        : m_stream(stream), m_recordEncoding(recordEncoding), m_modelTakesZ64(modelTakesZ64) {}

    // Takes the bitmap's data: valid when it has a placement and every row in full.
    void Take(prtdev& device, SBITMAP& bitmap);
    bool IsValid() const { return m_valid != 0; }
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetCaching() const { return m_caching; }

    // Builds the image field at x, y, registers it with the cache engine and adds it to the
    // device's page (a field that could not be built is dropped). A cached bitmap is sent
    // once (at once, or from the engine's list, which then drops it): its rows move into the
    // field, and a second Send does nothing.
    void Send(prtdev& device, int32_t x, int32_t y) override;

private:
    extstream& m_stream;
    // The drawn rows, kept here rather than in the base: they move on into the field.
    std::vector<uint8_t> m_bits;
    int32_t m_rows = 0, m_bytesPerRow = 0;
    int16_t m_recordEncoding;
    bool m_modelTakesZ64;
    int32_t m_x = 0, m_y = 0;
    uint8_t m_valid = 0;
    int32_t m_caching = 0;
};

// The device's Draw(SBITMAP): sends the bitmap at once, or leaves it with the cache engine
// while the device caches graphics. A bitmap without dots, or whose data is shorter than its
// width and height, is refused: the answer says why (empty when the bitmap was taken).
std::string DrawBitmap(prtdev& device, extstream& stream, SBITMAP& bitmap, int16_t recordEncoding,
                       bool modelTakesZ64);
