// Graphics benchmark: prints, for one label bitmap (a PBM file), each encoding's bytes on the
// wire and the milliseconds per label (fewest, median and most over the labels) of the whole
// page-to-bytes path (a page of the framework through the print device to a memory sink),
// beside references made from the same bits: Base64 of zlib by level, zlib alone at the
// level of :Z64: (timed between the :Z64: labels), and the simple ZPL run-length scheme
// (counts G-Y and g-z, "," for a row ending in zeros, ":" for a repeated row). Not a test:
// it prints figures and the goals.
//   graphics_bench.exe [LABEL.pbm] [LABELS]
// Each encoding's labels are timed in a run of the program of its own (wine's heap keeps the
// leavings of what ran before); the parent prints the figures.
#include "PbmImage.h"
#include "extdev.h"

#include "Base64.h"
#include "LZ77.h"
#include "PageRunner.h"
#include "SpoolerInterface.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kModel[] = "{\"format\":1,\"models\":{\"M\":{\"Model\":{},"
                      "\"Features\":{\"~Graphics.Encoding\":\"hex,hexcomp,zb64\"}}}}";
constexpr double kJavaScriptMsPerLabel = 10.0;  // a plain JavaScript ZPL image encoder
// Plain hex is the inline bytes written twice as digits: one table look-up per byte more.
constexpr double kHexOverInlineBar = 3.0;
// The whole :Z64: label against zlib compressing its rows: the rest of the path is small.
constexpr double kZ64OverZlibBar = 1.3;
// The "encoding" of a child that times zlib alone, in a process of its own.
constexpr int16_t kZlibAlone = 0;
const char kTimeOneEncoding[] = "--time-encoding";  // LABEL LABELS --time-encoding N

