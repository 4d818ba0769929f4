// The print module's device: job, document and page output in the framework's order.
#include "extdev.h"

#include "FieldAdapters.h"
#include "FieldWriters.h"
#include "FontDownload.h"
#include "field_RFID.h"
#include "field_image.h"
#include "field_image_RGB24.h"

#include "CRC.h"
#include "CommandRanges.h"
#include "Dots.h"
#include "ORegistry.h"
#include "PrinterSetup.h"
#include "ZplSettings.h"
#include "prtconfig.h"

#include <algorithm>
#include <cstring>
#include <memory>

// What a page setup block is made of besides the model, the job's stream settings and the
// printer's settings read for the job: the record and the page's geometry.
struct SetupMakings {
    // Compared byte for byte in operator==, so padding counts too; a meaningless difference there
    // costs a rebuilt block but never lets a stale one through.
    extconfig Record;
    int32_t PageWidth, Length, PrintableWidth, DotsPerInch, PageHeight;
    bool operator==(const SetupMakings& other) const {
        return PageWidth == other.PageWidth && Length == other.Length &&
               PrintableWidth == other.PrintableWidth && DotsPerInch == other.DotsPerInch &&
               PageHeight == other.PageHeight &&
               std::memcmp(&Record, &other.Record, sizeof(Record)) == 0;
    }
};

// State behind the pages of one job that the Draw overloads pass on to the fields they make.
// BeginJob fills it from the model, the dialect and the stream settings, and StartDoc drops the
// remembered record and setup block again.
struct extdev::PageFieldKinds {
    // Read once in BeginJob, except PageType, which each Draw sets before it builds its field.
    FieldOptions Options;
    FieldJobState Job;
    BarcodeModelAnswers Barcodes;
    std::unique_ptr<FontDownload> Fonts;  // made per job: its options follow the model
    // The record as last validated in this job: a page whose record is still that one needs
    // no new check (validation gives a valid record back unchanged).
    bool HasValidated = false;
    // Has meaning only while HasValidated is true; ForgetJob leaves the old bytes in place.
    extconfig Validated{};
    // The ZPL setup commands of the last setup block of this job and what they were made of:
    // a block of the same makings is the same text, and the setup sets the cutter-mode flag
    // or leaves it.
    bool HasSetup = false;
    SetupMakings Makings{};
    std::string SetupText;
    // Kept beside the text because replaying the text does not run WriteZPLSetup, so the stream's
    // flag has to be raised by hand.
    bool SetupSetsCutterMode = false;

    // Lowering the two flags is enough to make the next page validate its record and build its
    // setup block anew. Options, Barcodes, Job and Fonts are left alone.
    void ForgetJob() {
        HasValidated = false;
        HasSetup = false;
        SetupText.clear();
    }
};

namespace {

// Checks the record only when its bytes differ from the last checked one. With three pages of one
// unchanged record, the first call validates and the other two return at the comparison; a page
// that alters the record is validated again.
void Validate(extconfig& record, const extmodel& model, bool& hasValidated, extconfig& validated) {
    if (hasValidated && std::memcmp(&record, &validated, sizeof(record)) == 0)
        return;
    record.Validate(model);
    // Copied after the check, not before, so that the comparison is made with the corrected record
    // that stays in the device.
    validated = record;
    hasValidated = true;
}

}  // namespace

// After construction m_model always points at something: at the view of the given model, which
// m_modelView must keep alive, or at m_unboundModel when the model is null. The other methods
// therefore use it without a null test.
extdev::extdev(PrinterModel* model)
    : prtdev(model), m_cacheEngine(*this), m_fieldKinds(std::make_unique<PageFieldKinds>()) {
    SetStream(&m_stream);
    SetCacheEngine(&m_cacheEngine);
    m_cacheEngine.Attach(this);
    if (model) {
        m_modelView = std::make_unique<ExtModelView>(*model);
        m_model = &**m_modelView;
    } else {
        m_model = &m_unboundModel;
    }
    // Needs m_model, so it comes after both branches. BeginJob reads the dialect again for each
    // job.
    m_dialect = ReadJobDialect(*m_model);
    m_stream.SetModel(model);
}

// Defined here and not in the header because the unique_ptr to PageFieldKinds can only be
// destroyed where that struct is complete.
extdev::~extdev() = default;

void* extdev::GetDeviceData() {
    return &m_deviceByte;
}

// Does nothing when a table is already set, so a second call is harmless and a table set earlier
// is kept.
void extdev::InitConfigFunctions() {
    if (GetConfigFunctions())
        return;
    DriverConfigFunctions table{};
    GetDriverConfigDependencies(&table);
    prtconfig_functions functions{table.Create, table.Free, table.Reset, table.Validate,
                                  table.GetSize};
    SetConfigFunctions(functions);
}

