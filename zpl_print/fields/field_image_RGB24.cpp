// Colour pictures: regions, the colour field's rows, its PNG download and its placement.
#include "field_image_RGB24.h"

#include "ExtStreamWriters.h"
#include "PngWriter.h"
#include "PrinterSetup.h"
#include "extconfig.h"
#include "extmodel.h"
#include "extstream.h"

#include "CRC.h"
#include "CacheEngineBase.h"
#include "LZ77.h"
#include "OEventLog.h"
#include "prtdev.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Cuts a picture into its non-white rectangles, turns each into a compressed PNG field, and writes
// that field's download and recall. DrawPicture hands each crop to a cached picture that is sent
// at once or waits with the cache engine; Send then builds the field, whose constructor does all
// the pixel work. The field acts again when the page runs its phases, downloading in an image
// phase and placing before the other fields. Both commands take the name from the cache record, so
// Send registers the field with the engine before adding it to the page.
constexpr uint8_t kWhiteByte = 0xFF;
// Grey of a pixel: red, green and blue weighted 30, 59 and 11 per cent.
constexpr int kGreyWeights[3] = {30, 59, 11};
constexpr int kGreyMax = 255;

// Looks at all n bytes, so a 32-bit pixel of 255, 255, 255, 0 is not white.
bool IsWhite(const uint8_t* pixel, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (pixel[i] != kWhiteByte)
            return false;
    return true;
}

// MulDiv rounds each product on its own before the sum: 10, 20, 30 gives 3 + 12 + 3 = 18, and
// white gives 77 + 150 + 28 = 255, so white stays white.
void MakeGrey(uint8_t* pixel) {
    int grey = 0;
    for (int i = 0; i < 3; ++i)
        grey += MulDiv(pixel[i], kGreyWeights[i], 100);
    const uint8_t g = static_cast<uint8_t>(std::min(grey, kGreyMax));
    pixel[0] = pixel[1] = pixel[2] = g;
}

}  // namespace

std::vector<ImageRegion> SplitNonWhiteRegions(const Path_Image& picture, bool mergeAll) {
    std::vector<ImageRegion> regions;
    const int32_t n = picture.GetBitsPerPixel() / 8;
    const int32_t width = picture.GetByteWidth();
    // Below 8 bits per pixel n is 0 and the scans that step by n would not advance.
    if (n <= 0)
        return regions;
    for (int32_t row = 0; row < picture.GetHeight(); ++row) {
        const uint8_t* line = picture.Scanline(row);
        int32_t left = -1;
        for (int32_t at = 0; at + n <= width; at += n)
            if (!IsWhite(line + at, n)) {
                left = at;
                break;
            }
        if (left < 0)
            continue;
        int32_t right = width - 1;
        // Starts at the last whole pixel (byte 15 of an 18-byte row of 3-byte pixels) and stops at
        // left at the latest, which is known to be non-white. Right is therefore the first byte of
        // the last pixel, and a single pixel has Left equal to Right.
        for (int32_t at = width - (width % n) - n; at >= left; at -= n)
            if (!IsWhite(line + at, n)) {
                right = at;
                break;
            }
        bool widened = false;
        // No break after a match: a row that touches two regions widens both, and they stay
        // separate even when they then overlap.
        for (ImageRegion& region : regions) {
            // A region ending in row 0 still takes row 4, but not row 5.
            const bool recent = region.Bottom + kRegionRowGap >= row;
            const bool overlaps = region.Left <= right && left <= region.Right;
            if (mergeAll || (recent && overlaps)) {
                region.Bottom = row;
                region.Left = std::min(region.Left, left);
                region.Right = std::max(region.Right, right);
                widened = true;
            }
        }
        if (!widened)
            regions.push_back(ImageRegion{left, row, right, row});
    }
    return regions;
}

