// Colour pictures through the device: regions and their fields, the PNG file (its layout,
// decoded back by WIC; the files go to the artefacts for pngcheck), the ICC conversion with
// real profiles in the prefix's colour directory, spot colours, grey, and the job's commands.
#include "field_image_RGB24.h"

#include "PngPicture.h"
#include "PngWriter.h"
#include "PrinterSetup.h"
#include "print_test_support.h"

#include "CRC.h"
#include "OEventLog.h"
#include "PageRunner.h"

#include <gtest/gtest.h>

#include <icm.h>

#include <cmath>
#include <cstring>
#include <fstream>

using printtest::DeviceFixture;

namespace {

using printtest::kColorWorks4;
using printtest::kColorWorks6;

// Draws small synthetic pictures through a device fixture, cuts the PNG downloads out of the bytes
// the job produced, and compares the decoded pixels and the commands around them with expected
// values. Most tests follow one path: Picture or Samples builds the input, RunPicture prints it
// with a box, CutDownloads separates the files, and Decode turns them back into colours. The
// region table and the PNG layout test skip the job and call the code directly. Profile tests also
// place files in the system's colour directory and set a process-wide validity hook, both of which
// are undone afterwards.
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
// Lets a failed comparison print the colour; the casts to int are needed because a uint8_t would
// be written as a character.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
const Rgb kWhite{255, 255, 255};

struct Pixel {
    int32_t x, y;
    Rgb color;
};

// A white picture of w x h with the given pixels, placed at (x, y).
Path_Image Picture(int32_t w, int32_t h, const std::vector<Pixel>& pixels, int32_t x = 0,
                   int32_t y = 0) {
    // Starts all white, so pixels that a test does not list cannot open a region. The size is
    // widened before the multiplication.
    std::vector<uint8_t> bytes(size_t(w) * h * 3, 0xFF);
    for (const Pixel& p : pixels) {
        // Rows follow each other without padding: pixel (2, 1) of a picture 8 wide starts at byte
        // (8 + 2) * 3 = 30.
        uint8_t* at = &bytes[(size_t(p.y) * w + p.x) * 3];
        at[0] = p.color.r;
        at[1] = p.color.g;
        at[2] = p.color.b;
    }
    return Path_Image(w, h, Path_Image::kBitsRGB24, bytes, x, y);
}

// A row of colour samples, one pixel each.
Path_Image Samples(const std::vector<Rgb>& colors) {
    std::vector<Pixel> pixels;
    for (size_t i = 0; i < colors.size(); ++i)
        pixels.push_back({int32_t(i), 0, colors[i]});
    // The row sits at (40, 30). It yields one region from the first to the last non-white sample,
    // so decoded pixel i is sample i as long as the samples at both ends are not white.
    return Picture(int32_t(colors.size()), 1, pixels, 40, 30);
}

struct Job {
    std::string bytes;
    std::vector<std::string> names;  // graphic name of each download
    std::vector<std::string> pngs;   // the PNG bytes of each download
};

// Cuts "~DY<name>,B,P,<size>,,<png>" out of a job.
Job CutDownloads(const std::string& bytes) {
    Job job;
    job.bytes = bytes;
    // Each round looks for the next command after the current position, which the end of the body
    // moves past the PNG.
    for (size_t at = bytes.find("~DY"); at != std::string::npos; at = bytes.find("~DY", at + 1)) {
        const size_t kind = bytes.find(",B,P,", at);
        if (kind == std::string::npos)
            continue;  // the spot-colour file
        const size_t sizeEnd = bytes.find(",,", kind);
        // The 5 skips the text ",B,P,", so the digits up to the double comma remain. The PNG is
        // cut by this size, since its bytes may contain commas or line ends.
        const size_t size = std::stoul(bytes.substr(kind + 5, sizeEnd - kind - 5));
        job.names.push_back(bytes.substr(at + 3, kind - at - 3));
        job.pngs.push_back(bytes.substr(sizeEnd + 2, size));
        // Jumps over the PNG, so a "~DY" that happens to occur in its compressed bytes is not
        // taken for a command. The search goes on one byte later, which only skips the start of
        // the line end after the file.
        at = sizeEnd + 2 + size;
    }
    return job;
}

// Runs a one-page job holding the picture and a box. The defaults are a colour device without
// caching and without a stock offset.
Job RunPicture(DeviceFixture& f, const Path_Image& picture, int32_t colorMode = 2,
               int32_t caching = 0, int32_t offsetX = 0, int32_t offsetY = 0) {
    JobDescription job;
    job.ColorMode = colorMode;
    PageDescription page;
    page.GraphicCaching = caching;
    page.UserOffsetX = offsetX;
    page.UserOffsetY = offsetY;
    PageObject object;
    object.kind = PageObject::Picture;
    object.where = "picture";
    object.picture = picture;
    page.Objects.push_back(object);
    // The box gives the page an ordinary field, so a test can check that pictures are placed ahead
    // of it.
    PageObject box;
    box.kind = PageObject::Box;
    box.where = "box";
    box.box.X = 5;
    box.box.Y = 6;
    box.box.Width = 20;
    box.box.Height = 20;
    page.Objects.push_back(box);
    job.Pages.push_back(page);
    std::string error;
    // A failed run is reported but does not stop here; the caller still gets whatever bytes were
    // written.
    EXPECT_TRUE(PageRunner::Run(f.device, job, error)) << error;
    return CutDownloads(f.Bytes());
}

std::vector<Rgb> Decode(const std::string& png, int32_t& width, int32_t& height) {
    DecodedPicture decoded;
    std::string error;
    // Does not stop on a failed decode, so callers that index the pixels check the size or the
    // count first.
    EXPECT_TRUE(DecodePng(png, decoded, error)) << error;
    width = decoded.Width;
    height = decoded.Height;
    std::vector<Rgb> pixels;
    // Takes whole triples only, so leftover bytes at the end are ignored.
    for (size_t at = 0; at + 2 < decoded.Rgb.size(); at += 3)
        pixels.push_back({decoded.Rgb[at], decoded.Rgb[at + 1], decoded.Rgb[at + 2]});
    return pixels;
}

std::vector<Rgb> Decode(const std::string& png) {
    int32_t w = 0, h = 0;
    return Decode(png, w, h);
}

// The PNG decodes to a picture of that size holding the pixels.
void ExpectPixels(const std::string& png, int32_t width, int32_t height,
                  const std::vector<Pixel>& pixels) {
    int32_t w = 0, h = 0;
    const std::vector<Rgb> decoded = Decode(png, w, h);
    // The size is asserted before any pixel is read, because the index below is computed from the
    // expected width.
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    for (const Pixel& p : pixels)
        ASSERT_EQ(decoded[p.y * width + p.x], p.color) << p.x << "," << p.y;
}

// Keeps a PNG for the host's pngcheck run.
void KeepForPngcheck(const std::string& png, const std::wstring& name) {
    const std::wstring dir = testenv::ArtifactsDir() + L"\\colour";
    // The result is ignored, since the folder usually exists from an earlier call.
    CreateDirectoryW(dir.c_str(), nullptr);
    // Binary mode matters: text mode would turn each 0A byte into 0D 0A and break the file.
    std::ofstream((dir + L"\\" + name).c_str(), std::ios::binary) << png;
}

uint32_t BigEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Read as unsigned, so the shift gives an index from 0 to 15 for bytes above 7F too.
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

TEST(ColourRegions, RowsJoinTheRegionsTheyOverlapWithinFourRowsAndTheLastColumnCounts) {
    const Rgb red{255, 0, 0};
    // Expected regions give Left and Right as byte offsets of a pixel's first byte, so column 2 is
    // 6, and Top and Bottom as rows. In the first case row 6 starts a new region because 1 + 4 is
    // less than 6; in the third, row 4 joins because 0 + 4 reaches it.
    struct Case {
        const char* what;
        Path_Image picture;
        bool mergeAll;
        std::vector<ImageRegion> expected;  // byte offsets and rows
    } cases[] = {
        {"areas more than four rows apart are two regions",
         Picture(6, 8,
                 {{1, 0, red}, {1, 1, red}, {2, 1, red}, {1, 6, red}, {1, 7, red}, {3, 7, red}}),
         false,
         {{3, 0, 6, 1}, {3, 6, 9, 7}}},
        {"pixels that touch only at a corner do not overlap",
         Picture(4, 2, {{1, 0, red}, {2, 1, red}}),
         false,
         {{3, 0, 3, 0}, {6, 1, 6, 1}}},
        {"an overlapping area four rows below joins",
         Picture(6, 8, {{1, 0, red}, {2, 0, red}, {2, 4, red}, {2, 5, red}, {4, 5, red}}),
         false,
         {{3, 0, 12, 5}}},
        {"an area close below that does not overlap is a region of its own",
         Picture(6, 4, {{0, 0, red}, {4, 1, red}}),
         false,
         {{0, 0, 0, 0}, {12, 1, 12, 1}}},
        {"with the caching value set every row joins the first region",
         Picture(6, 20, {{1, 0, red}, {5, 19, red}}),
         true,
         {{3, 0, 15, 19}}},
        {"a pixel alone in the last column is kept",
         Picture(5, 2, {{4, 1, red}}),
         false,
         {{12, 1, 12, 1}}},
        {"a near-white pixel is not white",
         Picture(3, 1, {{1, 0, {255, 255, 254}}}),
         false,
         {{3, 0, 3, 0}}},
        {"a white picture has no region", Picture(4, 3, {}), false, {}},
        {"a row that bridges two regions widens both",
         Picture(9, 3, {{0, 0, red}, {8, 1, red}, {0, 2, red}, {8, 2, red}}),
         false,
         {{0, 0, 24, 2}, {0, 1, 24, 2}}},
    };
    for (const Case& c : cases) {
        const std::vector<ImageRegion> regions = SplitNonWhiteRegions(c.picture, c.mergeAll);
        // Asserted, not just expected, because the loop below indexes both lists.
        ASSERT_EQ(regions.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < regions.size(); ++i) {
            const ImageRegion &got = regions[i], &want = c.expected[i];
            // ImageRegion has no comparison of its own; as vectors, a mismatch prints all four
            // values at once.
            EXPECT_EQ(std::vector<int32_t>({got.Left, got.Top, got.Right, got.Bottom}),
                      std::vector<int32_t>({want.Left, want.Top, want.Right, want.Bottom}))
                << c.what << ", region " << i;
        }
    }
}

TEST(ColourRegions, EachRegionIsOneFieldAtItsPlacePlusTheStockOffsetUnlessTheDeviceCaches) {
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    // Rows 1 and 2 form one region of columns 2 to 3. Row 10 lies more than four rows below, so
    // the blue pixel becomes a second region.
    const Path_Image picture =
        Picture(8, 12, {{2, 1, red}, {2, 2, red}, {3, 2, red}, {5, 10, blue}}, 100, 200);
    {
        DeviceFixture f(kColorWorks4);
        const Job job = RunPicture(f, picture, 2, 0, 7, 9);
        ASSERT_EQ(job.pngs.size(), 2u);
        EXPECT_EQ(job.names, std::vector<std::string>({"R:KTGFX000.PNG", "R:KTGFX001.PNG"}));
        // The crop is 2 x 2: the upper right pixel lies inside the rectangle without having been
        // drawn, so it stays white.
        EXPECT_EQ(Decode(job.pngs[0]), std::vector<Rgb>({red, kWhite, red, red}));
        EXPECT_EQ(Decode(job.pngs[1]), std::vector<Rgb>({blue}));
        // Pictures place themselves before the other fields; the ESC/Label stream takes its
        // horizontal offset off every ^FO.
        const int32_t shift = f.device.Stream().m_horizontalOffset;
        // Picture position, column within the picture and stock offset add up: 100 + 2 + 7 = 109
        // across, less the stream's shift, and 200 + 1 + 9 = 210 down.
        const std::string first = "^FO" + std::to_string(100 + 2 + 7 - shift) + "," +
                                  std::to_string(200 + 1 + 9) + "\r\n^IMR:KTGFX000.PNG^FS\r\n";
        const std::string second = "^FO" + std::to_string(100 + 5 + 7 - shift) + "," +
                                   std::to_string(200 + 10 + 9) + "\r\n^IMR:KTGFX001.PNG^FS\r\n";
        // Searching for both texts joined also proves that nothing stands between the two
        // placements and that they keep the order of the regions.
        const size_t at = job.bytes.find(first + second);
        ASSERT_NE(at, std::string::npos) << job.bytes.substr(job.bytes.rfind("^XA"));
        EXPECT_LT(at, job.bytes.find("^GB", at));
    }
    {
        DeviceFixture f(kColorWorks4);
        const Job job = RunPicture(f, picture, 2, 1);
        ASSERT_EQ(job.pngs.size(), 1u) << "a caching device merges every row";
        int32_t w = 0, h = 0;
        Decode(job.pngs[0], w, h);
        // The merged region spans columns 2 to 5 and rows 1 to 10, both ends included, hence 4 by
        // 10.
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 10);
    }
    {
        // The stock's offset is added wide: the largest puts the picture at the far edge of
        // the printer's coordinates, never wrapped back to the start.
        DeviceFixture f(kColorWorks4);
        // The largest 32-bit value: adding even the picture's own 102 to it would overflow a
        // 32-bit sum.
        const int32_t most = 2147483647;
        const Job job = RunPicture(f, picture, 2, 0, most, most);
        EXPECT_NE(job.bytes.find("^FO32000,32000\r\n^IMR:KTGFX000.PNG^FS"), std::string::npos)
            << job.bytes.substr(job.bytes.rfind("^XA"));
    }
}

