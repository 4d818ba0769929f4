// SpotColorSamples: the grid, its layout on labels, and the job through the print module.
#include "SpotColorSamples.h"

#include "ConfigModuleExports.h"
#include "SpoolerInterface_UI.h"

#include "PageRunner.h"
#include "PrinterModel.h"
#include "SpoolerInterface.h"
#include "prtconfig.h"
#include "prtstream.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <memory>

namespace {

// Prints a grid of colour boxes around a reference colour, varied in steps of hue, saturation and
// luminance. ParseDescription reads the grid from a command-like text, Colors expands it into a
// list, and Print lays that list out as boxes on pages. The pages then run through a device made
// by the dynamically loaded print module into a sink for the printer's port. EstimatePages and
// Print both rely on SamplesPerPage, so the announced page count matches the printed one.
const wchar_t kPrintModule[] = L"Pellmar_PrintModule_ZPL.dll";
const wchar_t kJobName[] = L"Spot Color Samples";
const int kMicronsPerInch = 25400;
const int kDegrees = 360;
const int kPercent = 100;
const int kOutlineDots = 2;

using ConfigModuleExports::Resolve;
using CreatePrinterModelFn = PrinterModel* (*)(const PrinterInfo*);
using DestroyPrinterModelFn = void (*)(PrinterModel**);
using CreatePrtDevFn = prtdev* (*)(PrinterModel*);
using DestroyPrtDevFn = void (*)(prtdev**);

// Multiplies in 64 bits before dividing, so large lengths don't overflow, and cuts fractions off:
// 10000 microns at 203 dots per inch give 2030000 / 25400 = 79 dots.
int Dots(int microns, int dotsPerInch) {
    return static_cast<int>(static_cast<long long>(microns) * dotsPerInch / kMicronsPerInch);
}

// The values of one axis: the reference plus -steps..steps times the step size.
std::vector<int> Axis(int reference, int size, int steps) {
    std::vector<int> values;
    for (int i = -steps; i <= steps; ++i)
        values.push_back(reference + i * size);
    return values;
}

// One box: the colour inside a black outline.
Path_Image Box(const RgbColor& color, int side, int x, int y) {
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 3);
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const bool outline = row < kOutlineDots || column < kOutlineDots ||
                                 row >= side - kOutlineDots || column >= side - kOutlineDots;
            // Three bytes per pixel, row after row without padding: in a box of side 5, row 2 and
            // column 2 start at byte (2 * 5 + 2) * 3 = 36.
            uint8_t* pixel = &pixels[(static_cast<size_t>(row) * side + column) * 3];
            pixel[0] = outline ? 0 : color.Red;
            pixel[1] = outline ? 0 : color.Green;
            pixel[2] = outline ? 0 : color.Blue;
        }
    }
    return Path_Image(side, side, Path_Image::kBitsRGB24, std::move(pixels), x, y);
}

// The print module and what it made, released in reverse order.
class PrintModule {
public:
    PrintModule() : m_library(LoadLibraryW(kPrintModule)) {
        if (!m_library)
            throw PrinterException("The print module could not be loaded.");
        m_createModel = Resolve<CreatePrinterModelFn>(m_library, "CreatePrinterModel");
        m_destroyModel = Resolve<DestroyPrinterModelFn>(m_library, "DestroyPrinterModel");
        m_createDevice = Resolve<CreatePrtDevFn>(m_library, "CreatePrtDev");
        m_destroyDevice = Resolve<DestroyPrtDevFn>(m_library, "DestroyPrtDev");
        if (!m_createModel || !m_destroyModel || !m_createDevice || !m_destroyDevice) {
            // The destructor doesn't run when a constructor throws, so the library has to be
            // released by hand here.
            FreeLibrary(m_library);
            throw PrinterException("The print module lacks its exports.");
        }
    }
    // The device goes before the model it was made from, and the library last, because both
    // destroy functions are code inside it.
    ~PrintModule() {
        if (m_device)
            m_destroyDevice(&m_device);
        if (m_model)
            m_destroyModel(&m_model);
        FreeLibrary(m_library);
    }
    // A copy would release the same device, model and library a second time.
    PrintModule(const PrintModule&) = delete;
    PrintModule& operator=(const PrintModule&) = delete;