field_image_RGB24::field_image_RGB24(const ColorImageContext& context, const Path_Image& picture,
                                     int32_t x, int32_t y)
    : m_context(context), m_x(x), m_y(y) {
    const int32_t width = picture.GetWidth(), rows = picture.GetHeight();
    m_rowBytes = static_cast<uint32_t>(picture.GetByteWidth());
    m_rowCount = static_cast<uint32_t>(std::max(rows, 0));
    Bounds bounds;
    bounds.Left = x;
    bounds.Top = y;
    // Bounds are inclusive: a picture 4 dots wide at x 10 ends at 13.
    bounds.Right = x + width - 1;
    bounds.Bottom = y + rows - 1;
    SetBounds(bounds);
    // Rows of anything but 3-byte pixels would make a PNG of the wrong width.
    if (picture.GetBitsPerPixel() != Path_Image::kBitsRGB24 || width <= 0 || rows <= 0)
        return;
    // Only the pointer is kept, so the table must stay alive while the rows are built. A
    // monochrome device leaves it null, so a pixel is either replaced or turned grey, not both.
    if (context.Color && context.SpotColors && context.SpotColorBytes > 0) {
        m_spotColorBytes = context.SpotColorBytes;
        m_spotColors = context.SpotColors;
    }
    try {
        IccTransform transform;
        const bool convert = context.Color && ApplyColorProfile(transform);
        // Each row is preceded by its filter byte: two rows of 10 pixels take 2 x 31 = 62 bytes.
        m_data.assign(static_cast<size_t>(m_rowBytes + 1) * m_rowCount, 0);
        ByteBuffer line(m_rowBytes);
        for (uint32_t r = 0; r < m_rowCount; ++r) {
            uint8_t* out = &m_data[static_cast<size_t>(r) * (m_rowBytes + 1)];
            *out++ = png::kFilterNone;
            const int32_t row = static_cast<int32_t>(r);
            if (convert) {
                if (!picture.CopyScanline(row, line.data()))
                    return;
                if (!transform.TranslateRow(line.data(), out, width))
                    std::memcpy(out, line.data(), m_rowBytes);  // printed unconverted
            } else if (!picture.CopyScanline(row, out)) {
                return;
            }
            // Runs after the profile conversion, so the spot-colour table is compared with the
            // converted colours.
            for (uint32_t at = 0; at < m_rowBytes; at += 3) {
                if (m_spotColors)
                    ReplaceSpotColors(out + at);
                if (!context.Color)
                    MakeGrey(out + at);
            }
        }
        transform.Close();
        if (!LZ77::Encode(m_data))
            return;
        // The encoder works in place and puts its own header first; a PNG needs the bare zlib
        // stream.
        m_data.erase(m_data.begin(), m_data.begin() + LZ77::kHeaderSize);
    } catch (const std::bad_alloc&) {
        return;  // not valid: dropped by its sender
    }
    m_checksum = CRC32(m_data.data(), m_data.size(), 0);
    // Set last, so every early return above leaves the field invalid.
    m_valid = 1;
}

field_image_RGB24::~field_image_RGB24() = default;

void field_image_RGB24::ReplaceSpotColors(uint8_t* pixel) const {
    // The first matching entry wins and ends the search, so a replacement is not replaced again.
    // An incomplete entry at the table's end is ignored.
    for (int32_t at = 0; at + kSpotEntryBytes <= m_spotColorBytes; at += kSpotEntryBytes) {
        const uint8_t* entry = m_spotColors + at;
        if (std::memcmp(entry, pixel, 3) == 0) {
            std::memcpy(pixel, entry + kSpotReplacementAt, 3);
            return;
        }
    }
}

// False without a log entry means no conversion was asked for; a failed Open also gives false, but
// its message is logged.
bool field_image_RGB24::ApplyColorProfile(IccTransform& transform) const {
    const extconfig& record = *m_context.Record;
    if (!m_context.ProfileModel || record.ColorCorrectionMode != kColorCorrectionIcm)
        return false;
    OString message;
    if (transform.Open(OString(record.InputProfile), GetICCProfileName(record, *m_context.Model),
                       record.Intent, message))
        return true;
    OEventLog* log = m_context.Stream->GetEventLog();
    if (log && log->IsLogEnabled(kErrorEvents))
        log->LogErrorEvent(message);
    return false;
}

ByteBuffer field_image_RGB24::BuildPNG() const {
    return png::BuildPNG(m_rowBytes, m_rowCount, m_data);
}

OString field_image_RGB24::GraphicName() const {
    const CacheEngineBase* engine = GetCacheEngine();
    const CacheRecord_Graphic* record = GetCacheRecord();
    return engine && record ? engine->Name(*record) : OString();
}