// Checks the file byte by byte at fixed offsets, then decodes it, so a wrong field is reported by
// its place and not just as a failed decode.
TEST(ColourPng, TheFileFollowsTheLayoutAndDecodesToThePicture) {
    DeviceFixture f(kColorWorks6);
    std::vector<Pixel> pixels;
    for (int32_t x = 0; x < 10; ++x)
        for (int32_t y = 0; y < 2; ++y)
            pixels.push_back({x, y, {uint8_t(25 * x), uint8_t(100 + 70 * y), uint8_t(x * y)}});
    const Path_Image picture = Picture(10, 2, pixels);
    // Filled by hand to build the field without a page. ProfileModel stays false, so no profile
    // conversion alters the colours.
    ColorImageContext context;
    context.Stream = &f.device.Stream();
    context.Model = &f.device.Model();
    context.Record = &f.device.Config();
    context.Color = true;
    field_image_RGB24 field(context, picture, 0, 0);
    ASSERT_TRUE(field.IsValid());
    const ByteBuffer file = field.BuildPNG();
    const std::string png(file.begin(), file.end());
    KeepForPngcheck(png, L"ten_by_two.png");

    // The explicit length of 8 is needed here and in the next check: a string made from a literal
    // alone ends at its first zero byte.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    EXPECT_EQ(png.substr(8, 8), std::string("\0\0\0\x0DIHDR", 8));
    EXPECT_EQ(BigEndian(png, 16), 10u);
    EXPECT_EQ(BigEndian(png, 20), 2u);
    EXPECT_EQ(Hex(png.substr(24, 5)), "0802000000") << "depth 8, RGB, deflate, no filter, no lace";
    // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset 12.
    EXPECT_EQ(BigEndian(png, 29), CRC32(png.data() + 12, 17, 0));
    // 57 bytes surround the compressed data: 8 of signature, 25 for the IHDR chunk, 12 for the
    // length, type and CRC of IDAT, and 12 for IEND.
    EXPECT_EQ(png.size(), field.GetDataSize() + 57u);
    EXPECT_EQ(BigEndian(png, 33), field.GetDataSize());
    EXPECT_EQ(png.substr(37, 4), "IDAT");
    // The data starts at 41, after 33 bytes of signature and IHDR and 8 of chunk length and type,
    // so its CRC follows at 41 plus its size.
    const size_t end = 41 + field.GetDataSize();
    EXPECT_EQ(BigEndian(png, end), CRC32(png.data() + 37, 4 + field.GetDataSize(), 0));
    // The closing chunk holds no data, so its 12 bytes are the same in every PNG.
    EXPECT_EQ(Hex(png.substr(end + 4)), "0000000049454E44AE426082");
    // The field's checksum covers the compressed data alone, not the chunks around it.
    EXPECT_EQ(field.GetChecksum(), CRC32(png.data() + 41, field.GetDataSize(), 0));

    ExpectPixels(png, 10, 2, pixels);
}

