// ZplSettings: the per-printer "Settings:" and "UserSettings:" values of the ZPL driver,
// each with its key text, kind and default, read and written through a copy of the printer's
// PrinterRegistry. Readers get the default for an absent value; a stored value outside the
// allowed values is handled here once:
//   - the three prefixes: 0 means "not set" and reads as the default;
//   - drop-list values (time mode, media feed, memory type): anything not offered reads as
//     the default;
//   - ranged numbers (update interval, spot-colour sample steps, colour reference, warning
//     threshold): fitted onto the nearer bound.
// Writers store what they are given and answer whether the registry took it. No state, no
// threads: every call opens the registry afresh.
#pragma once

#include "ORegistry.h"

#include <cstdint>

class ZplSettings {
public:
    // Key texts.
    static const wchar_t* const kFormatPrefix;                  // byte, 94 "^"
    static const wchar_t* const kControlPrefix;                 // byte, 126 "~"
    static const wchar_t* const kFieldHexPrefix;                // byte, 92 "\"
    static const wchar_t* const kRequire7BitData;               // bool, false
    static const wchar_t* const kFirmwareVersion;               // int, the model's default
    static const wchar_t* const kReprintAfterError;             // bool, true
    static const wchar_t* const kDetectMissingLabel;            // bool, false
    static const wchar_t* const kTimeMode;                      // DWORD, 1 (0, 1, 2)
    static const wchar_t* const kUpdateTimeInterval;            // DWORD, 1 (1-999)
    static const wchar_t* const kMediaFeedPowerUp;              // DWORD, 1 (0-3)
    static const wchar_t* const kMediaFeedHeadClose;            // DWORD, 1 (0-3)
    static const wchar_t* const kSeeThroughSensorLevel;         // text, empty
    static const wchar_t* const kReflectSensorLevel;            // text, empty
    static const wchar_t* const kEnableSleep;                   // bool, false
    static const wchar_t* const kLowVoltagePause;               // bool, true
    static const wchar_t* const kForcedSleep;                   // bool, false
    static const wchar_t* const kSleepTimeout;                  // int, 1
    static const wchar_t* const kMemoryType;                    // byte, 69 "E" ("R", "A", "B", "E")
    static const wchar_t* const kInkModel;                      // byte, 0
    static const wchar_t* const kLogging;                       // sub-keys
    static const wchar_t* const kRfidTagType;                   // int, -1 (model default)
    static const wchar_t* const kRfidDefaultTransponderOffset;  // bool, true
    static const wchar_t* const kRfidTransponderOffset;         // long, 0
    static const wchar_t* const kRfidRetriesPerLabel;           // int, caller's default
    static const wchar_t* const kRfidMaximumInvalidLabels;      // int, caller's default
    static const wchar_t* const kRfidDefaultVoidPrintLength;    // bool, true
    static const wchar_t* const kRfidVoidPrintLength;           // long, 0
    static const wchar_t* const kRfidVoidPrintSpeed;            // int, caller's default
    static const wchar_t* const kRfidFailureAction;             // int, 0
    static const wchar_t* const kRfidValidateBeforeWrite;       // bool, false
    static const wchar_t* const kRfidUseQuickWrite;             // bool, false
    static const wchar_t* const kSpotColorTables;               // sub-keys "0000".."9999"
    static const wchar_t* const kSampleHueStepSize;             // int, 5 (1-45)
    static const wchar_t* const kSampleHueSteps;                // int, 1 (0-4)
    static const wchar_t* const kSampleSaturationStepSize;      // int, 10 (1-25)
    static const wchar_t* const kSampleSaturationSteps;         // int, 2 (0-4)
    static const wchar_t* const kSampleLuminanceStepSize;       // int, 10 (1-25)
    static const wchar_t* const kSampleLuminanceSteps;          // int, 2 (0-4)
    static const wchar_t* const kSampleColorReferenceR;         // int, 127 (0-255)
    static const wchar_t* const kSampleColorReferenceG;         // int, 127 (0-255)
    static const wchar_t* const kSampleColorReferenceB;         // int, 127 (0-255)
    static const wchar_t* const kSampleWarningThreshold;        // int, 3 (1-100)

    static const uint8_t kDefaultFormatPrefix = 94;
    static const uint8_t kDefaultControlPrefix = 126;
    static const uint8_t kDefaultFieldHexPrefix = 92;
    static const uint8_t kDefaultMemoryType = 69;
    // Sample-print step values the spot-colour controls offer.
    struct Range {
        int32_t Default, Min, Max;
    };
    static const Range kHueStepSizeRange, kHueStepsRange, kSaturationStepSizeRange,
        kSaturationStepsRange, kLuminanceStepSizeRange, kLuminanceStepsRange, kColorReferenceRange,
        kWarningThresholdRange;