void field_image_RGB24::WriteDownload() {
    if (m_downloaded || !m_valid)
        return;
    // Set before the record is looked at, so a second image phase writes nothing, whatever happens
    // below.
    m_downloaded = 1;
    CacheRecord_Graphic* record = GetCacheRecord();
    if (!record || record->Downloaded)
        return;  // the printer holds it: placed by name
    ByteBuffer file;
    try {
        file = BuildPNG();
    } catch (const std::bad_alloc&) {
        // Clearing the flag also silences WritePlacement, so the format does not recall a graphic
        // that was not sent.
        m_valid = 0;
        return;
    }
    extstream& stream = *m_context.Stream;
    stream.WriteControlCommand("DY");
    // The size tells the printer how many raw bytes follow; the PNG may hold any byte value, so it
    // bypasses the text output.
    stream << GraphicName() << ",B,P," << static_cast<uint32_t>(file.size()) << ",,";
    stream.write_raw(file.data(), file.size());
    stream << endl;
    record->Downloaded = true;
}

void field_image_RGB24::WritePlacement() {
    if (!m_valid)
        return;
    extstream& stream = *m_context.Stream;
    ExtStreamWriters::WriteFieldOrigin(stream, m_x, m_y);
    stream.WriteFormatCommand("IM");
    stream << GraphicName();
    stream.EndField();
}

void field_image_RGB24::Phase(prtstream& stream, int phase) {
    // Phases of a stream other than the one in the context are ignored.
    if (&stream != m_context.Stream)
        return;
    if (phase == PhaseImagesNow || phase == PhaseImagesStored)
        WriteDownload();
    else if (phase == PhaseBeforeFields)
        WritePlacement();
}

void field_cache_image_RGB24::Send(prtdev& device, int32_t x, int32_t y) {
    if (!m_valid)
        return;
    std::unique_ptr<field_image_RGB24> image(new field_image_RGB24(m_context, GetPicture(), x, y));
    if (!image->IsValid())
        return;
    if (CacheEngineBase* engine = device.GetCacheEngine())
        engine->UseGraphic(*m_context.Stream, *image, m_caching);
    // The page takes ownership here; until then the unique_ptr frees a field that is dropped.
    device.AddField(image.release(), 0);
}

void DrawPicture(prtdev& device, const ColorImageContext& context, const Path_Image& picture) {
    const int32_t n = picture.GetBitsPerPixel() / 8;
    const int32_t caching = device.GetGraphicCaching();
    const Path_Image::Rect& dest = picture.GetDestRect();
    const POINT offset = device.GetStockMetrics().GetWindowsRelativeUserDefinedOffset();
    // A caching device merges all rows, so it gets at most one region.
    for (const ImageRegion& region : SplitNonWhiteRegions(picture, caching != 0)) {
        Path_Image::Rect rect;
        // Region offsets are bytes and become pixels here: bytes 6 to 9 of a 24-bit picture at 100
        // give 102 to 103. When n is 0 there are no regions, so the division is not reached.
        rect.Left = dest.Left + region.Left / n;
        rect.Top = dest.Top + region.Top;
        rect.Right = rect.Left + (region.Right - region.Left) / n;
        rect.Bottom = dest.Top + region.Bottom;
        Path_Image cropped = picture.Cropped(rect);  // copies only the region's pixels
        cropped.SetDestRect(rect);
        const std::unique_ptr<GraphicsTransform> placed =
            cropped.GetWidth() > 0 ? TransformGraphics(device, cropped, 0) : nullptr;
        if (!placed)
            continue;  // nothing to place
        // Added in 64 bits, since a very large stock offset would overflow 32.
        const int32_t x = ExtStreamWriters::OffLabelDots(static_cast<int64_t>(placed->GetX(0)) +
                                                         offset.x),
                      y = ExtStreamWriters::OffLabelDots(static_cast<int64_t>(placed->GetY(0)) +
                                                         offset.y);
        std::unique_ptr<field_cache_image_RGB24> cached(
            new field_cache_image_RGB24(context, std::move(cropped), x, y, true, caching));
        // A device that caches but has no engine sends the picture at once.
        if (cached->GetCaching() != 0 && device.GetCacheEngine())
            device.GetCacheEngine()->AddPendingGraphic(std::move(cached), x, y);
        else
            cached->Send(device, cached->GetX(), cached->GetY());
    }
}