TEST(ColourPng, ThePngCutOutOfAJobDecodesToThePixelsDrawn) {
    DeviceFixture f(kColorWorks4);
    std::vector<Pixel> pixels;
    // A fixed seed gives the same noisy pixels on every run, so a failure can be repeated.
    uint32_t seed = 7;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            seed = seed * 1103515245 + 12345;
            // Blue is at most 63 * 4 = 252, so no pixel is white and the region keeps the full 64
            // by 40 expected below.
            pixels.push_back({x, y, {uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(x * 4)}});
        }
    // Caching is on, so all rows go into one download.
    const Job job = RunPicture(f, Picture(64, 40, pixels), 2, 1);
    ASSERT_EQ(job.pngs.size(), 1u);
    KeepForPngcheck(job.pngs[0], L"from_job.png");
    ExpectPixels(job.pngs[0], 64, 40, pixels);
}

TEST(ColourField, PicturesThatAreNot24BitAreRefusedInsteadOfWrittenAsBrokenPngs) {
    DeviceFixture f(kColorWorks4);
    // Six pixels of 4 bytes each. The value 0x10 is not white, so the picture is not simply
    // skipped for having no region.
    const std::vector<uint8_t> bytes(4 * 3 * 2, 0x10);
    const Job job = RunPicture(f, Path_Image(3, 2, Path_Image::kBitsRGB32, bytes, 0, 0));
    EXPECT_TRUE(job.pngs.empty());
    // With no download there must be no recall either, or the format would name a graphic the
    // printer does not hold.
    EXPECT_EQ(job.bytes.find("^IM"), std::string::npos);
}