double Now() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The memory sink of the labels: one buffer, kept from label to label, so that a label's
// figure is its page-to-bytes path and not wine's first touch of fresh heap pages.
class LabelSink : public SpoolerInterface {
public:
    bool StartDocument(const OString&) override {
        m_bytes.clear();
        return true;
    }
    bool WriteData(const void* data, size_t length) override {
        m_bytes.append(static_cast<const char*>(data), length);
        return true;
    }
    bool EndDocument() override { return true; }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// The page of one label: the bitmap as the only object.
JobDescription LabelJob(const SBITMAP& bitmap) {
    JobDescription job;
    PageDescription page;
    PageObject object;
    object.kind = PageObject::Image;
    object.image = bitmap;
    page.Objects.push_back(object);
    job.Pages.push_back(page);
    return job;
}

// One label through a fresh device (nothing recalled from an earlier label) into the sink.
void PrintLabel(extmodel& model, const JobDescription& job, int16_t encoding, LabelSink& sink) {
    extdev device(&model);
    device.InitConfigFunctions();
    device.CreateConfiguration();
    extconfig& record = device.Config();
    record.Framework.PaperWidth = 101600;   // 4 in
    record.Framework.PaperLength = 152400;  // 6 in
    record.GraphicsEncoding = encoding;
    device.Stream().Init(&sink);
    device.Stream().StartJob(L"bench");
    std::string error;
    PageRunner::Run(device, job, error);
    device.Stream().EndJob();
    device.Stream().Init(nullptr);
}

struct Times {
    double Min = 0, Median = 0, Max = 0;
    double ZlibMedian = 0;  // zlib alone on the label's rows, timed between the labels
};

Times Spread(std::vector<double> each) {
    std::sort(each.begin(), each.end());
    Times times;
    if (!each.empty()) {
        times.Min = each.front();
        times.Median = each[each.size() / 2];
        times.Max = each.back();
    }
    return times;
}

// zlib's own compression of the rows at the level :Z64: uses (compress2: its set-up, the
// deflate call and its end), the yardstick of the :Z64: label.
double TimeZlib(const SBITMAP& bitmap, std::vector<uint8_t>& out) {
    out.resize(compressBound(static_cast<uLong>(bitmap.Bits.size())));
    uLongf size = static_cast<uLongf>(out.size());
    const double start = Now();
    compress2(out.data(), &size, bitmap.Bits.data(), static_cast<uLong>(bitmap.Bits.size()),
              LZ77::kLevel);
    return Now() - start;
}

// zlib's deflate alone on a kept state (deflateReset, one deflate call into a buffer made
// once): the compression itself, without the allocations compress2 makes every time.
double TimeDeflateKept(const SBITMAP& bitmap, z_stream& z, std::vector<uint8_t>& out) {
    out.resize(compressBound(static_cast<uLong>(bitmap.Bits.size())));
    const double start = Now();
    deflateReset(&z);
    z.next_in = const_cast<Bytef*>(bitmap.Bits.data());
    z.avail_in = static_cast<uInt>(bitmap.Bits.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    return Now() - start;
}

// The fewest, median and most milliseconds of a label in one encoding, after one label
// unmeasured; with :Z64:, zlib alone is timed after each label.
Times TimeLabels(extmodel& model, const SBITMAP& bitmap, int16_t encoding, int labels) {
    if (encoding == kZlibAlone) {  // compress2, and in ZlibMedian deflate on a kept state
        std::vector<double> each, kept;
        std::vector<uint8_t> packed;
        z_stream z{};
        deflateInit(&z, LZ77::kLevel);
        TimeZlib(bitmap, packed);
        TimeDeflateKept(bitmap, z, packed);
        for (int i = 0; i < labels; ++i) {
            each.push_back(TimeZlib(bitmap, packed));
            kept.push_back(TimeDeflateKept(bitmap, z, packed));
        }
        deflateEnd(&z);
        Times times = Spread(each);
        times.ZlibMedian = Spread(kept).Median;
        return times;
    }
    LabelSink sink;
    const JobDescription job = LabelJob(bitmap);
    PrintLabel(model, job, encoding, sink);
    std::vector<double> each, zlib;
    std::vector<uint8_t> packed;
    for (int i = 0; i < labels; ++i) {
        const double start = Now();
        PrintLabel(model, job, encoding, sink);
        each.push_back(Now() - start);
        if (encoding == 4)
            zlib.push_back(TimeZlib(bitmap, packed));
    }
    Times times = Spread(each);
    times.ZlibMedian = Spread(zlib).Median;
    return times;
}

// The labels of one encoding timed by this program again, in a process of its own: wine's
// heap is fast or slow for a block size by what the process did before, and one encoding's
// leavings must not fall on the next one's figures.
bool TimeInProcessOfItsOwn(const char* label, int labels, int16_t encoding, Times& times) {
    wchar_t self[MAX_PATH];
    if (!GetModuleFileNameW(nullptr, self, MAX_PATH))
        return false;
    const std::string arguments = std::string("\"") + label + "\" " + std::to_string(labels) + " " +
                                  kTimeOneEncoding + " " + std::to_string(encoding);
    std::wstring command =
        L"\"" + std::wstring(self) + L"\" " + std::wstring(arguments.begin(), arguments.end());
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION child{};
    const bool started = CreateProcessW(self, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &child) != 0;
    CloseHandle(writeEnd);
    std::string output;
    char buffer[256];
    DWORD got = 0;
    while (started && ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got)
        output.append(buffer, got);
    CloseHandle(readEnd);
    if (!started)
        return false;
    WaitForSingleObject(child.hProcess, INFINITE);  // its output has ended: it is ending
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return code == 0 && std::sscanf(output.c_str(), "%lf %lf %lf %lf", &times.Min, &times.Median,
                                    &times.Max, &times.ZlibMedian) == 4;
}

// The simple run-length scheme of the same bits.
size_t SimpleRunLength(const SBITMAP& b) {
    static const char kHex[] = "0123456789ABCDEF";
    const size_t perRow = static_cast<size_t>(b.BytesPerRow());
    std::string previous, total;
    size_t bytes = 0;
    for (int32_t r = 0; r < b.Height; ++r) {
        std::string hex;
        for (size_t i = 0; i < perRow; ++i) {
            const uint8_t v = b.Bits[r * perRow + i];
            hex += kHex[v >> 4];
            hex += kHex[v & 15];
        }
        std::string out;
        for (size_t i = 0; i < hex.size();) {
            size_t j = i;
            while (j < hex.size() && hex[j] == hex[i])
                ++j;
            if (j == hex.size() && hex[i] == '0') {
                out += ',';
                break;
            }
            size_t n = j - i;
            if (n == 1) {
                out += hex[i];
            } else {
                out.append(n / 400, 'z');
                if (n % 400 >= 20)
                    out += "gghijklmnopqrstuvwxyz"[(n % 400) / 20];
                if (n % 20)
                    out += "GGHIJKLMNOPQRSTUVWXY"[n % 20];
                out += hex[i];
            }
            i = j;
        }
        bytes += (r > 0 && out == previous) ? 1 : out.size();
        previous = out;
    }
    return bytes;
}

// Bytes of a download's data (between the ~DG header and its end of line).
size_t PayloadOf(const std::string& job) {
    const size_t dg = job.find("~DG");
    if (dg == std::string::npos) {
        const size_t gf = job.find("^GFB,");
        return gf == std::string::npos ? 0 : std::stoul(job.substr(gf + 5));
    }
    size_t at = dg;
    for (int commas = 0; commas < 3; ++commas)
        at = job.find(',', at) + 1;
    return job.find("\r\n", at) - at;
}

// The extra digit before a row-ending "," or "!" of odd length, counted in the rows sent.
size_t ExtraDigits(const std::string& job) {
    const size_t dg = job.find("~DG");
    size_t at = dg;
    for (int commas = 0; commas < 3; ++commas)
        at = job.find(',', at) + 1;
    const size_t end = job.find("\r\n", at);
    size_t extra = 0;
    for (size_t i = at + 1; i < end; ++i) {
        const char c = job[i];
        if ((c == ',' && job[i - 1] == '0') || (c == '!' && job[i - 1] == 'F'))
            ++extra;  // the run's own digit before its row end: the odd run's extra one
    }
    return extra;
}

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "label_4x6.pbm";
    const int labels = argc > 2 ? std::atoi(argv[2]) : 40;
    SBITMAP bitmap;
    std::string error;
    if (!ParsePbm(ReadFile(path), bitmap, error)) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return 2;
    }
    extmodel model;
    if (!model.Bind(ModelDatabase::FromJson(kModel), L"M", PrinterRegistry())) {
        std::fprintf(stderr, "no model\n");
        return 1;
    }
    if (argc > 4 && std::string(argv[3]) == kTimeOneEncoding) {
        const Times times =
            TimeLabels(model, bitmap, static_cast<int16_t>(std::atoi(argv[4])), labels);
        std::printf("%f %f %f %f\n", times.Min, times.Median, times.Max, times.ZlibMedian);
        return 0;
    }
    const size_t raw = bitmap.Bits.size();
    std::printf("label %s: %d x %d dots, raw %zu bytes, zlib level %d in :Z64:\n", path,
                bitmap.Width, bitmap.Height, raw, static_cast<int>(LZ77::kLevel));

