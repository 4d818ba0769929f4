// extmodel: the ZPL printer model of both plug-ins. Every model-dependent decision of the
// driver asks the model database through here, by section, "~" key and default; nothing is
// decided by model name. It also reads and writes the few per-printer values that sit beside
// the model (command prefixes, ink model, spot-colour mapping tables) and overrides the
// framework model's clock, dither, font-restriction and port-device operations.
//
// Threads: the questions change nothing except the graphics-encoding cache, which any
// thread may fill (an atomic word; every filler computes the same value).
#pragma once

#include "PrinterModel.h"

#include <atomic>
#include <cstdint>
#include <vector>

// One entry of the model's print-speed list.
struct _PrintSpeedValuePair {
    int32_t Code;
    int32_t Speed;  // microns per second
};
static_assert(sizeof(_PrintSpeedValuePair) == 8, "print speed pair layout");

class extmodel : public PrinterModel {
public:
    // Bits of GetGraphicsEncodings.
    enum GraphicsEncodingBits : uint32_t {
        EncodingHex = 1,
        EncodingHexCompressed = 2,
        EncodingZ64 = 4,
        EncodingPng = 8,
        EncodingNone = 16,
    };
    // Codes of GetDefaultPostPrintAction (-1: no default).
    enum PostPrintAction : int32_t {
        PostPrintNone = -1,
        PostPrintTear = 0,
        PostPrintPeel = 1,
        PostPrintRewind = 2,
        PostPrintCut = 3,
        PostPrintApplicator = 4,
        PostPrintPartialCut = 5,
    };
    // Codes of GetDefaultMediaType (-1: keep the printer's setting).
    enum MediaTypeCode : int32_t {
        MediaTypePrinter = -1,
        MediaTypeContinuous = 0,
        MediaTypeGap = 2,
        MediaTypeMark = 3,
    };
    // Most bytes of a spot-colour table that are used.
    static const uint32_t kSpotColorTableMaxBytes = 256;
    // FindSpotColorTable's answers beside a position: no table has the name (or no name was
    // wanted); the stored tables could not be read, which says nothing of the name.
    static constexpr int kNoSpotColorTable = -1;
    static constexpr int kSpotColorTablesUnread = -2;

    // Creator registered with the framework's factory: a new extmodel as an untyped pointer.
    static void* Create();

    extmodel();
    ~extmodel() override;

    // --- overrides of the framework model ----------------------------------------------
    void GetFontRestrictions(OString& result, const OString& fontName) const override;
    bool AcceptPortDevice(const OString& deviceId, const OString& deviceName) const override;
    bool IsCPLZEmulation() const override { return IsCPLZLanguage(); }
    void GetClockCapabilities(ClockCapabilities& caps) const override;
    void GetDitherCapabilities(DitherCapabilities& caps) const override;
    void GetSetClockCommand(OString& result, const SYSTEMTIME* time) const override;
    void DeleteThis() override;

    // --- printer language and dialect ----------------------------------------------------
    bool IsArgoxPPLZ() const;
    bool IsCPLZLanguage() const;
    bool IsGZPLLanguage() const;
    bool IsKorrandZPLLanguage() const;
    bool IsHPRTZPLLanguage() const;
    bool IsGprinterZPLLanguage() const;
    bool IsESCLabelLanguage() const;
    bool NeedsLanguageInitialize() const;
    bool IsNativeZPL() const;
    bool IsGodexManufacturer() const;
    bool IsCWC4xxxModel() const;
    bool IsCWC6xxxModel() const;
    // Either colour family (CW-C4000 or CW-C6000).
    bool IsCWCModel() const { return IsCWC6xxxModel() || IsCWC4xxxModel(); }
    bool IsGraphicsOnly() const;
    bool IsKioskPrinter() const;

