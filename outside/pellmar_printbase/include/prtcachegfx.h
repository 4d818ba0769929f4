// The printing base's bitmap objects: the placement of a drawn bitmap or colour picture on the
// printer (TransformGraphics), the cached bitmap or picture a module keeps until it sends it
// (prtcachegfx, prtcachegfx_RGB24) and the image field of a page (prtfield_image), which the
// cache engine links to the record of the graphic stored on the printer. Plain objects on the
// device's thread.
#pragma once

#include "PellmarPrintBaseApi.h"
#include "Path_Image.h"
#include "PrintData.h"
#include "prtfield.h"

#include <cstdint>
#include <memory>
#include <vector>

class prtdev;
class CacheEngineBase;
struct CacheRecord_Graphic;

// Where a drawn bitmap lands on the printer's page (dots).
class PELLMAR_PRINT_API GraphicsTransform {
public:
    GraphicsTransform(int32_t x, int32_t y) : m_x(x), m_y(y) {}
    // The origin of a piece of the bitmap (this framework places it in one piece: 0).
    int32_t GetX(int piece) const { return piece == 0 ? m_x : 0; }
    int32_t GetY(int piece) const { return piece == 0 ? m_y : 0; }

private:
    int32_t m_x, m_y;
};

// The placement of the bitmap, or null when it has nothing to print (no rows or no width).
PELLMAR_PRINT_API std::unique_ptr<GraphicsTransform>
TransformGraphics(prtdev& device, const SBITMAP& bitmap, int flags);
// The same for a colour picture: its destination's top left, or null when it has no pixels.
PELLMAR_PRINT_API std::unique_ptr<GraphicsTransform>
TransformGraphics(prtdev& device, const Path_Image& picture, int flags);

// A bitmap kept by the module until it is sent (at once, or from the cache engine's list).
class PELLMAR_PRINT_API prtcachegfx {
public:
    prtcachegfx() = default;
    virtual ~prtcachegfx();
    prtcachegfx(const prtcachegfx&) = delete;
    prtcachegfx& operator=(const prtcachegfx&) = delete;

    virtual void Send(prtdev& device, int32_t x, int32_t y) = 0;
    // Moves x down to a byte boundary of the row (what a download can place).
    virtual int32_t AdjustX_ByteBoundary(int32_t x) const { return x - x % 8; }

    void SetBits(std::vector<uint8_t> bits, int32_t rows, int32_t bytesPerRow);
    int32_t GetRows() const { return m_rows; }
    int32_t GetBytesPerRow() const { return m_bytesPerRow; }
    // True when the data holds every row in full (and there is at least one).
    bool HasAllRows() const;
    const uint8_t* Row(int32_t row) const { return m_bits.data() + size_t(row) * m_bytesPerRow; }

private:
    std::vector<uint8_t> m_bits;
    int32_t m_rows = 0;
    int32_t m_bytesPerRow = 0;
};

// A colour picture kept by the module until it is sent; whole pixels are whole bytes, so
// any x is a byte boundary.
class PELLMAR_PRINT_API prtcachegfx_RGB24 : public prtcachegfx {
public:
    explicit prtcachegfx_RGB24(Path_Image picture) : m_picture(std::move(picture)) {}
    ~prtcachegfx_RGB24() override;
    int32_t AdjustX_ByteBoundary(int32_t x) const override { return x; }
    const Path_Image& GetPicture() const { return m_picture; }

private:
    Path_Image m_picture;
};

// An image field: knows its bounds and, once the cache engine took it, the engine and the
// record of its graphic on the printer (null when the graphic is never stored).
class PELLMAR_PRINT_API prtfield_image : public prtfield {
public:
    struct Bounds {
        int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    };

    bool IsGraphicsField() const { return true; }
    void UpdateCacheEngine(CacheEngineBase* engine, CacheRecord_Graphic* record) {
        m_engine = engine;
        m_record = record;
    }
    CacheEngineBase* GetCacheEngine() const { return m_engine; }
    CacheRecord_Graphic* GetCacheRecord() const { return m_record; }
    const Bounds& GetBounds() const { return m_bounds; }
    void SetBounds(const Bounds& bounds) { m_bounds = bounds; }

    // What the engine keys a graphic by.
    virtual uint32_t GetDataSize() const = 0;
    virtual uint32_t GetChecksum() const = 0;
    // False for a graphic that is written inline and never stored on the printer.
    virtual bool IsStoredGraphic() const = 0;

private:
    CacheEngineBase* m_engine = nullptr;
    CacheRecord_Graphic* m_record = nullptr;
    Bounds m_bounds;
};