    // References from the same bits.
    double zlibMs[10] = {};
    size_t zlibBytes[10] = {};
    for (int level = 1; level <= 9; ++level) {
        std::vector<uint8_t> out(compressBound(static_cast<uLong>(raw)));
        uLongf size = 0;
        const double start = Now();
        for (int i = 0; i < labels; ++i) {
            size = static_cast<uLongf>(out.size());
            compress2(out.data(), &size, bitmap.Bits.data(), static_cast<uLong>(raw), level);
        }
        zlibMs[level] = (Now() - start) / labels;
        zlibBytes[level] = Base64::Encode(out.data(), size).size();
    }
    std::printf("reference: base64 of zlib by level (bytes, ms):");
    for (int level = 1; level <= 9; ++level)
        std::printf(" %d:%zu/%.2f", level, zlibBytes[level], zlibMs[level]);
    std::printf("\n");
    const size_t simple = SimpleRunLength(bitmap);
    std::printf("reference: simple run-length scheme %zu bytes\n", simple);

    const char* names[] = {"", "hex", "compressed hex", ":B64:", ":Z64:", "^GFB inline"};
    size_t payload[6] = {};
    double ms[6] = {};  // the median label
    double zlibAlone = 0;
    std::string jobs[6];
    LabelSink sink;
    Times zlibOwn;
    if (!TimeInProcessOfItsOwn(path, labels, kZlibAlone, zlibOwn)) {
        std::fprintf(stderr, "the timing of zlib alone did not run\n");
        return 1;
    }
    std::printf("zlib alone at level %d on the rows, in a process of its own: compress2 %.2f / "
                "%.2f / %.2f ms; deflate on a kept state %.2f ms (median)\n",
                static_cast<int>(LZ77::kLevel), zlibOwn.Min, zlibOwn.Median, zlibOwn.Max,
                zlibOwn.ZlibMedian);
    std::printf("ms a label over %d labels, each encoding in a process of its own: "
                "min / median / max\n",
                labels);
    for (int16_t encoding = 1; encoding <= 5; ++encoding) {
        PrintLabel(model, LabelJob(bitmap), encoding, sink);
        jobs[encoding] = sink.Bytes();
        payload[encoding] = PayloadOf(jobs[encoding]);
        Times times;
        if (!TimeInProcessOfItsOwn(path, labels, encoding, times)) {
            std::fprintf(stderr, "the timing of %s did not run\n", names[encoding]);
            return 1;
        }
        ms[encoding] = times.Median;
        std::printf("%-15s data %7zu bytes, job %7zu bytes, %6.2f / %6.2f / %6.2f ms",
                    names[encoding], payload[encoding], jobs[encoding].size(), times.Min,
                    times.Median, times.Max);
        if (encoding == 4) {
            zlibAlone = times.ZlibMedian;
            std::printf("; zlib alone %.2f ms (median, between the same labels)", zlibAlone);
        }
        std::printf("\n");
    }