    // --- commands and capabilities -------------------------------------------------------
    bool SupportsJBCommand() const;
    bool SupportsHHCommand() const;
    bool SupportsHQCommand() const;
    bool SupportsJSCommand() const;
    bool SupportsMLCommand() const;
    bool SupportsDoubleHeat() const;
    bool SupportsCitizenFactoryReset() const;
    bool SupportsArgoxMediaFeed() const;
    bool SupportsArgoxMediaKI8() const;  // ESC KI8x media sensing
    bool SupportsInkDryTime() const;
    bool SupportsOdometerQuery() const;
    bool SupportsBackfeedPercentage() const;
    bool SupportsNoBackfeed() const;
    bool SupportsHexDump() const;
    bool SupportsPowerOptions() const;
    bool SupportsInstalledFontOptions() const;
    bool SupportsLEDNotification() const;
    bool HasRealTimeClock() const;
    bool SupportsClockUpdateInterval() const;
    OString GetLabelWaitingStatus() const;  // "LabelPresent" when the model names none
    uint32_t GetGraphicsEncodings() const;  // GraphicsEncodingBits; computed once
    bool SupportsHeatRateAdjustment() const;

    // --- media handling, print method, post-print action --------------------------------
    bool HasCutter() const;
    bool HasFabulousCutter() const;
    bool SupportsPartialCut() const;
    bool SupportsTearOff() const;
    int32_t GetTearOffMax() const;
    int32_t GetTearOffMin() const;
    int32_t GetCutPeelOffsetMax() const;
    int32_t GetCutPeelOffsetMin() const;
    int32_t GetLabelTopMax() const;
    int32_t GetLabelTopMin() const;
    bool UsesPrintMethod() const;
    bool SupportsThermalTransfer() const;
    bool SupportsDirectThermal() const;
    bool UsesPostPrintAction() const;
    bool UsesPostPrintActionPause() const;
    int32_t GetDefaultPostPrintAction() const;  // PostPrintAction
    bool UsesMediaType() const;
    int32_t GetDefaultMediaType() const;  // MediaTypeCode
    bool GetMediaNotch(const OString& name) const;
    bool HasEdgeNotch() const;
    bool HasCenterNotch() const;
    bool SupportsMultiColumnMedia() const;
    bool SupportsNonContinuousWeb() const;
    bool SupportsMarkSensor() const;
    bool SupportsApplicatorMode() const;
    bool SupportsRewindMode() const;
    bool SupportsPeelOffMode() const;
    bool SupportsFullPeelOffMode() const;
    bool SupportsBackfeedSpeed() const;
    bool SupportsSlewSpeed() const;
    bool SupportsMultiplePrintSpeeds() const;
    // Appends the model's print speeds (microns per second) to speeds, in list order; the
    // list is not cleared first.
    void GetPrintSpeeds(std::vector<int32_t>& speeds) const;
    // The model's code/speed pairs in list order; out is cleared first.
    void GetPrintSpeedPairs(std::vector<_PrintSpeedValuePair>& out) const;
    int32_t GetDefaultPrintSpeed() const;  // microns per second, 0 when the model names none

    // --- darkness ----------------------------------------------------------------------------
    bool SupportsAbsoluteDarkness() const;
    int32_t GetRelativeDarknessMax() const;
    int32_t GetRelativeDarknessMin() const;
    int32_t GetRelativeDarknessDefault() const;
    int32_t GetAbsoluteDarknessMax() const;
    int32_t GetAbsoluteDarknessMin() const;
    int32_t GetAbsoluteDarknessDefault() const;

    // --- RFID --------------------------------------------------------------------------------
    bool SupportsEPCHF() const;
    bool SupportsHFLetterCommand() const;
    bool SupportsMonzaR6PermaLock() const;
    bool SupportsTransponderPosition() const;
    bool SupportsValidateBeforeWrite() const;
    bool SupportsVoidPrintLength() const;
    bool SupportsInvalidLabels() const;
    bool SupportsFailureAction() const;
    bool SupportsLabelRetries() const;
    int32_t GetLabelRetriesDefault() const;
    int32_t GetLabelRetriesMaximum() const;
    int32_t GetInvalidLabelsDefault() const;
    int32_t GetInvalidLabelsMaximum() const;
    bool SupportsQuickWrite() const;

    // --- memory, fonts, firmware ---------------------------------------------------------
    OString GetDefaultMemoryLocation() const;
    // The model's drive letters, then always "R"; out is cleared first.
    void GetMemoryOptions(OStringArray& out) const;
    OString GetDefaultOptionalFontLocation() const;
    void GetOptionalFontMemoryOptions(OStringArray& out) const;  // out cleared first
    bool UsesDOSFontFileNames() const;
    bool UsesFNTFontExtension() const;
    int32_t GetDefaultFirmwareVersion() const;