// Without a record the caller gets m_noRecord, so the reference is always valid, but whatever is
// written to it does not reach a record of the framework. The cast relies on the records being
// made by the functions that InitConfigFunctions sets.
extconfig& extdev::Config() {
    prtconfig* record = get_cfg();
    return record ? *reinterpret_cast<extconfig*>(record) : m_noRecord;
}

bool extdev::UsesESCLabel() const {
    return m_dialect.EscLabel();
}

// Only ever raises m_labelDesignCompat, so BeginJob has to zero it first. A missing key or an
// empty version raises it as well.
void extdev::SetLabelDesignCompatibility() {
    if (IsQuillbornVersion(kQuillbornVersion))
        return;
    const ORegistry registry{OString()};  // system keys: a store without a printer
    OString version;
    bool readable = false;
    if (registry.KeyExists(kQuillbornUninstallKey)) {
        readable = true;
        version = registry.GetString(kQuillbornDisplayVersion, OString());
    }
    if (!readable || version.IsEmpty()) {
        m_labelDesignCompat = 1;
        return;
    }
    OStringArray parts;
    version.Split(L".", parts);
    // Only the third part decides: "1.2.2" raises the flag, "1.2.3" leaves it at 0, and so does
    // "1.2", which has too few parts.
    if (parts.GetCount() >= 3 && parts[2].ToInt() < 3)
        m_labelDesignCompat = 1;
}

// Readies the device for a job. The order matters: the stream settings and the dialect are read
// first because the field options and the font options are made from them. The result is that of
// the spot colour table search, or 0 when no table is looked for.
int extdev::BeginJob() {
    m_stream.LoadSettings(IsPCTPrintSystem(kPrintSystemItf) ? 1 : 0);
    m_lastLabelLength = 0;
    m_pageSetupDeferred = 0;
    m_labelDesignCompat = 0;
    m_dialect = ReadJobDialect(*m_model);
    m_fieldKinds->Options = ReadFieldOptions(*m_model, m_stream, m_dialect, GetColorMode());
    m_fieldKinds->Barcodes = ReadBarcodeModelAnswers(*m_model);
    m_fieldKinds->Job.Reset();
    m_fieldKinds->ForgetJob();
    m_fieldKinds->Fonts =
        std::make_unique<FontDownload>(ReadFontDownloadOptions(*m_model, m_dialect));
    SetLabelDesignCompatibility();
    m_cacheEngine.Reset(GetModel());
    int result = 0;
    // A table of an earlier job must not colour this one's pictures.
    m_spotColorBytes = 0;
    // The framework handles spot colours unless a table is found below. Draw(Path_Image&) reads
    // this option to decide whether to pass the device's own table on.
    SetOption(OptionFrameworkSpotColors, true);
    if (m_model->IsCWC4xxxModel() && Config().SpotColorTable[0] != 0) {
        uint32_t size = 0;
        result =
            m_model->FindSpotColorTable(Config().SpotColorTable, nullptr, &size, m_spotColorTable);
        m_spotColorBytes = static_cast<int32_t>(size);
        if (m_spotColorBytes > 0 && result >= 0)
            SetOption(OptionFrameworkSpotColors, false);
    }
    return result;
}

// Begins the document's output: the byte order mark, if any, must be the first bytes, then the job
// header, then the user's text for the start of the job. The record is validated before any of
// these are written.
bool extdev::StartDoc() {
    m_fieldKinds->ForgetJob();
    Validate(Config(), *m_model, m_fieldKinds->HasValidated, m_fieldKinds->Validated);
    m_templateImageStored = 0;
    m_lastLabelLength = 0;
    m_pageSetupDeferred = 0;
    if (!m_model->IsGraphicsOnly() &&
        GetCodePageMapper().GetPreferredEncoding().EqualsNoCase(L"UTF-8")) {
        static const uint8_t kBom[3] = {0xEF, 0xBB, 0xBF};
        m_stream.write(kBom, sizeof(kBom));
    }
    m_stream.m_templateParameters = GetTemplateParameters();
    ExtStreamWriters::WriteJobHeader(m_stream, *m_model, GetPageHeightDots());
    Config().Framework.print_user(m_stream, prtconfig::kUserJobStart);
    return true;
}

// The length of a variable-length page is not settled until its objects are known, so its setup
// block waits for DeferredSetup in EndPage; a fixed page gets its block at once.
bool extdev::StartPage() {
    Validate(Config(), *m_model, m_fieldKinds->HasValidated, m_fieldKinds->Validated);
    if (IsVariablePageLength())
        m_pageSetupDeferred = 1;
    else
        WritePageSetup();
    return true;
}

