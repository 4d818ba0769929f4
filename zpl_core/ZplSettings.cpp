// ZplSettings: key texts, defaults and the handling of stored values of the per-printer
// settings.
#include "ZplSettings.h"

#include "CommandRanges.h"

#include "MathUtility.h"
#include "PrinterStore.h"

const wchar_t* const ZplSettings::kFormatPrefix = L"Settings:Format Instruction Prefix";
const wchar_t* const ZplSettings::kControlPrefix = L"Settings:Control Instruction Prefix";
const wchar_t* const ZplSettings::kFieldHexPrefix = L"Settings:Field Hex Prefix";
const wchar_t* const ZplSettings::kRequire7BitData = L"Settings:Require 7-Bit Compatible Data";
const wchar_t* const ZplSettings::kFirmwareVersion = L"Settings:Firmware Version";
const wchar_t* const ZplSettings::kReprintAfterError = L"Settings:Reprint After Error";
const wchar_t* const ZplSettings::kDetectMissingLabel = L"Settings:Detect Missing Label";
const wchar_t* const ZplSettings::kTimeMode = L"Settings:Time Mode";
const wchar_t* const ZplSettings::kUpdateTimeInterval = L"Settings:Update Time Interval";
const wchar_t* const ZplSettings::kMediaFeedPowerUp = L"Settings:Media Feed (Power Up)";
const wchar_t* const ZplSettings::kMediaFeedHeadClose = L"Settings:Media Feed (Head Close)";
const wchar_t* const ZplSettings::kSeeThroughSensorLevel = L"Settings:See Through Sensor Level";
const wchar_t* const ZplSettings::kReflectSensorLevel = L"Settings:Reflect Sensor Level";
const wchar_t* const ZplSettings::kEnableSleep = L"Settings:Enable Sleep";
const wchar_t* const ZplSettings::kLowVoltagePause = L"Settings:Low Voltage Pause";
const wchar_t* const ZplSettings::kForcedSleep = L"Settings:Forced Sleep";
const wchar_t* const ZplSettings::kSleepTimeout = L"Settings:Timeout";
const wchar_t* const ZplSettings::kMemoryType = L"UserSettings:Memory Type";
const wchar_t* const ZplSettings::kInkModel = L"Settings:Ink Model";
const wchar_t* const ZplSettings::kLogging = L"Settings:Logging";
const wchar_t* const ZplSettings::kRfidTagType = L"Settings:RFID/Tag Type";
const wchar_t* const ZplSettings::kRfidDefaultTransponderOffset =
    L"Settings:RFID/Default Transponder Offset";
const wchar_t* const ZplSettings::kRfidTransponderOffset = L"Settings:RFID/Transponder Offset";
const wchar_t* const ZplSettings::kRfidRetriesPerLabel = L"Settings:RFID/Retries Per Label";
const wchar_t* const ZplSettings::kRfidMaximumInvalidLabels =
    L"Settings:RFID/Maximum Invalid Labels";
const wchar_t* const ZplSettings::kRfidDefaultVoidPrintLength =
    L"Settings:RFID/Default Void Print Length";
const wchar_t* const ZplSettings::kRfidVoidPrintLength = L"Settings:RFID/Void Print Length";
const wchar_t* const ZplSettings::kRfidVoidPrintSpeed = L"Settings:RFID/Void Print Speed";
const wchar_t* const ZplSettings::kRfidFailureAction = L"Settings:RFID/Failure Action";
const wchar_t* const ZplSettings::kRfidValidateBeforeWrite = L"Settings:RFID/Validate Before Write";
const wchar_t* const ZplSettings::kRfidUseQuickWrite = L"Settings:RFID/Use Quick Write";
const wchar_t* const ZplSettings::kSpotColorTables = L"Settings:Spot Color/Mapping Tables";
const wchar_t* const ZplSettings::kSampleHueStepSize =
    L"Settings:Spot Color/Print Samples/Hue Step Size";
