// prtdev: the framework's print device. The framework builds one per printer through the
// print module, then drives it: InitConfigFunctions once, BeginJob, StartDoc, per page
// StartPage, the Draw calls for the page's objects, PrepareFormatCaching and EndPage, and
// EndDoc. The module's device overrides the virtual operations; this base holds the job's
// context (record, model, stream, cache engine, fields, page facts) that the framework sets
// before it calls them. Job-monitor and RFID-log calls are recorded in an event list that
// the framework reads. No threads: one job at a time on the framework's printing thread.
#pragma once

#include "PellmarPrintBaseApi.h"
#include "Path_Image.h"
#include "PrintData.h"
#include "prtfield.h"

#include "OString.h"

#include <windows.h>
// The device operation StartDoc, not the GDI call of that name.
#ifdef StartDoc
#undef StartDoc
#endif

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PrinterModel;
class prtstream;
struct prtconfig;
class CacheEngineBase;

// The five callbacks through which the framework makes and keeps driver records, in the order
// the modules hand them out.
struct prtconfig_functions {
    void* (*Create)(const PrinterModel* model, const void* copyFrom);
    void (*Free)(void* record);
    void (*Reset)(void* record, const PrinterModel* model);
    void (*Validate)(void* record, const PrinterModel* model);
    uint32_t (*GetSize)();
};

// The framework's choice of text encoding for the job.
class PELLMAR_PRINT_API CodePageMapper {
public:
    OString GetPreferredEncoding() const { return m_encoding; }
    void SetPreferredEncoding(const OString& encoding) { m_encoding = encoding; }

private:
    OString m_encoding;
};

// What the framework knows of the page being printed (dots unless noted).
struct PageFacts {
    int32_t Type = 0;  // prtdev::page_type
    int32_t Copies = 1;
    int32_t SerialCount = 1;
    bool Serialized = false;
    bool MaxQuantity = false;  // print the model's maximum quantity instead of a count
    bool MaxQuantityAlt = false;
    bool TemplateFile = false;
    bool TemplateStored = false;
    int32_t GraphicCaching = 1;  // 0: a bitmap is sent at once; else kept until the draws end
    bool VariableLength = false;
    int32_t VariableLengthDots = 0;
    int32_t PrinterPageWidth = 0;
    int32_t PrintableWidth = 0;   // microns
    int32_t PrintableHeight = 0;  // microns
    int32_t PhysicalWidth = 0;    // microns
    int32_t PhysicalHeight = 0;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    bool Orientation = false;  // swaps width and height
    int32_t HeightDots = 0;    // page height as printed
    // The stock's user-defined offset (dots, relative to where Windows places the page).
    int32_t UserOffsetX = 0;
    int32_t UserOffsetY = 0;
};

// The stock (media) measures the framework keeps for a page.
class PELLMAR_PRINT_API StockMetrics {
public:
    explicit StockMetrics(const PageFacts& page) : m_page(page) {}
    // Where the user moved the page, in dots, relative to the Windows page origin.
    POINT GetWindowsRelativeUserDefinedOffset() const {
        POINT offset{m_page.UserOffsetX, m_page.UserOffsetY};
        return offset;
    }

private:
    const PageFacts& m_page;
};

class PELLMAR_PRINT_API prtdev {
public:
    enum page_type : int32_t {
        PageNormal = 0,
        PageTemplateSerial = 1,
        PageFormatOnly = 2,
        PageRecall = 4,
        PageStoreTemplate = 8,
        PageNothing = 10,
        PageOverTemplate = 16,
    };

    explicit prtdev(PrinterModel* model);
    virtual ~prtdev();
    prtdev(const prtdev&) = delete;
    prtdev& operator=(const prtdev&) = delete;

