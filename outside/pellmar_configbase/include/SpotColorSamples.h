// SpotColorSamples: the framework's grid of spot-colour samples around a reference colour,
// estimated in labels and printed as the framework prints any document: through the print
// module of the driver (loaded by name), pages of filled colour boxes, to the printer's port.
//
// A description is "hsl -h SIZE:STEPS -s SIZE:STEPS -l SIZE:STEPS R,G,B". Its grid holds
// every combination of the reference's hue plus i x hue size (i from -STEPS to STEPS, the
// hue wrapping at 360 degrees), its saturation plus j x saturation size and its luminance plus
// k x luminance size (both fitted into 0-100 %): (2 HS + 1)(2 SS + 1)(2 LS + 1) samples.
// Layout (this framework's rule): square boxes of kBoxMicrons, kGapMicrons apart, in rows
// from the label's top left, as many as fit across the label's width and down its length
// from the record (at least one); each box is outlined in black, so that white prints too.
// Runs on the caller's thread; Print blocks until the job is delivered or failed.
#pragma once
#include "pellmar_configbase_api.h"

#include "ColorUtility.h"
#include "OString.h"
#include "PrinterModel.h"

#include <stdexcept>
#include <string>
#include <vector>

struct prtconfig;

// A print job of the framework that failed; what() says why.
class PELLMAR_CONFIGBASE_API PrinterException : public std::runtime_error {
public:
    explicit PrinterException(const std::string& message) : std::runtime_error(message) {}
    OString GetMessage() const { return OString::FromUtf8(what()); }
};

// The printer the samples are for, as the framework knows it (model, port, registry) and the
// driver's record of its settings (a prtconfig first: label size and resolution come from
// it).
struct SamplePrinterSettings {
    PrinterInfo Printer;
    const prtconfig* Record = nullptr;
    size_t RecordSize = 0;
};

class PELLMAR_CONFIGBASE_API SpotColorSamples {
public:
    static const int kBoxMicrons = 8000;
    static const int kGapMicrons = 2000;

    struct Grid {
        int HueStepSize = 0, HueSteps = 0;
        int SaturationStepSize = 0, SaturationSteps = 0;
        int LuminanceStepSize = 0, LuminanceSteps = 0;
        int Red = 0, Green = 0, Blue = 0;
    };

    // False for a text that is no description (or has negative steps).
    static bool ParseDescription(const OString& description, Grid& grid);
    // The grid's colours: hue outermost, then saturation, then luminance, each rising.
    static std::vector<RgbColor> Colors(const Grid& grid);
    // Boxes on one label of that record (at least 1).
    static int SamplesPerPage(const prtconfig& record);
    // Labels the grid takes; 0 for a bad description or no record.
    static int EstimatePages(const OString& printerName, const OString& description,
                             const SamplePrinterSettings& settings);
    // Prints the grid; throws PrinterException when it cannot (bad description, no print
    // module, a job the printer did not take).
    static void Print(const OString& printerName, const OString& description,
                      const SamplePrinterSettings& settings);
};