// Writes the block that precedes a page's fields, in the form the dialect asks for. The monitor is
// given a count of 0 because the block prints no label.
void extdev::WritePageSetup() {
    const extconfig& record = Config();
    Monitor_StartPage(0);
    if (m_dialect.LanguageSwitch)
        m_stream << kLanguageSwitch << endl;
    // A resolution in the record wins over the model's; zero or less means that none was chosen.
    const int32_t dpi =
        record.Framework.ResolutionX > 0 ? record.Framework.ResolutionX : m_model->GetXResolution();
    m_stream.SetPageGeometry(dpi, GetPageHeightDots());
    if (m_dialect.ColorWorks == JobDialect::kCWC6)
        DownloadUCLFile(record, m_stream);
    m_stream.BeginFormat();
    if (m_dialect.EscLabel()) {
        int32_t width = GetPrintableWidth(), length = GetPrintableHeight(), physical = 0,
                physicalHeight = 0;
        GetPhysicalSize(physical, physicalHeight);
        int32_t offset = GetPrintingOffsetX();
        // A turned page exchanges its sides, so the physical size and the offset must be taken
        // from the other axis too. Swapping only width and length would describe a label that does
        // not match its medium.
        if (IsOrientationSwapped()) {
            std::swap(width, length);
            physical = physicalHeight;
            offset = GetPrintingOffsetY();
        }
        auto dots = [&](int32_t microns, int32_t resolution) {
            return MicronsToDots(microns, resolution);
        };
        const int32_t x = m_model->GetXResolution(), y = m_model->GetYResolution();
        WriteESCLabelSetup(record, m_stream, *m_model, m_dialect);
        WriteESCLabelMediaSetup(record, m_stream, *m_model, m_dialect, dots(width, x),
                                dots(length, y), dots(physical, x), dots(offset, x));
    } else {
        const int32_t length =
            IsVariablePageLength() ? GetVariablePageLength() : GetPageHeightDots();
        WriteZplSetupAndHome(length, dpi);
        // Remembered so that EndPage can tell whether a continuous label needs a new length. The
        // EscLabel branch records nothing here.
        m_lastLabelLength = length;
    }
    // Turns label reversal off in the printer, where the setting would otherwise stay on from an
    // earlier label.
    m_stream.WriteFormatCommand("LRN");
    m_stream << endl;
    m_stream.EndFormat();
    Monitor_EndPage();
}

// Writes the ZPL setup and the label home, by replaying the last block if nothing it was made of
// has changed. Otherwise the block is captured in the stream's cache, kept, and then written out.
// If the stream is already caching, the commands go straight into that capture and nothing is
// remembered.
void extdev::WriteZplSetupAndHome(int32_t length, int32_t dpi) {
    PageFieldKinds& kinds = *m_fieldKinds;
    const SetupMakings makings{Config(), GetPrinterPageWidth(), length, GetPrintableWidth(),
                               dpi,      GetPageHeightDots()};
    const bool capture = !m_stream.IsCaching();  // a format being captured is not ours to use
    if (capture && kinds.HasSetup && kinds.Makings == makings) {
        m_stream.write(kinds.SetupText.data(), kinds.SetupText.size());
        if (kinds.SetupSetsCutterMode)
            m_stream.m_cutterMode = true;
        return;
    }
    // The flag as earlier output left it, put back together with this block's own effect once the
    // capture is done.
    const bool cutterMode = m_stream.m_cutterMode;
    if (capture) {
        // Cleared first so that its value after WriteZPLSetup tells whether this block set it.
        // With an earlier true still standing, the block would be remembered as setting it.
        m_stream.m_cutterMode = false;
        m_stream.CacheStart();
    }
    WriteZPLSetup(Config(), m_stream, *m_model, m_dialect, GetPrinterPageWidth(), length);
    m_stream.WriteFormatCommand("LH");
    if (!m_model->IsRightTracked() || m_model->UsesPrintWidthCommand()) {
        m_stream << "0,0";
    } else {
        // A right-tracked printer counts from the other edge, so the home moves by the unused
        // width. For a printable width of 101600 microns at 203 dpi, which is 812 dots, and a page
        // of 600 dots, the home is 212,0.
        const long long offset =
            MicronsToDots(GetPrintableWidth(), m_model->GetXResolution()) - GetPrinterPageWidth();
        m_stream << offset << ",0";
    }
    if (!capture)
        return;
    // The capture must end before the final write, or the block would go into the cache again and
    // not to the output.
    m_stream.CacheStop();
    const ByteBuffer text = m_stream.GetCachedMemory();
    kinds.SetupText.assign(text.begin(), text.end());
    kinds.SetupSetsCutterMode = m_stream.m_cutterMode;
    kinds.Makings = makings;
    kinds.HasSetup = true;
    // The flag is only ever added to: true before the block stays true even if the block did not
    // set it.
    m_stream.m_cutterMode = cutterMode || kinds.SetupSetsCutterMode;
    m_stream.write(kinds.SetupText.data(), kinds.SetupText.size());
}

