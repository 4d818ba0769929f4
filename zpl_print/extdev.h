// extdev: the print module's device. Turns the framework's job, document, page and draw
// calls into one ZPL (or ESC/Label) command stream: the job header, the page setup block, the
// page's fields, stored formats, the page trailer and the job end. Called on the framework's
// printing thread only, one job at a time; it starts no thread and takes no lock.
#pragma once

#include "prtdev.h"

#include "CacheEngine.h"
#include "ExtFieldData.h"
#include "ExtJobWriters.h"
#include "extconfig.h"
#include "extmodel.h"
#include "extstream.h"
#include "ExtModelView.h"
#include "JobDialect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FontDownload;

class extdev : public prtdev, public FieldNumbering, public CacheEngineDevice {
public:
    static constexpr int32_t kFieldNumberLimit = 10000;  // numbers run 1..9999
    static constexpr const char* kUclFile = "UCLFILE1.UCL";
    static constexpr const char* kLanguageSwitch = "! U1 setvar \"device.languages\" \"zpl\"";
    static constexpr const wchar_t* kPrintSystemItf = L"sap/itf";
    static constexpr const wchar_t* kQuillbornVersion = L"11.20.163";
    static constexpr const wchar_t* kQuillbornUninstallKey =
        L"LOCAL_MACHINE:Software/Microsoft/Windows/CurrentVersion/Uninstall/Quillborn 11.2";
    static constexpr const wchar_t* kQuillbornDisplayVersion =
        L"LOCAL_MACHINE:Software/Microsoft/Windows/CurrentVersion/Uninstall/Quillborn "
        L"11.2/DisplayVersion";

    explicit extdev(PrinterModel* model);
    ~extdev() override;

    void* GetDeviceData() override;
    void InitConfigFunctions() override;
    int BeginJob() override;
    bool StartDoc() override;
    bool StartPage() override;
    void ResetJobState() override;
    bool EndPage() override;
    bool EndDoc() override;
    uint32_t VerifyOptimizations(uint32_t options) override;
    bool PrepareFormatCaching() override;
    void GetConfiguration(UTPrinterConfiguration& config) override;
    void UpdateConfiguration(const UTPrinterConfiguration& config) override;
    void CancelAll() override;
    bool UsesESCLabel() const override;
    // Boxes, lines, texts, barcodes, RFID objects, monochrome bitmaps and colour pictures become
    // fields; the other kinds stay with the framework's answer (not taken). An RFID object that
    // cannot be encoded safely is refused, with the reason as the page error.
    bool Draw(const UTLineData& data) override;
    bool Draw(const UTBoxData& data) override;
    bool Draw(const TextData& data) override;
    bool Draw(const BarcodeData2D& data) override;
    bool Draw(const BarcodeData1D& data) override;
    bool Draw(const RFIDData& data) override;
    bool Draw(SBITMAP& data) override;
    bool Draw(Path_Image& data) override;  // colour pictures
    using prtdev::Draw;
    bool DownloadFont(const FontDownloadData& request) override;
    bool DownloadFontData(const void* bytes, uint32_t count) override;
    bool DownloadFontCharacter(const FontCharacterData& character) override;

    extstream& Stream() override { return m_stream; }
    // The job's record (a zeroed stand-in before the framework made one).
    extconfig& Config() override;
    const extmodel& Model() const override { return *m_model; }
    CacheEngine& Cache() { return m_cacheEngine; }

    // Next ^FN number (1..9999, then 1 again).
    int32_t NextFieldNumber() override;
    // The number shared by every prompted field of that name in the job.
    int32_t FieldNumberForName(const std::string& name) override;
    int32_t GetFieldNumberCounter() const { return m_fieldNumberCounter; }

    // The reversed label when the record's option word asks for it (after the page's fields).
    void WriteReversedLabel() override;
    // Forgets what the job told the printer once (^CI, ^BY, ^CW, ^SL, ^SO): a stored format
    // carries its own, or a recalled one changed them, so the next field writes its own again.
    void ForgetWrittenFieldState() override;
    void WriteFieldPhase(int phase) override { Phase(phase, 0); }

    bool GetLabelDesignCompatibility() const { return m_labelDesignCompat != 0; }
    int32_t GetLastLabelLength() const { return m_lastLabelLength; }

private:
    void WritePageSetup();
    // The ZPL setup commands and ^LH of a page setup block (the last block's text again when
    // it was made of the same record and geometry).
    void WriteZplSetupAndHome(int32_t length, int32_t dotsPerInch);
    void DeferredSetup();
    void Trailer(int32_t quantity, int32_t copies, bool pageEmpty, bool templateFile, bool serial,
                 bool maxQuantity);
    void FinishPrintedPage();  // end format, user text 3, monitor
    void ReprintStoredFormat(int32_t pages);
    int32_t CopiesTimesSerial() const;
    void SetLabelDesignCompatibility();
    FontDownload& Fonts();  // made at BeginJob, or here for a download outside a job

    // Members in the framework's order. The font bytes are buffered by the font download
    // object of the field kinds; these two stay empty.
    ByteBuffer m_fontData;
    uint32_t m_fontDataLength = 0;
    extstream m_stream;
    int32_t m_fieldNumberCounter = 1;
    std::vector<std::pair<uint32_t, std::pair<std::string, int32_t>>>
        m_nameMap;  // sorted by CRC-32
    uint8_t m_pageSetupDeferred = 0;
    int32_t m_lastLabelLength = 0;
    uint8_t m_deviceByte = 0;
    uint8_t m_templateImageStored = 0;
    CacheEngine m_cacheEngine;
    uint8_t m_labelDesignCompat = 0;
    int32_t m_spotColorBytes = 0;
    uint8_t m_spotColorTable[extmodel::kSpotColorTableMaxBytes] = {};

    // Of our own: the model as an extmodel and the job's dialect.
    extmodel m_unboundModel;  // answers for a device made without a model
    std::unique_ptr<ExtModelView> m_modelView;
    const extmodel* m_model = nullptr;
    JobDialect m_dialect;  // read from the model at construction and at every BeginJob
    extconfig m_noRecord{};
    struct PageFieldKinds;  // model answers and job state of the field kinds
    std::unique_ptr<PageFieldKinds> m_fieldKinds;
};
