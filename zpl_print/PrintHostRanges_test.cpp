// The print host against numbers its printer's commands do not take, members it does not
// read, names the printer does not store, image sizes beside their dots and QR Code manual
// data that alternates modes: each refused with a message and no file, or written as the
// printer takes it. The image and QR jobs stay in the artefacts for host_decode_check.py,
// which draws them with the independent renderer and reads them back.
#include "ORegistry.h"
#include "ZplSettings.h"
#include "test_env.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the print host; answers its exit code, with what it printed in output.
DWORD RunHost(const std::wstring& arguments, std::string& output) {
    return testenv::RunProgram(L"PrintHost.exe", arguments, output);
}

// Runs the print host on a description (written under the stem in the artefacts); out is
// the job file it was asked to write. keep leaves the description beside the job.
DWORD RunOnText(const std::wstring& stem, const std::string& text, std::wstring& out,
                std::string& output, bool keep = false) {
    const std::wstring description = testenv::ArtifactsDir() + L"\\" + stem + L".json";
    // Written through a handle no child inherits: a host started meanwhile by another thread
    // would hold the file open for writing, and this one's host could not read it.
    HANDLE file = CreateFileW(description.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    EXPECT_TRUE(file != INVALID_HANDLE_VALUE &&
                WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                written == text.size())
        << "cannot write the description";
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    out = testenv::ArtifactsDir() + L"\\" + stem + L".zpl";
    DeleteFileW(out.c_str());
    const DWORD code = RunHost(L"--out \"" + out + L"\" \"" + description + L"\"", output);
    if (!keep)
        DeleteFileW(description.c_str());
    return code;
}

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::string Page(const std::string& model, const std::string& objects,
                 const std::string& top = "") {
    return "{\"model\": \"" + model + "\", " + top + "\"pages\": [{\"objects\": [" + objects +
           "]}]}";
}

const char kDefault[] = "QZ Default ZPL";
const char kRfid[] = "QZ Industrial 300 RFID";

// One line of PrintHost --ranges.
struct MemberRange {
    std::string scope, name, field;
    long long low = 0, high = 0;
    int scale = 1;
};

std::vector<MemberRange> ListedRanges(std::string& listing) {
    std::string output;
    EXPECT_EQ(RunHost(L"--ranges", output), 0u) << output;
    listing = output;
    std::vector<MemberRange> all;
    std::istringstream lines(output);
    std::string line;
    // The header names the columns.
    std::getline(lines, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    EXPECT_EQ(line, "scope\tmember\tlow\thigh\tscale\tcommand field");
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> cells;
        std::istringstream row(line);
        std::string cell;
        while (std::getline(row, cell, '\t'))
            cells.push_back(cell);
        if (cells.size() != 6)
            continue;
        MemberRange r;
        r.scope = cells[0];
        r.name = cells[1];
        r.low = std::atoll(cells[2].c_str());
        r.high = std::atoll(cells[3].c_str());
        r.scale = std::atoi(cells[4].c_str());
        r.field = cells[5];
        all.push_back(r);
    }
    return all;
}

// A value of the member as the description writes it (hundredths as a decimal number).
std::string Written(const MemberRange& r, long long value) {
    if (r.scale == 1)
        return std::to_string(value);
    std::ostringstream text;
    text << value / r.scale << "." << (value < 0 ? -value : value) % r.scale / 10
         << (value < 0 ? -value : value) % 10;
    return text.str();
}

// Data each symbology takes, for descriptions that test its options.
const std::map<std::string, std::string> kSymbologyData = {
    {"code11", "123"},
    {"pdf417", "PDF 417"},
    {"micropdf417", "MICRO"},
    {"datamatrix", "DM 200"},
    {"code49", "C49"},
    {"maxicode", "MAXI"},
    {"qrcode", "QR"},
    {"qrcode-alternate", "QR"},
    {"aztec", "AZTEC"},
    {"databar", "0123456789012"},
    {"databar-composite", "0123456789012ABC"},
};

// The description of one member at one value: the member's object on a page of a model that
// takes it (the page's own members on the page itself); a picture shows the file PICTURE.
std::string MemberDescription(const MemberRange& r, long long value, const std::string& picture) {
    const std::string member = "\"" + r.name + "\": " + Written(r, value);
    if (r.scope == "page")
        return "{\"model\": \"QZ Default ZPL\", \"pages\": [{" + member +
               ", \"objects\": [{\"kind\": \"text\", \"text\": \"A\"}]}]}";
    std::string model = kDefault, object;
    if (r.scope == "text")
        object = "\"kind\": \"text\", \"text\": \"A\"";
    else if (r.scope == "line" || r.scope == "box")
        object = "\"kind\": \"" + r.scope + "\"";
    else if (r.scope == "image")
        object = "\"kind\": \"image\", \"rows\": [\"10\", \"01\"]";
    else if (r.scope == "picture")
        object = "\"kind\": \"picture\", \"file\": \"" + picture + "\"", model = "Epson CW-C6000";
    else if (r.scope == "rfid")
        object = "\"kind\": \"rfid\", \"data\": \"ABCD\"", model = kRfid;
    else if (r.scope == "barcode")
        object = "\"kind\": \"barcode\", \"symbology\": \"code39\", \"data\": \"123\"";
    else {
        const std::string symbology = r.scope.substr(r.scope.find(':') + 1);
        const auto data = kSymbologyData.find(symbology);
        object = "\"kind\": \"barcode\", \"symbology\": \"" + symbology + "\", \"data\": \"" +
                 (data == kSymbologyData.end() ? "123" : data->second) + "\"";
        if (symbology == "aztec" && r.name == "aztecLayers")
            object += ", \"aztecSymbol\": \"full\"";
        if (symbology == "databar-composite")
            object += ", \"primaryLength\": 13, \"secondaryLength\": 3";
    }
    if (r.name == "primaryLength" || r.name == "secondaryLength")
        object = object.substr(0, object.find(", \"primaryLength\""));
    return Page(model, "{" + object + ", " + member + "}");
}

// Every numeric member the host lists, at its lower and upper limit and one beyond each,
// through the real host: beyond is refused with the member, its range and its command, and
// no file; the limits give a job. Some thousand host runs: each part takes every
// kMemberParts-th member, so that the parts run as test programs of their own, side by side.
const int kMemberParts = 3;

class EveryNumericMember : public ::testing::TestWithParam<int> {};

TEST_P(EveryNumericMember, AtItsLimitsAndOneBeyondEach) {
    const int part = GetParam();
    std::string listing;
    std::vector<MemberRange> ranges = ListedRanges(listing);
    ASSERT_GT(ranges.size(), 50u) << listing;
    if (part == 0)
        std::ofstream((testenv::ArtifactsDir() + L"\\description_member_ranges.txt").c_str(),
                      std::ios::binary)
            << listing;
    std::vector<MemberRange> mine;
    for (size_t i = part; i < ranges.size(); i += kMemberParts)
        mine.push_back(ranges[i]);
    ranges.swap(mine);
    // A picture of the part's own: another part's copy must not replace it under its hosts.
    const std::string picture = "ranges_picture_" + std::to_string(part) + ".png";
    const char* source = std::getenv("SUITE_SOURCE");
    ASSERT_TRUE(CopyFileW(testenv::FromUnixPath(std::string(source ? source : ".") +
                                                "/zpl_print/samples/colour_picture.png")
                              .c_str(),
                          (testenv::ArtifactsDir() + L"\\" + Wide(picture)).c_str(), FALSE));
    // Every member at four values; the runs share nothing but the picture, so a few hosts run
    // side by side.
    struct Run {
        std::string what, description, output;
        bool inRange = false;
        DWORD code = 255;
        bool wrote = false;
    };
    std::vector<Run> all;
    for (const MemberRange& r : ranges) {
        const struct {
            long long value;
            bool inRange;
        } values[] = {{r.low, true}, {r.high, true}, {r.low - 1, false}, {r.high + 1, false}};
        for (const auto& v : values) {
            Run run;
            run.what = r.scope + "." + r.name + " = " + Written(r, v.value);
            run.description = MemberDescription(r, v.value, picture);
            run.inRange = v.inRange;
            all.push_back(run);
        }
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&all, &next, part] {
            for (size_t i; (i = next++) < all.size();) {
                std::wstring out;
                all[i].code =
                    RunOnText(L"range" + std::to_wstring(part) + L"_" + std::to_wstring(i),
                              all[i].description, out, all[i].output);
                all[i].wrote = testenv::FileExists(out);
                DeleteFileW(out.c_str());
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    std::ostringstream runs;
    for (size_t i = 0; i < all.size(); ++i) {
        const Run& run = all[i];
        const MemberRange& r = ranges[i / 4];
        const std::string& what = run.what;
        const std::string& output = run.output;
        runs << what << "\t" << run.code << "\t" << output.substr(0, output.find('\n')) << "\n";
        if (run.inRange) {
            EXPECT_EQ(run.code, 0u) << what << ": " << output;
            EXPECT_TRUE(run.wrote) << what;
        } else {
            EXPECT_EQ(run.code, 2u) << what << ": " << output;
            EXPECT_NE(output.find("." + r.name + ": expected " + Written(r, r.low) + " to " +
                                  Written(r, r.high) + " (" + r.field + ")"),
                      std::string::npos)
                << what << ": " << output;
            EXPECT_FALSE(run.wrote) << what;
        }
    }
    std::ofstream((testenv::ArtifactsDir() + L"\\description_member_range_runs_" +
                   std::to_wstring(part) + L".txt")
                      .c_str(),
                  std::ios::binary)
        << runs.str();
}

INSTANTIATE_TEST_SUITE_P(PrintHostRanges, EveryNumericMember, ::testing::Range(0, kMemberParts));

// Record fields, stored settings and positions at or past their extremes: what the job carries.
TEST(PrintHostRanges, RecordFieldsSettingsAndPositionsReachThePrinterInRange) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> inJob, notInJob;
    };
    const std::string text = "{\"kind\": \"text\", \"text\": \"A\"}";
    const Case cases[] = {
        {"a resolution past any printer",
         "{\"model\": \"QZ Default ZPL\", \"record\": {\"ResolutionX\": 2147483647}, \"pages\": "
         "[{\"objects\": [" +
             text + "]}]}",
         {},
         {"^PW193273524"}},
        {"every record size at its least",
         "{\"model\": \"QZ Default ZPL\", \"record\": {\"ResolutionX\": -2147483648, "
         "\"ResolutionY\": -2147483648, \"PaperWidth\": -2147483648, \"PaperLength\": "
         "-2147483648}, \"pages\": [{\"objects\": [" +
             text + "]}]}",
         {},
         {"^PW0\r\n", "^PW-", "^PW1\r\n"}},
        {"stored RFID retries past ^RR and ^WT",
         "{\"model\": \"QZ Industrial 300 RFID\", \"settings\": {\"RFID/Retries Per Label\": "
         "2147483647}, \"pages\": [{\"objects\": [{\"kind\": \"rfid\", \"data\": \"ABCD\"}]}]}",
         {"^RR10\r\n"},
         {"2147483647"}},
        {"a cutter paused at the end of the most copies",
         "{\"model\": \"QZ RV300\", \"record\": {\"FeedMode\": 3, \"CutPause\": 4}, \"pages\": "
         "[{\"copies\": 99999999, \"objects\": [" +
             text + "]}]}",
         {"^PQ99999999,99999999,99999999,"},
         {"100000000"}},
        {"the most copies of a serialised page",
         "{\"model\": \"QZ Default ZPL\", \"pages\": [{\"type\": 1, \"copies\": 99999999, "
         "\"serialCount\": 99999999, \"serialized\": true}]}",
         {"^PQ99999999,0,99999999,"},
         {"100000000"}},
        {"text at the label's end with the largest ascent",
         Page(kDefault, "{\"kind\": \"text\", \"text\": \"A\", \"y\": 32000, \"ascent\": 32000}"),
         {"^FT0,32000\r\n"},
         {"^FT0,0\r\n"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::wstring out;
        std::string output;
        ASSERT_EQ(RunOnText(L"in_range" + std::to_wstring(index++), c.text, out, output), 0u)
            << c.what << ": " << output;
        const std::string job = testenv::ReadFileBytes(out);
        for (const std::string& piece : c.inJob)
            EXPECT_NE(job.find(piece), std::string::npos) << c.what << ": " << piece << "\n" << job;
        for (const std::string& piece : c.notInJob)
            EXPECT_EQ(job.find(piece), std::string::npos) << c.what << ": " << piece << "\n" << job;
        // ^PW takes 2 to 32000 dots, whatever the record's resolution and sizes.
        const size_t at = job.find("^PW");
        ASSERT_NE(at, std::string::npos) << job;
        const long width = std::atol(job.c_str() + at + 3);
        EXPECT_GE(width, 2) << c.what << ": " << job;
        EXPECT_LE(width, 32000) << c.what << ": " << job;
        if (std::string(c.what) == "stored RFID retries past ^RR and ^WT") {
            EXPECT_NE(job.find(",10,"), std::string::npos) << job;
        }
        DeleteFileW(out.c_str());
    }
}

// Members the host does not read, values no command takes and names the printer does not
// store: each a message naming it, exit 2 and no file.
TEST(PrintHostRanges, UnknownMembersLettersAndStoredNamesAreRefused) {
    const std::string longName(70000, 'N');
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"\"page\" for \"pages\"",
         "{\"model\": \"QZ Default ZPL\", \"page\": [{\"objects\": [{\"kind\": \"text\", "
         "\"text\": \"A\"}]}]}",
         "page: unknown member (known here: "},
        {"a colour the text lacks",
         Page(kDefault, "{\"kind\": \"text\", \"text\": \"A\", \"colour\": 255}"),
         "pages[0].objects[0].colour: unknown member (known here: "},
        {"a QR option on Code 128",
         Page(kDefault, "{\"kind\": \"barcode\", \"symbology\": \"code128\", \"data\": \"1\", "
                        "\"magnification\": 4}"),
         "pages[0].objects[0].magnification: unknown member"},
        {"a misspelt page member",
         "{\"model\": \"QZ Default ZPL\", \"pages\": [{\"copy\": 3, \"objects\": []}]}",
         "pages[0].copy: unknown member (known here: "},
        {"a misspelt clock member",
         Page(kDefault, "{\"kind\": \"text\", \"parts\": [{\"clock\": {\"format\": \"%H\", "
                        "\"hour\": 1}}]}"),
         "pages[0].objects[0].parts[0].clock.hour: unknown member"},
        {"a QR error correction letter",
         Page(kDefault, "{\"kind\": \"barcode\", \"symbology\": \"qrcode\", \"data\": \"1\", "
                        "\"errorCorrection\": \"Z\"}"),
         "pages[0].objects[0].errorCorrection: expected H, Q, M or L"},
        {"a DataMatrix quality",
         Page(kDefault, "{\"kind\": \"barcode\", \"symbology\": \"datamatrix\", \"data\": \"1\", "
                        "\"quality\": 7}"),
         "pages[0].objects[0].quality: expected 0, 50, 80, 100, 140 or 200"},
        {"a compact Aztec of five layers",
         Page(kDefault, "{\"kind\": \"barcode\", \"symbology\": \"aztec\", \"data\": \"1\", "
                        "\"aztecSymbol\": \"compact\", \"aztecLayers\": 5}"),
         "pages[0].objects[0].aztecLayers: expected 1 to 4"},
        {"an odd DataBar segment width",
         Page(kDefault, "{\"kind\": \"barcode\", \"symbology\": \"databar\", \"data\": "
                        "\"0123456789012\", \"segments\": 7}"),
         "pages[0].objects[0].segments: expected an even number"},
        {"copies past the printer's",
         "{\"model\": \"QZ Default ZPL\", \"pages\": [{\"copies\": 100000000}]}",
         "pages[0].copies: expected 1 to 99999999 (^PQ quantity)"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (const char* name : {"LLLLLLLLLLLLLLLLL", "../../X", "..", "R:", "A B"})
        all.push_back({name,
                       "{\"model\": \"QZ Default ZPL\", \"templateName\": \"" + std::string(name) +
                           "\", \"pages\": [{\"type\": 2}]}",
                       "pages[0]: template name: Name \""});
    all.push_back({"a 70000-character name",
                   "{\"model\": \"QZ Default ZPL\", \"templateName\": \"" + longName +
                       "\", \"pages\": [{\"type\": 4}]}",
                   "NNNN... (70000 characters)\" is not a name the printer stores"});
    all.push_back({"a prompted template's name",
                   "{\"model\": \"QZ Default ZPL\", \"templateName\": \"../X\", "
                   "\"promptedTemplate\": true, \"pages\": [{\"type\": 2, \"objects\": [{\"kind\": "
                   "\"text\", \"text\": \"A\"}]}]}",
                   "template name"});
    int index = 0;
    for (const Case& c : all) {
        std::wstring out;
        std::string output;
        EXPECT_EQ(RunOnText(L"refused" + std::to_wstring(index++), c.text, out, output), 2u)
            << c.what << ": " << output.substr(0, 300);
        EXPECT_NE(output.find(c.message), std::string::npos)
            << c.what << ": " << output.substr(0, 300);
        EXPECT_FALSE(testenv::FileExists(out)) << c.what;
    }
}

// A 16 x 3 source: as rows and as a PBM file beside the descriptions.
const char* const kSourceRows[] = {"1010101011110000", "0101010100001111", "1100110011001100"};

// The dots of the source at another size: cut, or padded with white.
std::vector<std::string> Sized(int width, int height) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += (y < 3 && x < 16) ? kSourceRows[y][x] : '0';
        rows.push_back(row);
    }
    return rows;
}

void WritePbm(const std::wstring& path, const std::vector<std::string>& rows, bool binary) {
    std::ofstream file(path.c_str(), std::ios::binary);
    const size_t width = rows.empty() ? 0 : rows[0].size();
    if (!binary) {
        file << "P1\n" << width << " " << rows.size() << "\n";
        for (const std::string& row : rows) {
            for (char dot : row)
                file << dot << ' ';
            file << "\n";
        }
        return;
    }
    file << "P4\n" << width << " " << rows.size() << "\n";
    for (const std::string& row : rows) {
        std::string bytes((width + 7) / 8, '\0');
        for (size_t x = 0; x < width; ++x)
            if (row[x] == '1')
                bytes[x / 8] = static_cast<char>(bytes[x / 8] | (0x80 >> (x % 8)));
        file << bytes;
    }
}

// Rows and PBM files with a width or height beside them, narrower, wider, shorter and taller:
// the size is applied to the dots (cut or padded with white), never read across rows. The
// jobs and the expected dots (PBM) stay for host_decode_check.py; an image the module cannot
// take fails the job with a message.
TEST(PrintHostRanges, ImageSizesBesideTheirDotsCutOrPadEveryRow) {
    const std::wstring folder = testenv::ArtifactsDir() + L"\\image_sizes";
    CreateDirectoryW(folder.c_str(), nullptr);
    WritePbm(folder + L"\\source.pbm", Sized(16, 3), true);
    const struct {
        const char* name;
        int width, height;
    } sizes[] = {{"narrower", 8, 3}, {"wider", 20, 3}, {"shorter", 16, 2}, {"taller", 16, 5}};
    std::string rows;
    for (const char* row : kSourceRows)
        rows += std::string(rows.empty() ? "" : ", ") + "\"" + row + "\"";
    for (const auto& size : sizes)
        for (const bool fromFile : {false, true}) {
            const std::string name = std::string(fromFile ? "pbm_" : "rows_") + size.name;
            const std::string source =
                fromFile ? "\"file\": \"source.pbm\"" : "\"rows\": [" + rows + "]";
            const std::string text =
                "{\"model\": \"QZ Default ZPL\", \"record\": {\"GraphicsEncoding\": 1}, "
                "\"pages\": [{\"objects\": [{\"kind\": \"image\", \"x\": 40, \"y\": 40, " +
                source + ", \"width\": " + std::to_string(size.width) +
                ", \"height\": " + std::to_string(size.height) + "}]}]}";
            const std::wstring description = folder + L"\\" + Wide(name) + L".json";
            std::ofstream(description.c_str(), std::ios::binary) << text;
            const std::wstring out = folder + L"\\" + Wide(name) + L".zpl";
            std::string output;
            ASSERT_EQ(RunHost(L"--out \"" + out + L"\" \"" + description + L"\"", output), 0u)
                << name << ": " << output;
            WritePbm(folder + L"\\" + Wide(name) + L".expected.pbm", Sized(size.width, size.height),
                     false);
            // ~DG, total bytes, bytes per row: the size's own.
            const int perRow = (size.width + 7) / 8;
            const std::string header = "~DGR:KTGFX000.GRF," + std::to_string(perRow * size.height) +
                                       "," + std::to_string(perRow) + ",";
            EXPECT_NE(testenv::ReadFileBytes(out).find(header), std::string::npos)
                << name << ": " << testenv::ReadFileBytes(out);
        }
    // An image with no dots is not dropped in silence.
    std::wstring out;
    std::string output;
    EXPECT_EQ(RunOnText(L"image_no_dots",
                        Page(kDefault, "{\"kind\": \"image\", \"x\": 0, \"y\": 0, \"rows\": []}"),
                        out, output),
              2u)
        << output;
    EXPECT_NE(output.find("pages[0].objects[0]: the bitmap has no dots"), std::string::npos)
        << output;
    EXPECT_FALSE(testenv::FileExists(out));
}

// QR Code manual data whose modes alternate: one character mode that holds it all, never an
// empty symbol.
// The labels stay for host_decode_check.py, which decodes them with a real decoder.
TEST(PrintHostRanges, ManualQRDataThatAlternatesModesIsWrittenWhole) {
    std::string alternating;
    for (int i = 0; i < 200; ++i)
        alternating += (i % 2) ? std::to_string(i % 10) : std::string(1, 'a' + i % 26);
    const struct {
        const char* name;
        std::string data, segments;
    } cases[] = {
        {"qr_manual_a1", "a1", "QM,B0002a1^FS"},
        {"qr_manual_A1b2C3", "A1b2C3", "QM,B0006A1b2C3^FS"},
        {"qr_manual_long", alternating, "QM,B0200a1c3e5"},
    };
    for (const auto& c : cases) {
        std::wstring out;
        std::string output;
        ASSERT_EQ(RunOnText(Wide(c.name),
                            Page(kDefault, "{\"kind\": \"barcode\", \"symbology\": \"qrcode\", "
                                           "\"x\": 40, \"y\": 40, \"magnification\": 4, "
                                           "\"manual\": true, \"data\": \"" +
                                               c.data + "\"}"),
                            out, output),
                  0u)
            << c.name << ": " << output;
        const std::string job = testenv::ReadFileBytes(out);
        EXPECT_NE(job.find(c.segments), std::string::npos) << c.name << ": " << job;
        EXPECT_EQ(job.find("QM,^FS"), std::string::npos) << c.name;
        std::ofstream((testenv::ArtifactsDir() + L"\\" + Wide(c.name) + L".txt").c_str(),
                      std::ios::binary)
            << c.data;
    }
}

}  // namespace