    // Meant to be called once per module, since a second call would overwrite the pointers the
    // destructor needs. They are stored before they are tested, so if the device can't be made,
    // the model is still destroyed. The returned device lives only as long as the module.
    prtdev& MakeDevice(const PrinterInfo& info) {
        m_model = m_createModel(&info);
        if (!m_model)
            throw PrinterException("The print module does not know the printer's model.");
        m_device = m_createDevice(m_model);
        if (!m_device)
            throw PrinterException("The print module made no print device.");
        return *m_device;
    }

private:
    HMODULE m_library;
    CreatePrinterModelFn m_createModel = nullptr;
    DestroyPrinterModelFn m_destroyModel = nullptr;
    CreatePrtDevFn m_createDevice = nullptr;
    DestroyPrtDevFn m_destroyDevice = nullptr;
    PrinterModel* m_model = nullptr;
    prtdev* m_device = nullptr;
};

}  // namespace

bool SpotColorSamples::ParseDescription(const OString& description, Grid& grid) {
    wchar_t rest = 0;
    // The final %lc catches anything behind the last number. "hsl -h 10:2 -s 20:1 -l 10:1 255,0,0"
    // fills exactly nine fields, while one more character, even a blank, makes it ten and the text
    // is refused. On failure the grid may be partly overwritten.
    const int read = swscanf(description.c_str(), L"hsl -h %d:%d -s %d:%d -l %d:%d %d,%d,%d%lc",
                             &grid.HueStepSize, &grid.HueSteps, &grid.SaturationStepSize,
                             &grid.SaturationSteps, &grid.LuminanceStepSize, &grid.LuminanceSteps,
                             &grid.Red, &grid.Green, &grid.Blue, &rest);
    return read == 9 && grid.HueSteps >= 0 && grid.SaturationSteps >= 0 && grid.LuminanceSteps >= 0;
}

// Luminance changes fastest and hue slowest. The list has one entry per combination, so 2, 1 and 1
// steps give 5 * 3 * 3 = 45 colours.
std::vector<RgbColor> SpotColorSamples::Colors(const Grid& grid) {
    const HslColor reference = ColorUtility::Rgb2Hsl(grid.Red, grid.Green, grid.Blue);
    std::vector<RgbColor> colors;
    for (int hue : Axis(reference.Hue, grid.HueStepSize, grid.HueSteps))
        for (int saturation :
             Axis(reference.Saturation, grid.SaturationStepSize, grid.SaturationSteps))
            for (int luminance :
                 Axis(reference.Luminance, grid.LuminanceStepSize, grid.LuminanceSteps))
                colors.push_back(ColorUtility::Hsl2Rgb(((hue % kDegrees) + kDegrees) % kDegrees,
                                                       std::clamp(saturation, 0, kPercent),
                                                       std::clamp(luminance, 0, kPercent)));
    return colors;
}

int SpotColorSamples::SamplesPerPage(const prtconfig& record) {
    const int cell = kBoxMicrons + kGapMicrons;
    // The last box of a row needs no gap after it.
    const int across = std::max(1, (record.PaperWidth + kGapMicrons) / cell);
    const int down = std::max(1, (record.PaperLength + kGapMicrons) / cell);
    return across * down;
}