// Reverses the whole label, so it is called after the fields have been written. The height follows
// the same rule as the length in WritePageSetup.
void extdev::WriteReversedLabel() {
    if (!(Config().Framework.Options & prtconfig::kOptionReversed))
        return;
    const int32_t height = IsVariablePageLength() ? GetVariablePageLength() : GetPageHeightDots();
    ExtStreamWriters::WriteReversePage(m_stream, true, GetPrinterPageWidth(), height);
}

// Drops only what the fields remember of the printer's state; the field numbers and names of the
// job stay, unlike in ResetJobState.
void extdev::ForgetWrittenFieldState() {
    m_fieldKinds->Job.ForgetPrinterMemory();
}

// Initializes the length first because WritePageSetup reads it. Lowering the flag keeps a second
// call for the same page from writing the block twice.
void extdev::DeferredSetup() {
    InitializeVariablePageLengthParameters();
    if (IsVariablePageLength() && m_pageSetupDeferred) {
        WritePageSetup();
        m_pageSetupDeferred = 0;
    }
}

// Capped at the model's maximum quantity, and computed wide so that the product never wraps.
int32_t extdev::CopiesTimesSerial() const {
    if (!IsSerialized())
        return std::min(GetCopyCount(), m_model->GetMaxExtendedCopies());
    // For example, 50000 copies of 100000 serial steps make 5000000000, beyond 32 bits; the limit
    // is applied to the wide value, and only then is it narrowed. 3 copies of 5 steps simply give
    // 15.
    const int64_t n = static_cast<int64_t>(GetCopyCount()) * GetSerialCount();
    return static_cast<int32_t>(std::min<int64_t>(n, m_model->GetMaxSerializedQuantity()));
}

// Takes the total quantity and the plain copy count separately, since they differ on serialized
// pages. The clock flag is read from the shared field state at the moment of the call, so the
// trailer belongs after the fields.
void extdev::Trailer(int32_t quantity, int32_t copies, bool pageEmpty, bool templateFile,
                     bool serial, bool maxQuantity) {
    ExtStreamWriters::WritePageTrailer(m_stream, *m_model, m_dialect, Config(),
                                       m_fieldKinds->Job.ClockInUse, quantity, copies, pageEmpty,
                                       templateFile, serial, maxQuantity);
}

// Closes the format the caller opened. The user's page-end text comes after that, so it lies
// outside the format.
void extdev::FinishPrintedPage() {
    m_stream.EndFormat();
    Config().Framework.print_user(m_stream, prtconfig::kUserPageEnd);
    Monitor_EndPage();
}