const wchar_t* const ZplSettings::kSampleHueSteps = L"Settings:Spot Color/Print Samples/Hue Steps";
const wchar_t* const ZplSettings::kSampleSaturationStepSize =
    L"Settings:Spot Color/Print Samples/Saturation Step Size";
const wchar_t* const ZplSettings::kSampleSaturationSteps =
    L"Settings:Spot Color/Print Samples/Saturation Steps";
const wchar_t* const ZplSettings::kSampleLuminanceStepSize =
    L"Settings:Spot Color/Print Samples/Luminance Step Size";
const wchar_t* const ZplSettings::kSampleLuminanceSteps =
    L"Settings:Spot Color/Print Samples/Luminance Steps";
const wchar_t* const ZplSettings::kSampleColorReferenceR =
    L"Settings:Spot Color/Print Samples/Color Reference R";
const wchar_t* const ZplSettings::kSampleColorReferenceG =
    L"Settings:Spot Color/Print Samples/Color Reference G";
const wchar_t* const ZplSettings::kSampleColorReferenceB =
    L"Settings:Spot Color/Print Samples/Color Reference B";
const wchar_t* const ZplSettings::kSampleWarningThreshold =
    L"Settings:Spot Color/Print Samples/Warning Threshold";

const ZplSettings::Range ZplSettings::kHueStepSizeRange = {5, 1, 45};
const ZplSettings::Range ZplSettings::kHueStepsRange = {1, 0, 4};
const ZplSettings::Range ZplSettings::kSaturationStepSizeRange = {10, 1, 25};
const ZplSettings::Range ZplSettings::kSaturationStepsRange = {2, 0, 4};
const ZplSettings::Range ZplSettings::kLuminanceStepSizeRange = {10, 1, 25};
const ZplSettings::Range ZplSettings::kLuminanceStepsRange = {2, 0, 4};
const ZplSettings::Range ZplSettings::kColorReferenceRange = {127, 0, 255};
const ZplSettings::Range ZplSettings::kWarningThresholdRange = {3, 1, 100};

namespace {

const uint32_t kDefaultTimeMode = 1;
const uint32_t kTimeModeMax = 2;
const uint32_t kDefaultUpdateInterval = 1;
const uint32_t kUpdateIntervalMin = 1;
const uint32_t kUpdateIntervalMax = 999;
const uint32_t kDefaultMediaFeed = 1;
const uint32_t kMediaFeedMax = 3;
const int32_t kDefaultSleepTimeout = 1;
const int32_t kDefaultTagType = -1;
const uint8_t kMemoryDrives[] = {'R', 'A', 'B', 'E'};

const wchar_t kDirectThermal[] = L"DT";
const wchar_t kThermalTransfer[] = L"TT";
const wchar_t kHigh[] = L" High";
const wchar_t kLow[] = L" Low";

uint8_t PrefixOrDefault(const PrinterRegistry& registry, const wchar_t* key, uint8_t defaultValue) {
    const uint8_t prefix = registry.GetByte(key, defaultValue);
    return prefix != 0 ? prefix : defaultValue;
}

uint32_t ChoiceOrDefault(const PrinterRegistry& registry, const wchar_t* key, uint32_t defaultValue,
                         uint32_t max) {
    const uint32_t value = registry.GetDWORD(key, defaultValue);
    return value <= max ? value : defaultValue;
}

const ZplSettings::Range* SampleRange(const wchar_t* key) {
    const OString name = key;
    const struct {
        const wchar_t* key;
        const ZplSettings::Range* range;
    } ranges[] = {{ZplSettings::kSampleHueStepSize, &ZplSettings::kHueStepSizeRange},
                  {ZplSettings::kSampleHueSteps, &ZplSettings::kHueStepsRange},
                  {ZplSettings::kSampleSaturationStepSize, &ZplSettings::kSaturationStepSizeRange},
                  {ZplSettings::kSampleSaturationSteps, &ZplSettings::kSaturationStepsRange},
                  {ZplSettings::kSampleLuminanceStepSize, &ZplSettings::kLuminanceStepSizeRange},
                  {ZplSettings::kSampleLuminanceSteps, &ZplSettings::kLuminanceStepsRange},
                  {ZplSettings::kSampleColorReferenceR, &ZplSettings::kColorReferenceRange},
                  {ZplSettings::kSampleColorReferenceG, &ZplSettings::kColorReferenceRange},
                  {ZplSettings::kSampleColorReferenceB, &ZplSettings::kColorReferenceRange},
                  {ZplSettings::kSampleWarningThreshold, &ZplSettings::kWarningThresholdRange}};
    for (const auto& entry : ranges) {
        if (name == entry.key)
            return entry.range;
    }
    return nullptr;
}

}  // namespace

