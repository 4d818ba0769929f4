// The framework's order of a print job over a print device.
#include "PageRunner.h"

#include "CacheEngineBase.h"

#include "PrinterModel.h"
#include "prtconfig.h"

namespace {

// Widens to 64 bits before multiplying, because microns times dpi passes the 32-bit range on media
// a few metres long at 600 dpi. The division by 25400 microns per inch truncates: 100000 microns
// at 203 dpi give 799 dots, not 799.2.
int32_t Dots(int32_t microns, int32_t dpi) {
    return static_cast<int32_t>(static_cast<long long>(microns) * dpi / 25400);
}

// Picks the Draw overload that fits the object's kind. False comes either from the device or from
// a kind with no case here, and RunPages turns both into the job's error text.
bool DrawObject(prtdev& device, const PageObject& object) {
    switch (object.kind) {
    case PageObject::Text:
        return device.Draw(object.text);
    case PageObject::Barcode1D:
        return device.Draw(object.barcode1D);
    case PageObject::Barcode2D:
        return device.Draw(object.barcode2D);
    case PageObject::Line:
        return device.Draw(object.line);
    case PageObject::Box:
        return device.Draw(object.box);
    case PageObject::Image: {
        // The object is const here while this Draw overload takes a non-const reference, so a
        // local copy is handed over.
        SBITMAP bitmap = object.image;  // the device may take its data
        return device.Draw(bitmap);
    }
    case PageObject::RFID:
        return device.Draw(object.rfid);
    case PageObject::Picture: {
        Path_Image picture = object.picture;
        return device.Draw(picture);
    }
    }
    return false;
}

}  // namespace

const char* PageRunner::KindName(PageObject::Kind kind) {
    switch (kind) {
    case PageObject::Text:
        return "text";
    case PageObject::Barcode1D:
        return "barcode";
    case PageObject::Barcode2D:
        return "barcode2d";
    case PageObject::Line:
        return "line";
    case PageObject::Box:
        return "box";
    case PageObject::Image:
        return "image";
    case PageObject::RFID:
        return "rfid";
    case PageObject::Picture:
        return "picture";
    }
    return "?";
}

// Overwrites the page facts in full, so one call per page is enough and nothing carries over from
// the page before. The sizes come from the device's configuration record, the rest from the page.
void PageRunner::SetPageGeometry(prtdev& device, const PageDescription& page) {
    PageFacts& facts = device.Page();
    const prtconfig* record = device.get_cfg();
    const PrinterModel* model = device.GetModel();
    // Each axis falls back on its own: a positive value in the record wins, then the model's
    // resolution, then 203.
    const int32_t dpiX = record && record->ResolutionX > 0 ? record->ResolutionX
                         : model                           ? model->GetXResolution()
                                                           : 203;
    const int32_t dpiY = record && record->ResolutionY > 0 ? record->ResolutionY
                         : model                           ? model->GetYResolution()
                                                           : 203;
    // Without a record both sizes are 0, and so are the dot sizes derived from them.
    const int32_t width = record ? record->PaperWidth : 0;
    const int32_t length = record ? record->PaperLength : 0;
    facts.Type = page.Type;
    facts.Copies = page.Copies;
    facts.SerialCount = page.SerialCount;
    facts.Serialized = page.Serialized;
    facts.VariableLength = page.VariableLength;
    facts.VariableLengthDots = page.VariableLengthDots;
    facts.TemplateFile = page.TemplateFile;
    facts.TemplateStored = page.TemplateStored;
    facts.GraphicCaching = page.GraphicCaching;
    facts.UserOffsetX = page.UserOffsetX;
    facts.UserOffsetY = page.UserOffsetY;
    // Printable and physical sizes get the same micron values. Only the two dot fields below are
    // converted: a width of 101600 at 203 dpi gives 812.
    facts.PrintableWidth = width;
    facts.PrintableHeight = length;
    facts.PhysicalWidth = width;
    facts.PhysicalHeight = length;
    facts.PrinterPageWidth = Dots(width, dpiX);
    facts.HeightDots = Dots(length, dpiY);
}