// Turns the collected objects into output, with the order of the phases chosen by the page type. A
// refused stored or recalled name ends the page before its format is written, and the fields are
// cleared there too so that they do not run on into the next page.
bool extdev::EndPage() {
    // A stored or recalled format's name enters ^DF or ^XF: it must not end the command.
    if (page_type() == PageFormatOnly || page_type() == PageRecall) {
        const std::string refused =
            fieldwrite::CheckStoredName(m_stream, GetTemplateName().ToUtf8());
        if (!refused.empty()) {
            SetPageError("template name: " + refused);
            ClearFields();
            return false;
        }
        std::string unknown;
        // Checked before anything of the page is written, so that a name that cannot be recalled
        // gives a page error instead of a partly written label.
        if (page_type() == PageRecall && !m_cacheEngine.CanRecall(GetTemplateName(), unknown)) {
            SetPageError(unknown);
            ClearFields();
            return false;
        }
    }
    const int32_t n = CopiesTimesSerial();
    const bool maxQuantity = IsMaxQuantity() || IsMaxQuantityAlt();
    switch (page_type()) {
    case PageNormal: {
        DeferredSetup();
        Monitor_StartPage(0);
        Phase(PhaseRfidPrepare, 0);
        Phase(PhaseImagesNow, 0);
        Monitor_EndPage();
        const bool tidLogging = m_stream.IsRFIDTIDLogging();
        // With TID logging each label needs its own log entry, so the page is normally printed one
        // label at a time in the other branch. Template files and cached formats keep the single
        // format with a quantity.
        if (!tidLogging || IsTemplateFile() || IsFormatCaching()) {
            Monitor_StartPage(n);
            // Sends a length only when it changed: after a label of 1200, another of 1200 sends
            // nothing and one of 1500 sends LL1500. On the ZPL path the deferred setup has just
            // recorded the length, so this mainly serves the EscLabel setup, which does not.
            if (IsVariablePageLength() && Config().MediaType == extconfig::kMediaContinuous &&
                GetVariablePageLength() != m_lastLabelLength) {
                m_stream.BeginFormat();
                m_stream.WriteFormatCommand("LL");
                m_stream << CommandRanges::LabelLength.Clamp(GetVariablePageLength()) << endl;
                m_stream.EndFormat();
                // Keeps the length before clamping, as the comparison above uses it unclamped;
                // otherwise a length beyond the range would be sent again for every label.
                m_lastLabelLength = GetVariablePageLength();
            }
            m_cacheEngine.OutputFormat(m_stream);
            m_stream.BeginFormat();
            m_cacheEngine.SelectFormat(m_stream);
            Trailer(n, GetCopyCount(), IsPageEmpty(), IsTemplateFile(), false, maxQuantity);
            FinishPrintedPage();
        } else {
            ReprintStoredFormat(n);
        }
        ClearFields();
        break;
    }
    // Unlike a normal page, the images are stored ahead of the format, and the trailer is told
    // about serialization, because n already includes the serial count.
    case PageTemplateSerial:
        DeferredSetup();
        Monitor_StartPage(n);
        Phase(PhaseRfidPrepare, 0);
        Phase(PhaseImagesStored, 0);
        m_cacheEngine.OutputFormat(m_stream);
        m_stream.BeginFormat();
        m_cacheEngine.SelectFormat(m_stream);
        Trailer(n, GetCopyCount(), IsPageEmpty(), IsTemplateFile(), IsSerialized(), maxQuantity);
        FinishPrintedPage();
        ClearFields();
        break;
    // Stores a format without printing it: there is no trailer, and the monitor is given 0 labels.
    case PageFormatOnly:
        DeferredSetup();
        Monitor_StartPage(0);
        Phase(PhaseRfidPrepare, 0);
        Phase(PhaseImagesStored, 0);
        m_cacheEngine.OutputFormat(m_stream);
        Monitor_EndPage();
        ClearFields();
        break;
    // The format already exists, so no setup or images are written. The prompted values must stand
    // between the recall and the trailer, within the same format.
    case PageRecall:
        Monitor_StartPage(n);
        m_stream.BeginFormat();
        m_cacheEngine.SelectFormat(m_stream);
        Phase(PhasePromptedValues, 0);
        Trailer(n, GetCopyCount(), IsPageEmpty(), IsTemplateFile(), false, maxQuantity);
        FinishPrintedPage();
        ClearFields();
        break;
    case PageStoreTemplate:
        Monitor_StartPage(0);
        Phase(PhaseRfidPrepare, 0);
        Phase(PhaseImagesStored, 0);
        m_cacheEngine.OutputFormat(m_stream);
        m_stream.BeginFormat();
        m_cacheEngine.SelectFormat(m_stream);
        m_stream.WriteFormatCommand(m_dialect.StoreTemplateImage);
        m_stream.EndFormat();
        // Makes EndDoc delete the stored image at the end of the document.
        m_templateImageStored = 1;
        Monitor_EndPage();
        ClearFields();
        break;
    case PageNothing:
        break;
    // Prints the stored image and writes the fields over it directly, without the cache engine.
    // The reversal follows the last field phase so that it covers everything on the label.
    case PageOverTemplate:
        Monitor_StartPage(n);
        Phase(PhaseImagesNow, 0);
        m_stream.BeginFormat();
        m_stream.WriteFormatCommand(m_dialect.PrintOverTemplateImage);
        m_stream.EndField();
        Phase(PhaseBeforeFields, 0);
        Phase(PhaseWrite, 0);
        Phase(PhaseAfterFields, 0);
        WriteReversedLabel();
        Trailer(n, GetCopyCount(), IsPageEmpty(), IsTemplateFile(), false, maxQuantity);
        FinishPrintedPage();
        ClearFields();
        break;
    default:
        ClearFields();
        break;
    }
    return true;
}

// Prints each label as a format of its own with quantity 1, so that each gets a log entry: a
// quantity of 3 gives three formats and three entries. With no pages, only the beginning and end
// of the log are made.
void extdev::ReprintStoredFormat(int32_t pages) {
    RFIDLog_XPML_Begin();
    for (int32_t i = 0; i < pages; ++i) {
        Monitor_StartPage(1);
        m_cacheEngine.OutputFormat(m_stream);
        m_stream.BeginFormat();
        m_cacheEngine.SelectFormat(m_stream);
        Trailer(1, 1, false, false, false, false);
        FinishPrintedPage();
        int32_t number = 0;
        // The first field that reads the TID segment supplies the number; without one, 0 goes to
        // the log.
        for (const auto& entry : m_stream.m_readRFIDFields)
            if (entry->Segment == ReadRFIDField::kSegmentTid) {
                number = entry->Number;
                break;
            }
        RFIDLog_XPML_Write(m_stream.GetRFIDTIDLogName(), number);
    }
    RFIDLog_XPML_End();
}