// Profiles copied into the prefix's colour directory for one test, removed afterwards.
class ColourDirectory {
public:
    ColourDirectory() {
        wchar_t folder[MAX_PATH] = {};
        // The call takes the buffer's size in bytes, not in characters.
        DWORD size = sizeof(folder);
        EXPECT_TRUE(GetColorDirectoryW(nullptr, folder, &size));
        m_dir = folder;
    }
    // Runs when an assertion leaves the test early too, so the copied profiles do not stay in the
    // system directory.
    ~ColourDirectory() {
        for (const std::wstring& path : m_added)
            DeleteFileW(path.c_str());
    }
    std::wstring Path(const std::wstring& name) const { return m_dir + L"\\" + name; }
    void Add(const std::wstring& from, const std::wstring& name) {
        // FALSE allows overwriting, because several cases may add a file under the same name. A
        // failed assertion leaves only this method, before the path is listed for deletion.
        ASSERT_TRUE(CopyFileW(from.c_str(), Path(name).c_str(), FALSE)) << GetLastError();
        m_added.push_back(Path(name));
    }
    std::wstring BuiltIn() const { return Path(L"sRGB Color Space Profile.icm"); }

private:
    std::wstring m_dir;
    std::vector<std::wstring> m_added;
};

double SrgbToLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