void ZplSettings::ValidatePrefixSettings(PrinterRegistry& registry) {
    const struct {
        const wchar_t* key;
        uint8_t defaultValue;
    } prefixes[] = {{kFormatPrefix, kDefaultFormatPrefix},
                    {kControlPrefix, kDefaultControlPrefix},
                    {kFieldHexPrefix, kDefaultFieldHexPrefix}};
    for (const auto& prefix : prefixes) {
        if (registry.GetByte(prefix.key, prefix.defaultValue) == 0)
            registry.SetByte(prefix.key, prefix.defaultValue);
    }
}

uint8_t ZplSettings::FormatPrefix() const {
    return PrefixOrDefault(m_registry, kFormatPrefix, kDefaultFormatPrefix);
}
uint8_t ZplSettings::ControlPrefix() const {
    return PrefixOrDefault(m_registry, kControlPrefix, kDefaultControlPrefix);
}
uint8_t ZplSettings::FieldHexPrefix() const {
    return PrefixOrDefault(m_registry, kFieldHexPrefix, kDefaultFieldHexPrefix);
}
bool ZplSettings::SetFormatPrefix(uint8_t prefix) {
    return m_registry.SetByte(kFormatPrefix, prefix);
}
bool ZplSettings::SetControlPrefix(uint8_t prefix) {
    return m_registry.SetByte(kControlPrefix, prefix);
}
bool ZplSettings::SetFieldHexPrefix(uint8_t prefix) {
    return m_registry.SetByte(kFieldHexPrefix, prefix);
}

bool ZplSettings::Require7BitData() const {
    return m_registry.GetBool(kRequire7BitData, false);
}
bool ZplSettings::SetRequire7BitData(bool on) {
    return m_registry.SetBool(kRequire7BitData, on);
}
int32_t ZplSettings::FirmwareVersion(int32_t modelDefault) const {
    return m_registry.GetInt(kFirmwareVersion, modelDefault);
}
bool ZplSettings::SetFirmwareVersion(int32_t version) {
    return m_registry.SetInt(kFirmwareVersion, version);
}
bool ZplSettings::ReprintAfterError() const {
    return m_registry.GetBool(kReprintAfterError, true);
}
bool ZplSettings::SetReprintAfterError(bool on) {
    return m_registry.SetBool(kReprintAfterError, on);
}
bool ZplSettings::DetectMissingLabel() const {
    return m_registry.GetBool(kDetectMissingLabel, false);
}
bool ZplSettings::SetDetectMissingLabel(bool on) {
    return m_registry.SetBool(kDetectMissingLabel, on);
}

uint32_t ZplSettings::TimeMode() const {
    return ChoiceOrDefault(m_registry, kTimeMode, kDefaultTimeMode, kTimeModeMax);
}
bool ZplSettings::SetTimeMode(uint32_t mode) {
    return m_registry.SetDWORD(kTimeMode, mode);
}

uint32_t ZplSettings::UpdateTimeInterval() const {
    const uint32_t interval = m_registry.GetDWORD(kUpdateTimeInterval, kDefaultUpdateInterval);
    if (interval < kUpdateIntervalMin)
        return kUpdateIntervalMin;
    return interval > kUpdateIntervalMax ? kUpdateIntervalMax : interval;
}
bool ZplSettings::SetUpdateTimeInterval(uint32_t interval) {
    return m_registry.SetDWORD(kUpdateTimeInterval, interval);
}

