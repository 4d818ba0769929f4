// Colour pictures of a page for the colour label printers: the picture is cut into
// rectangles that hold non-white pixels (SplitNonWhiteRegions), each kept as a cached
// picture (field_cache_image_RGB24) until it becomes a colour image field
// (field_image_RGB24). The field converts its rows through the ICC profiles when the record
// asks for it, replaces the printer's spot colours, turns pixels grey on a monochrome device,
// downloads itself as a PNG (~DY) and places itself before the other fields (^IM). The cache
// engine names the graphic. Plain objects on the device's thread.
#pragma once

#include "IccTransform.h"

#include "prtcachegfx.h"
#include "extconfig.h"

#include "OString.h"

#include <cstdint>
#include <vector>

class extconfig;
class extmodel;
class extstream;

// A rectangle of a picture that holds non-white pixels: byte offsets of its first and last
// pixel in a row, and its first and last row.
struct ImageRegion {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Rows closer than this to a region's last row join it when they overlap it.
constexpr int32_t kRegionRowGap = 4;

// The regions of a picture, row by row: a row joins every region it overlaps within
// kRegionRowGap rows (every region when mergeAll is set), else starts one. A pixel is white
// when all its bytes are 0xFF; every pixel of a row is looked at, the last one too.
std::vector<ImageRegion> SplitNonWhiteRegions(const Path_Image& picture, bool mergeAll);

// What a colour field takes from its device for a job.
struct ColorImageContext {
    extstream* Stream = nullptr;
    const extmodel* Model = nullptr;
    const extconfig* Record = nullptr;
    bool Color = false;         // the device prints colour (colour mode 2)
    bool ProfileModel = false;  // a model whose pictures may go through the ICC profiles
    // The device's spot-colour table (8-byte entries) when the device replaces spot colours.
    int32_t SpotColorBytes = 0;
    const uint8_t* SpotColors = nullptr;
};

class field_image_RGB24 : public prtfield_image {
public:
    // Spot-colour table entries: the colour to replace, a spare byte, its replacement, a
    // spare byte.
    static constexpr int32_t kSpotEntryBytes = 8;
    static constexpr int32_t kSpotReplacementAt = 4;
    static constexpr uint32_t kErrorEvents = 0x80000000u;  // the event log's error category
    static constexpr uint16_t kColorCorrectionIcm = extconfig::kCorrectionProfiles;

    // Builds the PNG image data of the picture; not valid for a picture that is not 24-bit,
    // is empty, or whose data could not be compressed.
    field_image_RGB24(const ColorImageContext& context, const Path_Image& picture, int32_t x,
                      int32_t y);
    ~field_image_RGB24() override;

    void Phase(prtstream& stream, int phase) override;
    uint32_t GetDataSize() const override { return static_cast<uint32_t>(m_data.size()); }
    uint32_t GetChecksum() const override { return m_checksum; }
    bool IsStoredGraphic() const override { return true; }

    bool IsValid() const { return m_valid != 0; }
    // Prepares the ICC transform when the model and the record ask for one; false (with the
    // step's message in the stream's event log) leaves the picture unconverted.
    bool ApplyColorProfile(IccTransform& transform) const;
    // The PNG file of the field.
    ByteBuffer BuildPNG() const;

private:
    void ReplaceSpotColors(uint8_t* pixels) const;
    void WriteDownload();
    void WritePlacement();
    OString GraphicName() const;

    const ColorImageContext m_context;
    uint32_t m_rowBytes = 0;
    uint32_t m_rowCount = 0;
    ByteBuffer m_data;  // filtered rows, then their zlib stream
    int32_t m_x, m_y;
    uint8_t m_valid = 0;
    int32_t m_spotColorBytes = 0;
    const uint8_t* m_spotColors = nullptr;
    uint8_t m_downloaded = 0;
    uint32_t m_checksum = 0;
};

// A region of a picture with where it goes and the device's caching value.
class field_cache_image_RGB24 : public prtcachegfx_RGB24 {
public:
    field_cache_image_RGB24(const ColorImageContext& context, Path_Image picture, int32_t x,
                            int32_t y, bool valid, int32_t caching)
        : prtcachegfx_RGB24(std::move(picture)), m_context(context), m_x(x), m_y(y),
          m_valid(valid ? 1 : 0), m_caching(caching) {}

    bool IsValid() const { return m_valid != 0; }
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetCaching() const { return m_caching; }
    // Builds the colour field at x, y, registers it with the cache engine and adds it to the
    // device's page (a field that could not be built is dropped).
    void Send(prtdev& device, int32_t x, int32_t y) override;

private:
    const ColorImageContext m_context;
    int32_t m_x, m_y;
    uint8_t m_valid;
    int32_t m_caching;
};

// The device's Draw(Path_Image): one cached picture per region, placed where the framework
// puts the cropped picture plus the stock's user-defined offset; sent at once when the
// device does not cache graphics, else left with the cache engine.
void DrawPicture(prtdev& device, const ColorImageContext& context, const Path_Image& picture);