// Decides whether the page's format may be cached and returns whether its template is already
// stored. Caching is switched off first, so page types not named here stay uncached.
bool extdev::PrepareFormatCaching() {
    m_cacheEngine.SetFormatCaching(false);
    switch (page_type()) {
    case PageTemplateSerial:
        m_cacheEngine.ResetCurrentRecord();
        m_cacheEngine.SetFormatCaching(true);
        break;
    case PageNormal:
    case PageStoreTemplate:
        m_cacheEngine.SetFormatCaching(true);
        break;
    case PageOverTemplate:
        m_cacheEngine.ResetCurrentRecord();
        break;
    default:
        break;
    }
    const bool stored = IsTemplateStored();
    // A stored template overrides the choice made above, since its format need not be cached
    // again.
    if (stored)
        m_cacheEngine.SetFormatCaching(false);
    return stored;
}

// Closes the document: first the commands that pause, clean up and save, then the user's job-end
// text, and the monitor last.
bool extdev::EndDoc() {
    extconfig& record = Config();
    const bool cuts =
        record.FeedMode == extconfig::kFeedCut || record.FeedMode == extconfig::kFeedPartialCut;
    // The non-cutting pause applies only if the feed mode does not cut; a cutting mode has its
    // pause in CutPause.
    if (record.NonCutPause == extconfig::kPauseEndOfJob && !cuts) {
        m_stream.BeginFormat();
        m_stream.WriteFormatCommand("PP");
        m_stream.EndFormat();
    }
    if (m_templateImageStored && record.GraphicsEncoding != extconfig::kGraphicsInlineBinary) {
        m_stream.BeginFormat();
        m_stream.WriteFormatCommand(m_dialect.DeleteTemplateImage);
        m_stream.EndFormat();
    }
    if (m_dialect.SaveSettingsAtJobEnd) {
        m_stream.BeginFormat();
        m_stream.WriteFormatCommand("JUS");
        m_stream << endl;
        m_stream.EndFormat();
    }
    // The flag is set while a downloaded file is in the printer and lowered after the delete
    // command, so the file is deleted once for each download.
    if (m_stream.m_uclDownloaded && m_dialect.ColorWorks != JobDialect::kNoSeries) {
        m_stream.BeginFormat();
        m_stream.WriteFormatCommand("IDR:");
        m_stream << kUclFile;
        m_stream.EndField();
        m_stream.EndFormat();
        m_stream << endl;
        m_stream.m_uclDownloaded = false;
    }
    record.Framework.print_user(m_stream, prtconfig::kUserJobEnd);
    Monitor_EndJob();
    return true;
}

// The names and the counter are reset together: numbering from 1 again while old names kept their
// numbers would give two names the same number.
void extdev::ResetJobState() {
    m_fieldKinds->Job.Reset();
    m_stream.m_readRFIDFields.clear();
    m_nameMap.clear();
    m_fieldNumberCounter = 1;
    m_cacheEngine.ResetJob();
}

// Takes away the format cache alone for raster pages, banding and variable lengths, and passes the
// other options through unchanged.
uint32_t extdev::VerifyOptimizations(uint32_t options) {
    if ((options & (OptimizeRasterPage | OptimizeBanding)) || IsVariablePageLength())
        return options & ~static_cast<uint32_t>(OptimizeFormatCache);
    return options;
}

// Like the other field-making overloads, sets the page type before building the field, because the
// field gets the options at construction. AddField takes the new object over.
bool extdev::Draw(const UTLineData& data) {
    m_fieldKinds->Options.PageType = page_type();
    AddField(new ZplLineField(m_stream, LineShapeFrom(data), m_fieldKinds->Options), 0);
    return true;
}

bool extdev::Draw(const UTBoxData& data) {
    m_fieldKinds->Options.PageType = page_type();
    AddField(new ZplBoxField(m_stream, BoxShapeFrom(data), m_fieldKinds->Options), 0);
    return true;
}

bool extdev::Draw(const TextData& data) {
    m_fieldKinds->Options.PageType = page_type();
    AddField(new ZplTextField(m_stream, m_fieldKinds->Job, *this, data, m_fieldKinds->Options), 0);
    return true;
}

bool extdev::Draw(const BarcodeData2D& data) {
    m_fieldKinds->Options.PageType = page_type();
    // Held by a unique_ptr so that a refused symbol is freed on the early return; release hands an
    // accepted one to AddField.
    std::unique_ptr<ZplBarcodeField> field(
        new ZplBarcodeField(m_stream, m_fieldKinds->Job, *this, data, m_fieldKinds->Barcodes,
                            m_labelDesignCompat != 0, m_fieldKinds->Options));
    // A symbol whose data cannot be written is never printed empty.
    if (!field->Barcode().Refusal().empty()) {
        SetPageError(field->Barcode().Refusal());
        return false;
    }
    AddField(field.release(), 0);
    return true;
}