    explicit ZplSettings(const PrinterRegistry& registry) : m_registry(registry) {}

    // Reads the three prefixes; each that reads 0 is written back as its default (format,
    // control, then field hex prefix).
    static void ValidatePrefixSettings(PrinterRegistry& registry);

    // --- command stream and printer behaviour ------------------------------------------
    uint8_t FormatPrefix() const;
    uint8_t ControlPrefix() const;
    uint8_t FieldHexPrefix() const;
    bool SetFormatPrefix(uint8_t prefix);
    bool SetControlPrefix(uint8_t prefix);
    bool SetFieldHexPrefix(uint8_t prefix);
    bool Require7BitData() const;
    bool SetRequire7BitData(bool on);
    // modelDefault: extmodel::GetDefaultFirmwareVersion.
    int32_t FirmwareVersion(int32_t modelDefault) const;
    bool SetFirmwareVersion(int32_t version);
    bool ReprintAfterError() const;
    bool SetReprintAfterError(bool on);
    bool DetectMissingLabel() const;
    bool SetDetectMissingLabel(bool on);
    uint32_t TimeMode() const;  // 0, 1 or 2
    bool SetTimeMode(uint32_t mode);
    uint32_t UpdateTimeInterval() const;  // 1-999
    bool SetUpdateTimeInterval(uint32_t interval);
    uint32_t MediaFeedPowerUp() const;  // 0-3
    bool SetMediaFeedPowerUp(uint32_t action);
    uint32_t MediaFeedHeadClose() const;  // 0-3
    bool SetMediaFeedHeadClose(uint32_t action);
    OString SeeThroughSensorLevel() const;
    bool SetSeeThroughSensorLevel(const OString& level);
    OString ReflectSensorLevel() const;
    bool SetReflectSensorLevel(const OString& level);
    // Heat-rate values: "Settings:" + set name + "DT High" / "DT Low" / "TT High" / "TT Low".
    static OString HeatRateKey(const OString& setName, bool thermalTransfer, bool high);
    int32_t HeatRate(const OString& setName, bool thermalTransfer, bool high,
                     int32_t defaultValue) const;
    bool SetHeatRate(const OString& setName, bool thermalTransfer, bool high, int32_t value);

    // --- power management ----------------------------------------------------------------
    bool EnableSleep() const;
    bool SetEnableSleep(bool on);
    bool LowVoltagePause() const;
    bool SetLowVoltagePause(bool on);
    bool ForcedSleep() const;
    bool SetForcedSleep(bool on);
    int32_t SleepTimeout() const;
    bool SetSleepTimeout(int32_t timeout);

    // --- memory, ink, logging ---------------------------------------------------------------
    uint8_t MemoryType() const;  // 'R', 'A', 'B' or 'E'
    bool SetMemoryType(uint8_t drive);
    uint8_t InkModel() const;
    bool SetInkModel(uint8_t inkModel);
    // Names of the framework's log configurations; false when there are none.
    bool LoggingConfigurations(OStringArray& out) const;

    // --- RFID --------------------------------------------------------------------------------
    int32_t RfidTagType() const;  // -1: the model's default tag type
    bool SetRfidTagType(int32_t type);
    bool RfidDefaultTransponderOffset() const;
    bool SetRfidDefaultTransponderOffset(bool on);
    long RfidTransponderOffset() const;
    bool SetRfidTransponderOffset(long offset);
    int32_t RfidRetriesPerLabel(int32_t defaultValue) const;
    bool SetRfidRetriesPerLabel(int32_t retries);
    int32_t RfidMaximumInvalidLabels(int32_t defaultValue) const;
    bool SetRfidMaximumInvalidLabels(int32_t labels);
    bool RfidDefaultVoidPrintLength() const;
    bool SetRfidDefaultVoidPrintLength(bool on);
    long RfidVoidPrintLength() const;
    bool SetRfidVoidPrintLength(long length);
    int32_t RfidVoidPrintSpeed(int32_t defaultValue) const;
    bool SetRfidVoidPrintSpeed(int32_t speed);
    int32_t RfidFailureAction() const;
    bool SetRfidFailureAction(int32_t action);
    bool RfidValidateBeforeWrite() const;
    bool SetRfidValidateBeforeWrite(bool on);
    bool RfidUseQuickWrite() const;
    bool SetRfidUseQuickWrite(bool on);

    // --- spot-colour sample prints -------------------------------------------------------------
    // key: one of the kSample... keys; the stored value fitted into its range.
    int32_t SampleValue(const wchar_t* key) const;
    bool SetSampleValue(const wchar_t* key, int32_t value);

private:
    PrinterRegistry m_registry;
};