namespace {
// The job's order over its pages; before and after are told of each page (index, page).
template <class Job, class Before, class After>
bool RunPages(prtdev& device, Job& job, std::string& error, Before before, After after) {
    // Job-wide settings go in before the first phase call, so that a module's BeginJob, InitDoc
    // and StartDoc can already read them.
    device.GetCodePageMapper().SetPreferredEncoding(job.Encoding);
    device.SetPrintSystem(job.PrintSystem);
    // An empty name leaves the device's present template name as it is.
    if (!job.TemplateName.IsEmpty())
        device.SetTemplateName(job.TemplateName);
    TemplateParameters parameters;
    parameters.Mode = job.PromptedTemplate ? 1 : 0;
    device.SetTemplateParameters(parameters);
    device.SetColorMode(job.ColorMode);
    // The job phases run before the page loop, so they see the first page's geometry. A job
    // without pages skips this but still runs from BeginJob to EndDoc.
    if (!job.Pages.empty())
        PageRunner::SetPageGeometry(device, job.Pages.front());

    device.ResetJobState();
    device.BeginJob();
    device.InitDoc();
    device.StartDoc();
    for (size_t index = 0; index < job.Pages.size(); ++index) {
        auto& page = job.Pages[index];
        // The hook runs before anything of this page reaches the device. When it refuses, it has
        // to fill in the error itself, as nothing is added here.
        if (!before(index, page, error))
            return false;
        // Comes after the hook, so that changes the hook made to the page are included.
        PageRunner::SetPageGeometry(device, page);
        CacheEngineBase* engine = device.GetCacheEngine();
        if (engine)
            engine->BeginPage();
        device.StartPage();
        for (const PageObject& object : page.Objects) {
            // Cleared for each object, so a message left by an earlier one can't be reported as
            // the reason for this one.
            device.SetPageError(std::string());
            if (!DrawObject(device, object)) {
                // A device that refuses one object of a kind it takes says why.
                error =
                    object.where + ": " +
                    (device.GetPageError().empty()
                         ? "objects of kind \"" + std::string(PageRunner::KindName(object.kind)) +
                               "\" are not supported by this print module"
                         : device.GetPageError());
                // Drops the fields gathered for the unfinished page. The early return also skips
                // EndPage and EndDoc.
                device.ClearFields();
                return false;
            }
        }
        // Must wait until all objects are drawn and still come before EndPage.
        if (engine)
            engine->SendPendingGraphics(device);
        device.PrepareFormatCaching();
        if (!device.EndPage()) {
            error = page.where + ": " + device.GetPageError();
            device.ClearFields();
            return false;
        }
        // The engine can refuse a page even though EndPage returned true, so its text is checked
        // separately.
        if (engine && !engine->GetRefusal().empty()) {
            error = page.where + ": " + engine->GetRefusal();
            return false;
        }
        // Reached only by a page that went through completely; a failed page keeps its objects.
        after(page);
    }
    // Runs only when no page failed.
    device.EndDoc();
    return true;
}
}  // namespace

bool PageRunner::Run(prtdev& device, const JobDescription& job, std::string& error) {
    return RunPages(
        device, job, error, [](size_t, const PageDescription&, std::string&) { return true; },
        [](const PageDescription&) {});
}

// Takes the job as non-const, so the hook can fill a page just before it is printed. Each finished
// page's objects are then swapped into an empty temporary, which releases their memory where
// clear() could keep the capacity.
bool PageRunner::Run(prtdev& device, JobDescription& job, std::string& error,
                     const PageHook& beforePage) {
    return RunPages(
        device, job, error,
        [&beforePage](size_t index, PageDescription& page, std::string& why) {
            // An unset hook counts as consent.
            return !beforePage || beforePage(index, page, why);
        },
        [](PageDescription& page) { std::vector<PageObject>().swap(page.Objects); });
}