bool Within1(const Rgb& a, const Rgb& b) {
    // Allows one step per channel for rounding in the colour system. The bytes are promoted to
    // int, so the differences may be negative before abs.
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

const std::vector<Rgb> kSamples = {{255, 0, 0},   {0, 255, 0},    {0, 0, 255},  {10, 20, 30},
                                   {128, 64, 32}, {200, 200, 10}, {1, 128, 254}};

// Linear fixture under a name of this run; the test's validity check refuses it.
const std::wstring kLinearName = testenv::UniqueName(L"linear") + L".icc";
bool RefuseLinear(HPROFILE profile) {
    PROFILEHEADER header{};
    // Recognises the fixture by an empty creator field and its small size. A profile whose header
    // cannot be read is not taken for it.
    const bool ours = GetColorProfileHeader(profile, &header) && header.phCreator == 0 &&
                      header.phSize < 1024;  // the fixture is a few hundred bytes
    // The hook answers whether a profile is valid, so only the fixture gets false.
    return !ours;
}

// Wine calls a damaged profile valid: the two "not valid" cases go through the test's check.
TEST(ColourIcc, ProfilesConvertPicturesOnBothColourSeriesAndFailuresPrintThemUnconverted) {
    ColourDirectory colours;
    const std::wstring linear = testenv::ProgramDir() + L"\\linear_rgb.icc";
    // Stops here when the fixture file is missing; otherwise every case would fail with a less
    // telling message.
    ASSERT_NE(GetFileAttributesW(linear.c_str()), INVALID_FILE_ATTRIBUTES);
    colours.Add(linear, kLinearName);
    std::vector<Rgb> toLinear;
    for (const Rgb& c : kSamples) {
        auto channel = [](uint8_t v) {
            return uint8_t(std::lround(255 * SrgbToLinear(v / 255.0)));
        };
        toLinear.push_back({channel(c.r), channel(c.g), channel(c.b)});
    }
    // Checks the formula itself on the dark sample, 10, 20, 30. The extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_TRUE((toLinear[3] == Rgb{1, 2, 3}));
    const OString automatic = L"Automatic Selection";
    const OString printerByName = OString(kLinearName);

    // The last two members have defaults, so only cases that need the hook or another intent name
    // them. Each failure case expects the samples unchanged plus one logged message: the picture
    // must still print.
    struct Case {
        const char* what;
        OString input;    // the record's input profile
        OString printer;  // the record's printer profile
        std::vector<Rgb> expected;
        std::string logged;         // the event log's message, empty: none
        bool refuseLinear = false;  // the validity check calls the linear profile invalid
        int16_t intent = 0;         // the record's rendering intent
    } cases[] = {
        {"the built-in profile on both ends keeps the colours", L"sRGB Color Space Profile.icm",
         automatic, kSamples, ""},
        {"a linear printer profile takes each channel to linear light",
         L"sRGB Color Space Profile.icm", printerByName, toLinear, ""},
        {"a missing input profile", L"no such profile.icc", printerByName, kSamples,
         "Could not find selected ICC file: no such profile.icc"},
        {"a missing printer profile", L"sRGB Color Space Profile.icm", L"absent.icc", kSamples,
         "Could not find selected ICC file: absent.icc"},
        {"an input profile named by a path", OString(colours.BuiltIn()), printerByName, kSamples,
         "Could not find selected ICC file: " + OString(colours.BuiltIn()).ToUtf8()},
        {"a printer profile on a share", L"sRGB Color Space Profile.icm",
         L"\\\\127.0.0.1\\share\\p.icc", kSamples,
         "Could not find selected ICC file: \\\\127.0.0.1\\share\\p.icc"},
        {"a printer profile above the colour directory", L"sRGB Color Space Profile.icm",
         L"../" + printerByName, kSamples,
         "Could not find selected ICC file: ../" + printerByName.ToUtf8()},
        {"a drive-relative input profile", L"C:x.icc", printerByName, kSamples,
         "Could not find selected ICC file: C:x.icc"},
        {"an input profile the colour system calls invalid", printerByName, automatic, kSamples,
         "Input ICC file is not valid", true},
        {"a printer profile the colour system calls invalid", L"sRGB Color Space Profile.icm",
         printerByName, kSamples, "Output ICC is file not valid", true},
        {"a rendering intent the colour system does not know", L"sRGB Color Space Profile.icm",
         printerByName, kSamples, "Failed to create ICM transformation.", false, 1000},
    };
    // Each case runs on both printer series with a new fixture, so no record settings carry over
    // from the case before.
    for (const char* sections : {kColorWorks6, kColorWorks4}) {
        for (const Case& c : cases) {
            DeviceFixture f(sections);
            extconfig& record = f.device.Config();
            record.ColorCorrectionMode = field_image_RGB24::kColorCorrectionIcm;
            record.Intent = c.intent;
            std::wcsncpy(record.InputProfile, c.input.c_str(), 127);
            std::wcsncpy(record.PrinterProfile, c.printer.c_str(), 127);
            // The automatic choice needs a file under the name built for this model. A copy of the
            // built-in profile is put there, so input and output match and the colours stay.
            if (c.printer == automatic)  // the name the record builds for the model
                colours.Add(colours.BuiltIn(), GetICCProfileName(record, f.device.Model()).str());
            // A new log for each case, so the count below covers this job alone.
            OEventLog log;
            f.device.Stream().SetEventLog(&log);
            IccTransform::SetValidityCheckForTest(c.refuseLinear ? RefuseLinear : nullptr);
            const Job job = RunPicture(f, Samples(kSamples));
            // The hook is static and would affect later jobs, so it is cleared right after the
            // run, before any assertion can leave the test.
            IccTransform::SetValidityCheckForTest(nullptr);
            const std::string where =
                std::string(sections == kColorWorks6 ? "CW-C6: " : "CW-C4: ") + c.what;
            // Failure cases must send a picture too. None of the samples is white, so they stay
            // together in one region and one file.
            ASSERT_EQ(job.pngs.size(), 1u) << where;
            const std::vector<Rgb> got = Decode(job.pngs[0]);
            ASSERT_EQ(got.size(), c.expected.size()) << where;
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_TRUE(Within1(got[i], c.expected[i]))
                    << where << ": " << kSamples[i] << " became " << got[i] << ", expected "
                    << c.expected[i];
            OStringArray events;
            log.GetEvents(events);
            if (c.logged.empty()) {
                EXPECT_EQ(events.GetCount(), 0) << where;
            } else {
                // One field is built, so a failed profile is logged once and not once for each
                // row.
                ASSERT_EQ(events.GetCount(), 1) << where;
                EXPECT_EQ(events[0].ToUtf8(), c.logged) << where;
            }
        }
    }
}

TEST(ColourSpot, TableEntriesReplaceTheirColourExactlyAndMonochromeDevicesPrintGrey) {
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, dark{10, 20, 30};
    // Entries: colour, spare, replacement, spare.
    const uint8_t table[16] = {255, 0, 0, 0, 0, 0, 255, 0, 10, 20, 30, 0, 40, 50, 60, 0};
    struct Case {
        const char* what;
        int32_t colorMode;
        std::vector<Rgb> expected;
    } cases[] = {
        {"colour: red and the dark entry are replaced, the others stay",
         2,
         {blue, kWhite, green, blue, {40, 50, 60}}},
        // 255 x 30 / 100 rounds to 77, 255 x 59 / 100 to 150, 255 x 11 / 100 to 28.
        {"monochrome: grey by 30, 59 and 11 per cent, no spot colours",
         1,
         {{77, 77, 77}, kWhite, {150, 150, 150}, {28, 28, 28}, {18, 18, 18}}},
    };
    for (const Case& c : cases) {
        DeviceFixture f(kColorWorks4, true);
        ASSERT_TRUE(f.model->SaveSpotColorTable(0, L"Mine", sizeof(table), table));
        // The record names the table that was just saved in the model; it has to be set before the
        // job runs.
        std::wcscpy(f.device.Config().SpotColorTable, L"Mine");
        const Job job = RunPicture(f, Samples({red, kWhite, green, blue, dark}), c.colorMode);
        ASSERT_EQ(job.pngs.size(), 1u) << c.what;
        // Compared exactly, since no profile conversion is involved. The white sample survives
        // because it lies between non-white ones, and the dark one gives 3 + 12 + 3 = 18 in grey.
        EXPECT_EQ(Decode(job.pngs[0]), c.expected) << c.what;
    }
    // A later job on the same device without a table keeps its colours.
    DeviceFixture f(kColorWorks4, true);
    ASSERT_TRUE(f.model->SaveSpotColorTable(0, L"Mine", sizeof(table), table));
    std::wcscpy(f.device.Config().SpotColorTable, L"Mine");
    // Begins a job while the table is still named, then clears the name, so the next run shows
    // whether anything of the table was kept.
    f.device.BeginJob();
    f.device.Config().SpotColorTable[0] = 0;
    const Job job = RunPicture(f, Samples({red, dark}));
    ASSERT_EQ(job.pngs.size(), 1u);
    // With the table still in force these would come out as blue and 40, 50, 60.
    EXPECT_EQ(Decode(job.pngs[0]), std::vector<Rgb>({red, dark}));
}

TEST(ColourJob, ThePictureIsDownloadedBeforeTheFormatAndPlacedFirstInIt) {
    DeviceFixture f(kColorWorks4);
    const Job job =
        RunPicture(f, Picture(2, 1, {{0, 0, {255, 0, 0}}, {1, 0, {0, 0, 255}}}, 50, 60));
    ASSERT_EQ(job.pngs.size(), 1u);
    const std::string png = job.pngs[0];
    const int32_t x = 50 - f.device.Stream().m_horizontalOffset;
    // Built from the PNG just cut out, so the whole command must match, including the line end
    // after the raw bytes.
    const std::string download =
        "~DYR:KTGFX000.PNG,B,P," + std::to_string(png.size()) + ",," + png + "\r\n";
    const std::string format = "^XA\r\n^FO" + std::to_string(x) + ",60\r\n^IMR:KTGFX000.PNG^FS\r\n";
    const size_t at = job.bytes.find(download);
    ASSERT_NE(at, std::string::npos);
    // Compares the text directly behind the download, which proves that the format opens right
    // there and that the placement is its first field.
    EXPECT_EQ(job.bytes.substr(at + download.size(), format.size()), format);
    EXPECT_EQ(job.bytes.find("~DY", at + 1), std::string::npos) << "downloaded once";
}

TEST(ColourJob, StoredFormatsDownloadThePictureFirstAndRecallItInTheFormat) {
    DeviceFixture f(kColorWorks4);
    JobDescription job;
    job.ColorMode = 2;
    PageDescription page;
    // This page only stores a format. A graphic downloaded inside it would become part of the
    // stored text, so the download has to come first.
    page.Type = prtdev::PageFormatOnly;
    PageObject object;
    object.kind = PageObject::Picture;
    object.where = "picture";
    // Only the lower right pixel is coloured, so the download is a single pixel.
    object.picture = Picture(2, 2, {{1, 1, {0, 128, 0}}}, 10, 10);
    page.Objects.push_back(object);
    job.Pages.push_back(page);
    std::string error;
    ASSERT_TRUE(PageRunner::Run(f.device, job, error)) << error;
    const std::string bytes = f.Bytes();
    const size_t download = bytes.find("~DYR:KTGFX000.PNG,B,P,");
    const size_t store = bytes.find("^DF");
    ASSERT_NE(download, std::string::npos);
    ASSERT_NE(store, std::string::npos);
    EXPECT_LT(download, store);
    // The search begins at the store command, so only a recall within the stored format counts.
    EXPECT_NE(bytes.find("^IMR:KTGFX000.PNG^FS", store), std::string::npos);
}

TEST(ColourJob, TextsTakeTheirColourOnAColourDeviceAndGreyOnAMonochromeOne) {
    // The same red text runs in colour mode 2 and then in mode 1, each on a new device.
    for (const int32_t mode : {2, 1}) {
        DeviceFixture f(kColorWorks4);
        JobDescription job;
        job.ColorMode = mode;
        PageDescription page;
        PageObject text;
        text.kind = PageObject::Text;
        text.where = "text";
        text.text.SetText("C");
        text.text.X = 100;
        text.text.Y = 40;
        // Red is in the lowest byte, as in a Windows COLORREF, the reverse of the usual RRGGBB
        // notation.
        text.text.Color = 0x0000FF;  // red
        page.Objects.push_back(text);
        job.Pages.push_back(page);
        std::string error;
        ASSERT_TRUE(PageRunner::Run(f.device, job, error)) << error;
        const std::string bytes = f.Bytes();
        // Grey for pure red is 255 * 30 / 100 = 76.5, rounded to 77 and used for all three
        // channels, the same value a red pixel of a picture gets.
        const std::string colour = mode == 2 ? "^F(C255,0,0,255," : "^F(C77,77,77,255,";
        EXPECT_NE(bytes.find(colour), std::string::npos) << "colour mode " << mode << "\n"
                                                         << bytes.substr(bytes.rfind("^XA"));
    }
}

}  // namespace