    // --- operations of the module's device ---------------------------------------------
    virtual void* GetDeviceData();
    virtual void InitConfigFunctions();
    virtual int BeginJob();
    virtual void InitDoc();
    virtual bool StartDoc();
    virtual bool StartPage();
    virtual void ResetJobState();
    // False when the page cannot be printed; PageError then says why.
    virtual bool EndPage();
    virtual bool EndDoc();
    // Draw calls answer false when the device does not take that kind of object, or refuses
    // this one (the page error then says why).
    virtual bool Draw(const UTLineData& data);
    virtual bool Draw(const UTBoxData& data);
    virtual bool Draw(SBITMAP& data);  // may take the bitmap's data (StealData)
    virtual bool Draw(Path_Image& data);
    virtual bool Draw(const TextData& data);
    virtual bool Draw(const RFIDData& data);
    virtual bool Draw(const BarcodeData2D& data);
    virtual bool Draw(const BarcodeData1D& data);
    // Optimisation bits the framework offers (VerifyOptimizations answers those the device
    // keeps).
    enum : uint32_t {
        OptimizeRasterPage = 1,   // the page goes out as one picture
        OptimizeFormatCache = 2,  // pages recalled from a format stored on the printer
        OptimizeBanding = 4,      // the page is drawn band by band
    };
    virtual uint32_t VerifyOptimizations(uint32_t options);
    virtual bool PrepareFormatCaching();
    virtual void GetConfiguration(UTPrinterConfiguration& config);
    virtual void UpdateConfiguration(const UTPrinterConfiguration& config);
    virtual void CancelAll();
    // Font downloads; false when the device does not take them (or refuses the step).
    virtual bool DownloadFont(const FontDownloadData& request);
    virtual bool DownloadFontData(const void* bytes, uint32_t count);
    virtual bool DownloadFontCharacter(const FontCharacterData& character);
    virtual bool UsesESCLabel() const;

    // --- the framework's services -------------------------------------------------------
    // Runs one phase over every field of the page, in the order they were added.
    void Phase(int phase, int flags);
    void AddField(prtfield* field, int flags);  // the device owns the field from then on
    void ClearFields();
    size_t GetFieldCount() const { return m_fields.size(); }
    // The RFID fields of the page, in the order they were added.
    const std::vector<const prtfield_RFID*>& GetRFIDFields() const { return m_rfidFields; }
    bool IsPageEmpty() const { return m_fields.empty(); }

    // The job's driver record (made through the module's callbacks).
    prtconfig* get_cfg() const { return m_cfg; }
    // Makes the record from the callbacks, as a copy of bytes when given; false when the
    // module handed out no callbacks or the copy is larger than a record.
    bool CreateConfiguration(const void* copyFrom = nullptr, size_t size = 0);
    const prtconfig_functions* GetConfigFunctions() const { return m_configFunctions.get(); }

    PrinterModel* GetModel() const { return m_model; }
    prtstream* GetStream() const { return m_stream; }
    CacheEngineBase* GetCacheEngine() const { return m_cacheEngine; }

    // Page facts of the current page.
    PageFacts& Page() { return m_page; }
    const PageFacts& Page() const { return m_page; }
    int32_t page_type() const { return m_page.Type; }
    bool IsTemplateFile() const { return m_page.TemplateFile; }
    bool IsTemplateStored() const { return m_page.TemplateStored; }
    bool IsFormatCaching() const;
    bool IsSerialized() const { return m_page.Serialized; }
    int32_t GetGraphicCaching() const { return m_page.GraphicCaching; }
    bool IsVariablePageLength() const { return m_page.VariableLength; }
    void InitializeVariablePageLengthParameters() {}
    int32_t GetVariablePageLength() const { return m_page.VariableLengthDots; }
    int32_t GetCopyCount() const { return m_page.Copies; }
    int32_t GetSerialCount() const { return m_page.SerialCount; }
    bool IsMaxQuantity() const { return m_page.MaxQuantity; }
    bool IsMaxQuantityAlt() const { return m_page.MaxQuantityAlt; }
    int32_t GetPrinterPageWidth() const { return m_page.PrinterPageWidth; }
    int32_t GetPrintableWidth() const { return m_page.PrintableWidth; }
    int32_t GetPrintableHeight() const { return m_page.PrintableHeight; }
    void GetPhysicalSize(int32_t& width, int32_t& height) const {
        width = m_page.PhysicalWidth;
        height = m_page.PhysicalHeight;
    }
    int32_t GetPrintingOffsetX() const { return m_page.OffsetX; }
    int32_t GetPrintingOffsetY() const { return m_page.OffsetY; }
    bool IsOrientationSwapped() const { return m_page.Orientation; }
    StockMetrics GetStockMetrics() const { return StockMetrics(m_page); }
    int32_t GetPageHeightDots() const { return m_page.HeightDots; }