    // --- ESC/Label media, colour and nozzle settings -----------------------------------------
    // Entries "code:display name" of a media setting ("Coating", "CoatMatteInk", "Form",
    // "Shape", "Source", "Edge"; any case); out is emptied first, and stays empty for other
    // names.
    void GetMediaSettingOptions(const OString& settingName, OStringArray& out) const;
    OString GetDefaultCoating() const;
    int32_t GetLeftAdjustMax() const;
    int32_t GetLeftAdjustMin() const;
    int32_t GetMediaTipAdjustMin() const;
    int32_t GetMediaTipAdjustMax() const;
    int32_t GetCutPositionAdjustMin() const;
    int32_t GetCutPositionAdjustMax() const;
    int32_t GetBlackToCMYMin() const;
    int32_t GetBlackToCMYMax() const;
    int32_t GetColorBarWidthMin() const;
    int32_t GetColorBarWidthMax() const;
    int32_t GetColorReductionMin() const;
    int32_t GetColorReductionMax() const;
    bool HasNoNozzleMode() const;
    int32_t GetNozzleFailureThresholdMax() const;
    int32_t GetNozzleFailureThresholdDefault() const;
    int32_t GetNozzleUpdateIntervalMin() const;
    int32_t GetNozzleUpdateIntervalMax() const;
    int32_t GetNozzleUpdateIntervalDefault() const;

    // --- Citizen media sensor --------------------------------------------------------------
    bool SupportsCitizenAutoCalibrate() const;
    OString GetCitizenSeeThroughDefault() const;
    OString GetCitizenReflectDefault() const;

    // --- questions of the printing code ------------------------------------------------------
    bool SupportsHexFormat() const;
    bool SupportsRFCommand() const;
    bool SupportsFontByNameCommand() const;
    bool UsesPrintWidthCommand() const;
    int32_t GetQRCodePositionOffsetY() const;
    bool SupportsCI28Command() const;
    bool SupportsDataMatrixAutoRowsColumns() const;
    int32_t GetAztecMagnificationMax() const;
    bool SupportsRLCommand(int32_t firmwareVersion) const;

    // --- per-printer values beside the model --------------------------------------------------
    uint8_t GetFormatPrefix() const;   // "^" unless the printer has its own (0 counts as none)
    uint8_t GetControlPrefix() const;  // "~" likewise
    uint8_t GetInkModel() const;
    bool SetInkModel(uint8_t inkModel);
    // Looks for the spot-colour table named wantedName (any case; null or empty: none is
    // wanted) and answers its enumeration position, kNoSpotColorTable, or
    // kSpotColorTablesUnread when the list of tables, or a table that might be the one
    // wanted, is there but could not be read. names, when given, gets every table's name
    // (nothing when the list could not be read). When the table is found and size is given,
    // *size gets its byte size (at most kSpotColorTableMaxBytes), and data, when given, that
    // many bytes: data must hold kSpotColorTableMaxBytes.
    int FindSpotColorTable(const wchar_t* wantedName, OStringArray* names, uint32_t* size,
                           uint8_t* data) const;
    // Reads table index (0..9999): its name and, when size is given, its byte size (at most
    // kSpotColorTableMaxBytes) and, when data is given, that many bytes: data must hold
    // kSpotColorTableMaxBytes. False when no table has that index.
    bool ReadSpotColorTable(int32_t index, OString* name, uint32_t* size, uint8_t* data) const;
    // Stores table index (0..9999) with its name and data; false, writing nothing, without a
    // name or data or with an index outside that range, and false when a write failed.
    bool SaveSpotColorTable(int32_t index, const wchar_t* name, uint32_t size, const void* data);
    // Removes table index with both its values; the registry's answer.
    bool DeleteSpotColorTable(int32_t index);

private:
    bool FeatureBool(const wchar_t* key, bool defaultValue) const;
    bool ModelBool(const wchar_t* key, bool defaultValue) const;
    int32_t FeatureInt(const wchar_t* key, int32_t defaultValue) const;
    int32_t ModelInt(const wchar_t* key, int32_t defaultValue) const;
    int32_t OffsetOrFallback(const wchar_t* key, int32_t fallback) const;

    // 0 until GetGraphicsEncodings has run; then its answer, never cleared.
    mutable std::atomic<uint32_t> m_graphicsEncodings;
};
static_assert(sizeof(std::atomic<uint32_t>) == 4, "the encoding cache is one 32-bit word");
