// PageRunner: the framework's side of a print job: takes the pages of a job as the framework
// describes them and drives a print device in the framework's order (ResetJobState,
// BeginJob, InitDoc, StartDoc; per page StartPage, one Draw per object, PrepareFormatCaching,
// EndPage; EndDoc). Bitmaps the device kept pending are sent before PrepareFormatCaching.
// The caller opens and ends the job on the device's stream. Runs on the caller's thread.
#pragma once

#include "PellmarPrintBaseApi.h"
#include "prtdev.h"

#include <functional>
#include <string>
#include <vector>

struct PageObject {
    enum Kind { Text, Barcode1D, Barcode2D, Line, Box, Image, RFID, Picture };
    Kind kind = Text;
    std::string where;  // where the object was described, for messages
    TextData text;
    BarcodeData1D barcode1D;
    BarcodeData2D barcode2D;
    UTLineData line;
    UTBoxData box;
    SBITMAP image;
    RFIDData rfid;
    Path_Image picture;  // a colour picture
};

struct PageDescription {
    int32_t Type = prtdev::PageNormal;
    int32_t Copies = 1;
    int32_t SerialCount = 1;
    bool Serialized = false;
    bool VariableLength = false;
    int32_t VariableLengthDots = 0;
    bool TemplateFile = false;
    bool TemplateStored = false;
    int32_t GraphicCaching = 1;                // the device's caching value for the page's bitmaps
    int32_t UserOffsetX = 0, UserOffsetY = 0;  // the stock's user-defined offset, dots
    std::string where;
    std::vector<PageObject> Objects;
};

struct JobDescription {
    OString Encoding;               // the code-page mapper's preferred encoding
    OString PrintSystem;            // e.g. "sap/itf"
    OString TemplateName;           // name of a stored format; empty: the framework's default
    bool PromptedTemplate = false;  // template parameters in mode 1
    int32_t ColorMode = prtdev::kColorModeMonochrome;  // the device's colour mode
    std::vector<PageDescription> Pages;
};

class PELLMAR_PRINT_API PageRunner {
public:
    // False, with a message naming the object, when the device refuses an object (the
    // device's page error says why, when it set one); the job is then left unfinished (the
    // caller aborts it).
    static bool Run(prtdev& device, const JobDescription& job, std::string& error);
    // Told before each page is drawn (its index in the job); may fill in the page's objects,
    // which the runner lets go once the page is written, so a job holds one page's objects
    // (its bitmaps) at a time. False from it ends the job with its error.
    using PageHook = std::function<bool(size_t index, PageDescription& page, std::string& error)>;
    static bool Run(prtdev& device, JobDescription& job, std::string& error,
                    const PageHook& beforePage);
    static const char* KindName(PageObject::Kind kind);
    // Page geometry from the device's record (paper size and resolution).
    static void SetPageGeometry(prtdev& device, const PageDescription& page);
};