bool extdev::Draw(const BarcodeData1D& data) {
    m_fieldKinds->Options.PageType = page_type();
    AddField(new ZplBarcodeField(m_stream, m_fieldKinds->Job, *this, data, m_fieldKinds->Barcodes,
                                 m_labelDesignCompat != 0, m_fieldKinds->Options),
             0);
    return true;
}

bool extdev::Draw(const RFIDData& data) {
    // The object is checked before a field is made, so a refused one leaves only the page error
    // and nothing to free.
    const std::string refused =
        field_RFID::CheckObject(data, ZplSettings(m_model->GetRegistry()).RfidUseQuickWrite());
    if (!refused.empty()) {
        SetPageError(refused);
        return false;
    }
    AddField(new field_RFID(data, m_stream, *this, *this), 0);
    return true;
}

bool extdev::Draw(SBITMAP& data) {
    const std::string refused =
        DrawBitmap(*this, m_stream, data, Config().GraphicsEncoding,
                   (m_model->GetGraphicsEncodings() & extmodel::EncodingZ64) != 0);
    if (!refused.empty()) {
        SetPageError(refused);
        return false;
    }
    return true;
}

bool extdev::Draw(Path_Image& data) {
    ColorImageContext context;
    context.Stream = &m_stream;
    context.Model = m_model;
    context.Record = &Config();
    context.Color = GetColorMode() == kColorModeColor;
    context.ProfileModel = m_dialect.ColorWorks != JobDialect::kNoSeries;
    // The option is off only when BeginJob found a table, so the table and its size are valid
    // here. Otherwise the context keeps its defaults.
    if (!GetOption(OptionFrameworkSpotColors)) {
        context.SpotColorBytes = m_spotColorBytes;
        context.SpotColors = m_spotColorTable;
    }
    DrawPicture(*this, context, data);
    return true;
}

// Makes the downloader on first use if BeginJob has not run yet. BeginJob replaces it with a new
// one, so a returned reference must not be kept across jobs.
FontDownload& extdev::Fonts() {
    std::unique_ptr<FontDownload>& fonts = m_fieldKinds->Fonts;
    if (!fonts)
        fonts = std::make_unique<FontDownload>(ReadFontDownloadOptions(*m_model, m_dialect));
    return *fonts;
}

bool extdev::DownloadFont(const FontDownloadData& data) {
    return Fonts().DownloadFont(m_stream, data);
}

bool extdev::DownloadFontData(const void* bytes, uint32_t count) {
    Fonts().DownloadFontData(bytes, count);
    return true;
}

bool extdev::DownloadFontCharacter(const FontCharacterData& data) {
    return Fonts().DownloadFontCharacter(m_stream, data);
}

void extdev::CancelAll() {
    m_stream.WriteControlCommand("JA");
}

// Hands out 1 up to kFieldNumberLimit - 1. The limit itself is never returned: once the counter
// reaches it, the next call starts from 1 again.
int32_t extdev::NextFieldNumber() {
    if (m_fieldNumberCounter >= kFieldNumberLimit)
        m_fieldNumberCounter = 1;
    return m_fieldNumberCounter++;
}

// Gives the same name the same number throughout a job. The list is sorted by checksum for a
// binary search, and the name itself is compared as well because two names can share a checksum.
int32_t extdev::FieldNumberForName(const std::string& name) {
    // The length includes the terminating zero, so even an empty name has one byte to hash.
    const uint32_t crc = CRC32(name.c_str(), name.size() + 1, 0);
    auto it =
        std::lower_bound(m_nameMap.begin(), m_nameMap.end(), crc,
                         [](const auto& entry, uint32_t value) { return entry.first < value; });
    for (auto at = it; at != m_nameMap.end() && at->first == crc; ++at) {
        if (at->second.first == name) {
            if (at->second.second != 0)
                return at->second.second;
            // A stored 0 means that the name is known but has no number yet; it gets one now and
            // keeps it.
            at->second.second = NextFieldNumber();
            return at->second.second;
        }
    }
    const int32_t number = NextFieldNumber();
    // Inserting at the lower bound keeps the list sorted. The iterator is still good because
    // NextFieldNumber does not touch the list.
    m_nameMap.insert(it, {crc, {name, number}});
    return number;
}