    const double z64Over = 100.0 * (double(payload[4]) / double(zlibBytes[9]) - 1.0);
    const double rleOver = 100.0 * (double(payload[2]) / double(simple) - 1.0);
    const size_t extra = ExtraDigits(jobs[2]);
    std::printf("goal :Z64: within 5%% of base64 of zlib -9: %+.2f%% (%s)\n", z64Over,
                z64Over <= 5.0 ? "met" : "missed");
    std::printf("goal compressed hex within 2%% of the simple scheme: %+.2f%% (%s); the extra "
                "digit before an odd row end: %zu bytes (%.2f%%)%s\n",
                rleOver, rleOver <= 2.0 ? "met" : "missed", extra,
                100.0 * double(extra) / double(simple),
                rleOver > 2.0 ? ", which explains that much of the miss" : "");
    std::printf("goal page-to-bytes at least twice as fast as JavaScript (%.1f ms, bar %.1f ms): "
                ":Z64: %.2f ms (%s)\n",
                kJavaScriptMsPerLabel, kJavaScriptMsPerLabel / 2, ms[4],
                ms[4] <= kJavaScriptMsPerLabel / 2 ? "met" : "missed");
    // zlib itself is compress2, as LZ77::Encode and the references above call it.
    std::printf("goal :Z64: label within %.1f times zlib alone on its rows (medians; compress2 "
                "in a process of its own): %.2f times (%s); beside deflate on a kept state %.2f "
                "times, beside compress2 between the labels %.2f times\n",
                kZ64OverZlibBar, ms[4] / zlibOwn.Median,
                ms[4] <= kZ64OverZlibBar * zlibOwn.Median ? "met" : "missed",
                ms[4] / zlibOwn.ZlibMedian, ms[4] / zlibAlone);
    const double hexOverInline = ms[1] / ms[5];
    std::printf("goal plain hex within %.0f times the inline path (medians): %.2f times (%s)\n",
                kHexOverInlineBar, hexOverInline,
                hexOverInline <= kHexOverInlineBar ? "met" : "missed");
    return 0;
}