uint32_t ZplSettings::MediaFeedPowerUp() const {
    return ChoiceOrDefault(m_registry, kMediaFeedPowerUp, kDefaultMediaFeed, kMediaFeedMax);
}
bool ZplSettings::SetMediaFeedPowerUp(uint32_t action) {
    return m_registry.SetDWORD(kMediaFeedPowerUp, action);
}
uint32_t ZplSettings::MediaFeedHeadClose() const {
    return ChoiceOrDefault(m_registry, kMediaFeedHeadClose, kDefaultMediaFeed, kMediaFeedMax);
}
bool ZplSettings::SetMediaFeedHeadClose(uint32_t action) {
    return m_registry.SetDWORD(kMediaFeedHeadClose, action);
}

OString ZplSettings::SeeThroughSensorLevel() const {
    return m_registry.GetString(kSeeThroughSensorLevel, OString());
}
bool ZplSettings::SetSeeThroughSensorLevel(const OString& level) {
    return m_registry.SetString(kSeeThroughSensorLevel, level);
}
OString ZplSettings::ReflectSensorLevel() const {
    return m_registry.GetString(kReflectSensorLevel, OString());
}
bool ZplSettings::SetReflectSensorLevel(const OString& level) {
    return m_registry.SetString(kReflectSensorLevel, level);
}

OString ZplSettings::HeatRateKey(const OString& setName, bool thermalTransfer, bool high) {
    return PrinterStore::SettingKey(
        setName + (thermalTransfer ? kThermalTransfer : kDirectThermal) + (high ? kHigh : kLow));
}
int32_t ZplSettings::HeatRate(const OString& setName, bool thermalTransfer, bool high,
                              int32_t defaultValue) const {
    return m_registry.GetInt(HeatRateKey(setName, thermalTransfer, high), defaultValue);
}
bool ZplSettings::SetHeatRate(const OString& setName, bool thermalTransfer, bool high,
                              int32_t value) {
    return m_registry.SetInt(HeatRateKey(setName, thermalTransfer, high), value);
}

bool ZplSettings::EnableSleep() const {
    return m_registry.GetBool(kEnableSleep, false);
}
bool ZplSettings::SetEnableSleep(bool on) {
    return m_registry.SetBool(kEnableSleep, on);
}
bool ZplSettings::LowVoltagePause() const {
    return m_registry.GetBool(kLowVoltagePause, true);
}
bool ZplSettings::SetLowVoltagePause(bool on) {
    return m_registry.SetBool(kLowVoltagePause, on);
}
bool ZplSettings::ForcedSleep() const {
    return m_registry.GetBool(kForcedSleep, false);
}
bool ZplSettings::SetForcedSleep(bool on) {
    return m_registry.SetBool(kForcedSleep, on);
}
int32_t ZplSettings::SleepTimeout() const {
    return m_registry.GetInt(kSleepTimeout, kDefaultSleepTimeout);
}
bool ZplSettings::SetSleepTimeout(int32_t timeout) {
    return m_registry.SetInt(kSleepTimeout, timeout);
}

uint8_t ZplSettings::MemoryType() const {
    const uint8_t drive = m_registry.GetByte(kMemoryType, kDefaultMemoryType);
    for (uint8_t offered : kMemoryDrives) {
        if (drive == offered)
            return drive;
    }
    return kDefaultMemoryType;
}
bool ZplSettings::SetMemoryType(uint8_t drive) {
    return m_registry.SetByte(kMemoryType, drive);
}
uint8_t ZplSettings::InkModel() const {
    return m_registry.GetByte(kInkModel, 0);
}
bool ZplSettings::SetInkModel(uint8_t inkModel) {
    return m_registry.SetByte(kInkModel, inkModel);
}
bool ZplSettings::LoggingConfigurations(OStringArray& out) const {
    return m_registry.EnumKeys(kLogging, out);
}