int SpotColorSamples::EstimatePages(const OString& /*printerName*/, const OString& description,
                                    const SamplePrinterSettings& settings) {
    Grid grid;
    if (!settings.Record || !ParseDescription(description, grid))
        return 0;
    // Must give the same number as the list Colors builds, only without building it.
    const long long samples = static_cast<long long>(2 * grid.HueSteps + 1) *
                              (2 * grid.SaturationSteps + 1) * (2 * grid.LuminanceSteps + 1);
    const int perPage = SamplesPerPage(*settings.Record);
    // Rounds up: 45 samples at 20 per page are (45 + 19) / 20 = 3 pages.
    return static_cast<int>((samples + perPage - 1) / perPage);
}

// Reports every failure it detects by throwing PrinterException. The module is declared before the
// sink, so the device is still there when the sink is destroyed.
void SpotColorSamples::Print(const OString& printerName, const OString& description,
                             const SamplePrinterSettings& settings) {
    Grid grid;
    if (!settings.Record || !ParseDescription(description, grid))
        throw PrinterException("The spot color samples are not described.");
    PrintModule module;
    PrinterInfo info = settings.Printer;
    info.PrinterName = printerName;
    prtdev& device = module.MakeDevice(info);
    device.InitConfigFunctions();
    if (!device.CreateConfiguration(settings.Record, settings.RecordSize))
        throw PrinterException("The print module made no driver record.");

    const prtconfig& record = *settings.Record;
    const int dpiX = record.ResolutionX > 0 ? record.ResolutionX : 1;
    // A missing vertical resolution takes the horizontal one, so 203 by 0 is treated as 203 by
    // 203.
    const int dpiY = record.ResolutionY > 0 ? record.ResolutionY : dpiX;
    const int perPage = SamplesPerPage(record);
    // Must stay the same formula as in SamplesPerPage; otherwise the row computed below could run
    // past the rows counted for the page.
    const int across = std::max(1, (record.PaperWidth + kGapMicrons) / (kBoxMicrons + kGapMicrons));
    // At least 5 dots, so that one coloured dot is left inside an outline of 2 dots on each side.
    const int side = std::max(2 * kOutlineDots + 1, Dots(kBoxMicrons, dpiX));
    JobDescription job;
    job.ColorMode = prtdev::kColorModeColor;
    const std::vector<RgbColor> colors = Colors(grid);
    for (size_t i = 0; i < colors.size(); ++i) {
        const int onPage = static_cast<int>(i % static_cast<size_t>(perPage));
        if (onPage == 0) {
            job.Pages.emplace_back();
            job.Pages.back().where = "samples page " + std::to_string(job.Pages.size());
        }
        PageObject box;
        box.kind = PageObject::Picture;
        box.where = "sample " + std::to_string(i + 1);
        // With 4 boxes across, the box with index 7 on its page lands in column 3 and row 1. The
        // whole offset is converted at once, so the fraction cut off doesn't add up from box to
        // box.
        box.picture =
            Box(colors[i], side, Dots((onPage % across) * (kBoxMicrons + kGapMicrons), dpiX),
                Dots((onPage / across) * (kBoxMicrons + kGapMicrons), dpiY));
        job.Pages.back().Objects.push_back(std::move(box));
    }

    std::unique_ptr<SpoolerInterface> sink(
        SpoolerInterface_UI::ForPort(printerName, info.PortName));
    prtstream& stream = *device.GetStream();
    // The stream is given a bare pointer to a sink this function owns. It is detached with
    // Init(nullptr) on success and on failure, because the device outlives the sink.
    stream.Init(sink.get());
    std::string error;
    stream.StartJob(OString(kJobName));
    if (!PageRunner::Run(device, job, error)) {
        stream.AbortJob();
        stream.Init(nullptr);
        throw PrinterException("The samples could not be printed: " + error);
    }
    const bool delivered = stream.EndJob();
    stream.Init(nullptr);
    // The result was kept while the stream was detached; the sink itself still exists here, so its
    // error text can be read.
    if (!delivered)
        throw PrinterException("The samples could not be sent to the printer: " +
                               sink->GetErrorText().ToUtf8());
}