    CodePageMapper& GetCodePageMapper() { return m_codePageMapper; }
    const TemplateParameters* GetTemplateParameters() const { return m_templateParameters.get(); }
    void SetTemplateParameters(const TemplateParameters& parameters);
    // Name under which the job's format is stored and recalled.
    const OString& GetTemplateName() const { return m_templateName; }
    void SetTemplateName(const OString& name) { m_templateName = name; }
    // Why the last page failed (set by the device before EndPage answers false).
    const std::string& GetPageError() const { return m_pageError; }
    void SetPageError(const std::string& error) { m_pageError = error; }

    // The print system the job comes from, and the label-design application's version test.
    bool IsPCTPrintSystem(const OString& name) const {
        return !m_printSystem.IsEmpty() && m_printSystem.EqualsNoCase(name);
    }
    void SetPrintSystem(const OString& name) { m_printSystem = name; }
    bool IsQuillbornVersion(const OString& version) const;
    void SetQuillbornVersion(const OString& version) { m_quillbornVersion = version; }

    // Job monitoring and the RFID log of reprinted pages; each call adds an event line.
    void Monitor_StartPage(int32_t count);
    void Monitor_EndPage();
    void Monitor_EndJob();
    void RFIDLog_XPML_Begin();
    void RFIDLog_XPML_Write(const OString& text, int32_t number);
    void RFIDLog_XPML_End();
    const std::vector<std::string>& GetEvents() const { return m_events; }

    // The device's colour mode for the job (the printer's colour capability as the framework
    // sees it): 2 prints colour, anything else prints grey.
    enum : int32_t { kColorModeMonochrome = 1, kColorModeColor = 2 };
    int32_t GetColorMode() const { return m_colorMode; }
    void SetColorMode(int32_t mode) { m_colorMode = mode; }

    // Options the framework's colour image path reads.
    enum : uint32_t {
        // The framework replaces the printer's spot colours in pictures itself; a device that
        // does it switches this off.
        OptionFrameworkSpotColors = 1,
    };
    void SetOption(uint32_t option, bool on);
    bool GetOption(uint32_t option) const { return (m_options & option) != 0; }

protected:
    // Where the module points the references at its own members.
    void SetStream(prtstream* stream) { m_stream = stream; }
    void SetCacheEngine(CacheEngineBase* engine) { m_cacheEngine = engine; }
    void SetConfigFunctions(const prtconfig_functions& functions);

private:
    PrinterModel* m_model;
    prtstream* m_stream = nullptr;
    CacheEngineBase* m_cacheEngine = nullptr;
    std::unique_ptr<prtconfig_functions> m_configFunctions;
    prtconfig* m_cfg = nullptr;
    std::vector<std::unique_ptr<prtfield>> m_fields;
    std::vector<const prtfield_RFID*> m_rfidFields;  // of m_fields
    PageFacts m_page;
    CodePageMapper m_codePageMapper;
    std::unique_ptr<TemplateParameters> m_templateParameters;
    OString m_templateName = L"FORMAT";
    std::string m_pageError;
    OString m_printSystem;
    OString m_quillbornVersion = L"11.20.163";
    std::vector<std::string> m_events;
    uint32_t m_options = OptionFrameworkSpotColors;
    int32_t m_colorMode = kColorModeMonochrome;
};