int32_t ZplSettings::RfidTagType() const {
    return m_registry.GetInt(kRfidTagType, kDefaultTagType);
}
bool ZplSettings::SetRfidTagType(int32_t type) {
    return m_registry.SetInt(kRfidTagType, type);
}
bool ZplSettings::RfidDefaultTransponderOffset() const {
    return m_registry.GetBool(kRfidDefaultTransponderOffset, true);
}
bool ZplSettings::SetRfidDefaultTransponderOffset(bool on) {
    return m_registry.SetBool(kRfidDefaultTransponderOffset, on);
}
long ZplSettings::RfidTransponderOffset() const {
    return m_registry.GetLong(kRfidTransponderOffset, 0);
}
bool ZplSettings::SetRfidTransponderOffset(long offset) {
    return m_registry.SetLong(kRfidTransponderOffset, offset);
}
int32_t ZplSettings::RfidRetriesPerLabel(int32_t defaultValue) const {
    // ^RR and ^WT take what is stored only within their range.
    return CommandRanges::RfidRetries.Clamp(m_registry.GetInt(kRfidRetriesPerLabel, defaultValue));
}
bool ZplSettings::SetRfidRetriesPerLabel(int32_t retries) {
    return m_registry.SetInt(kRfidRetriesPerLabel, retries);
}
int32_t ZplSettings::RfidMaximumInvalidLabels(int32_t defaultValue) const {
    return m_registry.GetInt(kRfidMaximumInvalidLabels, defaultValue);
}
bool ZplSettings::SetRfidMaximumInvalidLabels(int32_t labels) {
    return m_registry.SetInt(kRfidMaximumInvalidLabels, labels);
}
bool ZplSettings::RfidDefaultVoidPrintLength() const {
    return m_registry.GetBool(kRfidDefaultVoidPrintLength, true);
}
bool ZplSettings::SetRfidDefaultVoidPrintLength(bool on) {
    return m_registry.SetBool(kRfidDefaultVoidPrintLength, on);
}
long ZplSettings::RfidVoidPrintLength() const {
    return m_registry.GetLong(kRfidVoidPrintLength, 0);
}
bool ZplSettings::SetRfidVoidPrintLength(long length) {
    return m_registry.SetLong(kRfidVoidPrintLength, length);
}
int32_t ZplSettings::RfidVoidPrintSpeed(int32_t defaultValue) const {
    return m_registry.GetInt(kRfidVoidPrintSpeed, defaultValue);
}
bool ZplSettings::SetRfidVoidPrintSpeed(int32_t speed) {
    return m_registry.SetInt(kRfidVoidPrintSpeed, speed);
}
int32_t ZplSettings::RfidFailureAction() const {
    return m_registry.GetInt(kRfidFailureAction, 0);
}
bool ZplSettings::SetRfidFailureAction(int32_t action) {
    return m_registry.SetInt(kRfidFailureAction, action);
}
bool ZplSettings::RfidValidateBeforeWrite() const {
    return m_registry.GetBool(kRfidValidateBeforeWrite, false);
}
bool ZplSettings::SetRfidValidateBeforeWrite(bool on) {
    return m_registry.SetBool(kRfidValidateBeforeWrite, on);
}
bool ZplSettings::RfidUseQuickWrite() const {
    return m_registry.GetBool(kRfidUseQuickWrite, false);
}
bool ZplSettings::SetRfidUseQuickWrite(bool on) {
    return m_registry.SetBool(kRfidUseQuickWrite, on);
}

int32_t ZplSettings::SampleValue(const wchar_t* key) const {
    const Range* range = SampleRange(key);
    if (range == nullptr)
        return 0;
    return MathUtility::FitRangeS(m_registry.GetInt(key, range->Default), range->Min, range->Max);
}

bool ZplSettings::SetSampleValue(const wchar_t* key, int32_t value) {
    return SampleRange(key) != nullptr && m_registry.SetInt(key, value);
}