// Translates the record's feed and pause modes into the framework's cut type and count. For an
// unknown feed mode, or the printer's own mode without a pause, the base class's answer stands and
// the cut flag is not set here.
void extdev::GetConfiguration(UTPrinterConfiguration& config) {
    prtdev::GetConfiguration(config);
    extconfig& record = Config();
    // Validates the record in place, so asking for the configuration can change it.
    record.Validate(*m_model);
    const int16_t feed = record.FeedMode;
    if (feed < extconfig::kFeedPrinter || feed > extconfig::kFeedPartialCut)
        return;
    const bool pauseAfterCut = (record.Flags & extconfig::kFlagPauseAfterCut) != 0;
    if (feed == extconfig::kFeedCut || feed == extconfig::kFeedPartialCut) {
        config.Flags |= UTPrinterConfiguration::FlagCutSettings;
        if (feed == extconfig::kFeedCut)
            config.CutType =
                pauseAfterCut ? UTPrinterConfiguration::CutThenPause : UTPrinterConfiguration::Cut;
        else
            config.CutType = pauseAfterCut ? UTPrinterConfiguration::PartialCutThenPause
                                           : UTPrinterConfiguration::PartialCut;
        // Count carries either a number of labels or one of the special values for batch and end
        // of job; an unknown pause leaves it as the base class set it.
        switch (record.CutPause) {
        case extconfig::kPauseEachLabel:
            config.Count = 1;
            break;
        case extconfig::kPauseInterval:
            config.Count = record.Interval;
            break;
        case extconfig::kPauseBatch:
            config.Count = UTPrinterConfiguration::CountBatch;
            break;
        case extconfig::kPauseEndOfJob:
            config.Count = UTPrinterConfiguration::CountEndOfJob;
            break;
        default:
            break;
        }
        return;
    }
    if (feed == extconfig::kFeedPrinter && record.NonCutPause == extconfig::kPauseNone)
        return;
    config.Flags |= UTPrinterConfiguration::FlagCutSettings;
    switch (record.NonCutPause) {
    case extconfig::kPauseNone:
        config.CutType = UTPrinterConfiguration::NoCut;
        config.Count = 0;
        break;
    case extconfig::kPauseEachLabel:
        config.CutType = UTPrinterConfiguration::Pause;
        config.Count = 1;
        break;
    case extconfig::kPauseInterval:
        config.CutType = UTPrinterConfiguration::Pause;
        config.Count = record.Interval;
        break;
    case extconfig::kPauseBatch:
        config.CutType = UTPrinterConfiguration::Pause;
        config.Count = UTPrinterConfiguration::CountBatch;
        break;
    case extconfig::kPauseEndOfJob:
        config.CutType = UTPrinterConfiguration::Pause;
        config.Count = UTPrinterConfiguration::CountEndOfJob;
        break;
    default:
        break;
    }
}

// The way back from GetConfiguration: the cut type chooses the feed mode and which pause field the
// count goes to. Without the cut flag the record's feed and pause settings are not touched here.
void extdev::UpdateConfiguration(const UTPrinterConfiguration& config) {
    prtdev::UpdateConfiguration(config);
    if (!(config.Flags & UTPrinterConfiguration::FlagCutSettings))
        return;
    extconfig& record = Config();
    // Points at CutPause for cutting types and at NonCutPause for a plain pause, so that the count
    // is translated once, at the end.
    int16_t* target = nullptr;
    switch (config.CutType) {
    case UTPrinterConfiguration::Cut:
    case UTPrinterConfiguration::CutThenPause:
    case UTPrinterConfiguration::PartialCut:
    case UTPrinterConfiguration::PartialCutThenPause:
        if (config.CutType == UTPrinterConfiguration::CutThenPause ||
            config.CutType == UTPrinterConfiguration::PartialCutThenPause)
            record.Flags |= extconfig::kFlagPauseAfterCut;
        else
            record.Flags &= static_cast<uint16_t>(~extconfig::kFlagPauseAfterCut);
        // Relies on the order of the enumerators: Cut and CutThenPause must come before the two
        // partial types.
        record.FeedMode = (config.CutType <= UTPrinterConfiguration::CutThenPause)
                              ? extconfig::kFeedCut
                              : extconfig::kFeedPartialCut;
        target = &record.CutPause;
        break;
    case UTPrinterConfiguration::Pause:
        // Peel, rewind and applicator can pause as they are and are kept; other modes, cutting
        // ones included, become tear.
        if (record.FeedMode != extconfig::kFeedPeel && record.FeedMode != extconfig::kFeedRewind &&
            record.FeedMode != extconfig::kFeedApplicator)
            record.FeedMode = extconfig::kFeedTear;
        target = &record.NonCutPause;
        break;
    default:
        record.FeedMode = extconfig::kFeedTear;
        record.Interval = 0;
        record.NonCutPause = extconfig::kPauseNone;
        return;
    }
    if (config.Count == UTPrinterConfiguration::CountBatch)
        *target = extconfig::kPauseBatch;
    else if (config.Count == UTPrinterConfiguration::CountEndOfJob)
        *target = extconfig::kPauseEndOfJob;
    else {
        *target = extconfig::kPauseInterval;
        // A count of 1 is stored as an interval of 1, not as kPauseEachLabel; GetConfiguration
        // reports a count of 1 for both.
        record.Interval = config.Count;
    }
}
