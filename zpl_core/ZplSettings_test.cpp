// Tests of the per-printer settings and of extmodel's registry values, on the real registry
// of the wine prefix (a printer name of each test's own).
#include "ZplSettings.h"
#include "extmodel.h"
#include "model_test_support.h"

#include "locked_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using modeltest::MakeModel;
using modeltest::ScratchPrinter;
using modeltest::Text;

namespace {

struct SettingRow {
    const wchar_t* key;
    std::function<std::string(const ZplSettings&)> get;
    std::function<bool(ZplSettings&)> set;  // stores the row's value
    const char* stored;
    const char* absent;
};

#define GET(call) [](const ZplSettings& s) { return std::to_string(s.call); }
#define SET(call) [](ZplSettings& s) { return s.call; }

const std::vector<SettingRow>& Settings() {
    static const std::vector<SettingRow> rows = {
        {ZplSettings::kFormatPrefix, GET(FormatPrefix()), SET(SetFormatPrefix('$')), "36", "94"},
        {ZplSettings::kControlPrefix, GET(ControlPrefix()), SET(SetControlPrefix('%')), "37",
         "126"},
        {ZplSettings::kFieldHexPrefix, GET(FieldHexPrefix()), SET(SetFieldHexPrefix('_')), "95",
         "92"},
        {ZplSettings::kRequire7BitData, GET(Require7BitData()), SET(SetRequire7BitData(true)), "1",
         "0"},
        {ZplSettings::kFirmwareVersion, GET(FirmwareVersion(10)), SET(SetFirmwareVersion(14)), "14",
         "10"},
        {ZplSettings::kReprintAfterError, GET(ReprintAfterError()),
         SET(SetReprintAfterError(false)), "0", "1"},
        {ZplSettings::kDetectMissingLabel, GET(DetectMissingLabel()),
         SET(SetDetectMissingLabel(true)), "1", "0"},
        {ZplSettings::kTimeMode, GET(TimeMode()), SET(SetTimeMode(2)), "2", "1"},
        {ZplSettings::kUpdateTimeInterval, GET(UpdateTimeInterval()),
         SET(SetUpdateTimeInterval(999)), "999", "1"},
        {ZplSettings::kMediaFeedPowerUp, GET(MediaFeedPowerUp()), SET(SetMediaFeedPowerUp(3)), "3",
         "1"},
        {ZplSettings::kMediaFeedHeadClose, GET(MediaFeedHeadClose()), SET(SetMediaFeedHeadClose(0)),
         "0", "1"},
        {ZplSettings::kSeeThroughSensorLevel,
         [](const ZplSettings& s) { return Text(s.SeeThroughSensorLevel()); },
         SET(SetSeeThroughSensorLevel(L"2.5")), "2.5", ""},
        {ZplSettings::kReflectSensorLevel,
         [](const ZplSettings& s) { return Text(s.ReflectSensorLevel()); },
         SET(SetReflectSensorLevel(L"0.7")), "0.7", ""},
        {L"Settings:FastDT High", GET(HeatRate(L"Fast", false, true, -1)),
         SET(SetHeatRate(L"Fast", false, true, 12)), "12", "-1"},
        {L"Settings:FastTT Low", GET(HeatRate(L"Fast", true, false, -1)),
         SET(SetHeatRate(L"Fast", true, false, 3)), "3", "-1"},
        {ZplSettings::kEnableSleep, GET(EnableSleep()), SET(SetEnableSleep(true)), "1", "0"},
        {ZplSettings::kLowVoltagePause, GET(LowVoltagePause()), SET(SetLowVoltagePause(false)), "0",
         "1"},
        {ZplSettings::kForcedSleep, GET(ForcedSleep()), SET(SetForcedSleep(true)), "1", "0"},
        {ZplSettings::kSleepTimeout, GET(SleepTimeout()), SET(SetSleepTimeout(30)), "30", "1"},
        {ZplSettings::kMemoryType, GET(MemoryType()), SET(SetMemoryType('B')), "66", "69"},
        {ZplSettings::kInkModel, GET(InkModel()), SET(SetInkModel(3)), "3", "0"},
        {ZplSettings::kRfidTagType, GET(RfidTagType()), SET(SetRfidTagType(8)), "8", "-1"},
        {ZplSettings::kRfidDefaultTransponderOffset, GET(RfidDefaultTransponderOffset()),
         SET(SetRfidDefaultTransponderOffset(false)), "0", "1"},
        {ZplSettings::kRfidTransponderOffset, GET(RfidTransponderOffset()),
         SET(SetRfidTransponderOffset(-1500)), "-1500", "0"},
        {ZplSettings::kRfidRetriesPerLabel, GET(RfidRetriesPerLabel(4)),
         SET(SetRfidRetriesPerLabel(6)), "6", "4"},
        {ZplSettings::kRfidMaximumInvalidLabels, GET(RfidMaximumInvalidLabels(3)),
         SET(SetRfidMaximumInvalidLabels(9)), "9", "3"},
        {ZplSettings::kRfidDefaultVoidPrintLength, GET(RfidDefaultVoidPrintLength()),
         SET(SetRfidDefaultVoidPrintLength(false)), "0", "1"},
        {ZplSettings::kRfidVoidPrintLength, GET(RfidVoidPrintLength()),
         SET(SetRfidVoidPrintLength(2540)), "2540", "0"},
        {ZplSettings::kRfidVoidPrintSpeed, GET(RfidVoidPrintSpeed(50800)),
         SET(SetRfidVoidPrintSpeed(25400)), "25400", "50800"},
        {ZplSettings::kRfidFailureAction, GET(RfidFailureAction()), SET(SetRfidFailureAction(2)),
         "2", "0"},
        {ZplSettings::kRfidValidateBeforeWrite, GET(RfidValidateBeforeWrite()),
         SET(SetRfidValidateBeforeWrite(true)), "1", "0"},
        {ZplSettings::kRfidUseQuickWrite, GET(RfidUseQuickWrite()), SET(SetRfidUseQuickWrite(true)),
         "1", "0"},
        {ZplSettings::kSampleHueStepSize, GET(SampleValue(ZplSettings::kSampleHueStepSize)),
         SET(SetSampleValue(ZplSettings::kSampleHueStepSize, 45)), "45", "5"},
        {ZplSettings::kSampleHueSteps, GET(SampleValue(ZplSettings::kSampleHueSteps)),
         SET(SetSampleValue(ZplSettings::kSampleHueSteps, 0)), "0", "1"},
        {ZplSettings::kSampleSaturationStepSize,
         GET(SampleValue(ZplSettings::kSampleSaturationStepSize)),
         SET(SetSampleValue(ZplSettings::kSampleSaturationStepSize, 25)), "25", "10"},
        {ZplSettings::kSampleSaturationSteps, GET(SampleValue(ZplSettings::kSampleSaturationSteps)),
         SET(SetSampleValue(ZplSettings::kSampleSaturationSteps, 4)), "4", "2"},
        {ZplSettings::kSampleLuminanceStepSize,
         GET(SampleValue(ZplSettings::kSampleLuminanceStepSize)),
         SET(SetSampleValue(ZplSettings::kSampleLuminanceStepSize, 1)), "1", "10"},
        {ZplSettings::kSampleLuminanceSteps, GET(SampleValue(ZplSettings::kSampleLuminanceSteps)),
         SET(SetSampleValue(ZplSettings::kSampleLuminanceSteps, 3)), "3", "2"},
        {ZplSettings::kSampleColorReferenceR, GET(SampleValue(ZplSettings::kSampleColorReferenceR)),
         SET(SetSampleValue(ZplSettings::kSampleColorReferenceR, 255)), "255", "127"},
        {ZplSettings::kSampleColorReferenceG, GET(SampleValue(ZplSettings::kSampleColorReferenceG)),
         SET(SetSampleValue(ZplSettings::kSampleColorReferenceG, 0)), "0", "127"},
        {ZplSettings::kSampleColorReferenceB, GET(SampleValue(ZplSettings::kSampleColorReferenceB)),
         SET(SetSampleValue(ZplSettings::kSampleColorReferenceB, 200)), "200", "127"},
        {ZplSettings::kSampleWarningThreshold,
         GET(SampleValue(ZplSettings::kSampleWarningThreshold)),
         SET(SetSampleValue(ZplSettings::kSampleWarningThreshold, 100)), "100", "3"},
    };
    return rows;
}

}  // namespace

TEST(PrinterSettings, EverySettingRoundTripsAndDefaultsWhenAbsent) {
    ScratchPrinter printer;
    PrinterRegistry registry = printer.Registry();
    for (const SettingRow& row : Settings()) {
        SCOPED_TRACE(Text(OString(row.key)));
        ZplSettings settings(registry);
        EXPECT_FALSE(registry.ValueExists(row.key));
        EXPECT_EQ(row.absent, row.get(settings));
        ASSERT_TRUE(row.set(settings));
        EXPECT_TRUE(registry.ValueExists(row.key));
        // Read back through a fresh object on a fresh registry copy.
        EXPECT_EQ(row.stored, row.get(ZplSettings(printer.Registry())));
    }
}

TEST(PrinterSettings, KeysLiveInTheirSections) {
    ScratchPrinter printer;
    ZplSettings settings(printer.Registry());
    settings.SetMemoryType('A');
    settings.SetRfidTagType(3);
    const std::wstring base = std::wstring(ORegistry::kDefaultBase) + L"\\" + printer.Name().str();
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(ERROR_SUCCESS,
              RegGetValueW(HKEY_CURRENT_USER, (base + L"\\UserSettings").c_str(), L"Memory Type",
                           RRF_RT_REG_DWORD, nullptr, &value, &size));
    EXPECT_EQ(65u, value);
    size = sizeof value;
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_LOCAL_MACHINE, (base + L"\\Settings\\RFID").c_str(),
                                          L"Tag Type", RRF_RT_REG_DWORD, nullptr, &value, &size));
    EXPECT_EQ(3u, value);
}

TEST(PrinterSettings, StoredZeroPrefixesReadAsDefaultAndAreRepaired) {
    ScratchPrinter printer;
    PrinterRegistry registry = printer.Registry();
    registry.SetByte(ZplSettings::kFormatPrefix, 0);
    registry.SetByte(ZplSettings::kControlPrefix, 36);
    registry.SetByte(ZplSettings::kFieldHexPrefix, 0);
    ZplSettings settings(registry);
    EXPECT_EQ('^', settings.FormatPrefix());
    EXPECT_EQ('$', settings.ControlPrefix());
    EXPECT_EQ('\\', settings.FieldHexPrefix());
    auto model = MakeModel("{}", registry);
    EXPECT_EQ('^', model->GetFormatPrefix());
    EXPECT_EQ('$', model->GetControlPrefix());

    ZplSettings::ValidatePrefixSettings(registry);
    EXPECT_EQ(94, registry.GetByte(ZplSettings::kFormatPrefix, 1));
    EXPECT_EQ(36, registry.GetByte(ZplSettings::kControlPrefix, 1));
    EXPECT_EQ(92, registry.GetByte(ZplSettings::kFieldHexPrefix, 1));
    // Absent prefixes are not written by the validation.
    ScratchPrinter empty;
    PrinterRegistry emptyRegistry = empty.Registry();
    ZplSettings::ValidatePrefixSettings(emptyRegistry);
    EXPECT_FALSE(emptyRegistry.ValueExists(ZplSettings::kFormatPrefix));
}

TEST(PrinterSettings, StoredValuesOutsideTheirRangeAreHandled) {
    ScratchPrinter printer;
    PrinterRegistry registry = printer.Registry();
    ZplSettings settings(registry);
    const struct {
        const wchar_t* key;
        int32_t stored;
        std::function<int64_t()> get;
        int64_t read;
    } cases[] = {
        {ZplSettings::kTimeMode, 7, [&] { return settings.TimeMode(); }, 1},
        {ZplSettings::kMediaFeedPowerUp, 4, [&] { return settings.MediaFeedPowerUp(); }, 1},
        {ZplSettings::kMediaFeedHeadClose, -1, [&] { return settings.MediaFeedHeadClose(); }, 1},
        {ZplSettings::kUpdateTimeInterval, 0, [&] { return settings.UpdateTimeInterval(); }, 1},
        {ZplSettings::kUpdateTimeInterval, 5000, [&] { return settings.UpdateTimeInterval(); },
         999},
        {ZplSettings::kMemoryType, 0, [&] { return settings.MemoryType(); }, 'E'},
        {ZplSettings::kMemoryType, 'C', [&] { return settings.MemoryType(); }, 'E'},
        {ZplSettings::kMemoryType, 'R', [&] { return settings.MemoryType(); }, 'R'},
        {ZplSettings::kSampleWarningThreshold, 0,
         [&] { return settings.SampleValue(ZplSettings::kSampleWarningThreshold); }, 1},
        {ZplSettings::kSampleWarningThreshold, 500,
         [&] { return settings.SampleValue(ZplSettings::kSampleWarningThreshold); }, 100},
        {ZplSettings::kSampleHueStepSize, 46,
         [&] { return settings.SampleValue(ZplSettings::kSampleHueStepSize); }, 45},
        {ZplSettings::kSampleColorReferenceR, -4,
         [&] { return settings.SampleValue(ZplSettings::kSampleColorReferenceR); }, 0},
        {ZplSettings::kSampleLuminanceSteps, 9,
         [&] { return settings.SampleValue(ZplSettings::kSampleLuminanceSteps); }, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(OString(c.key)) + " = " + std::to_string(c.stored));
        registry.SetInt(c.key, c.stored);
        EXPECT_EQ(c.read, c.get());
    }
    EXPECT_FALSE(settings.SetSampleValue(L"Settings:Spot Color/Print Samples/Unknown", 1));
}

TEST(PrinterSettings, LoggingConfigurationsAreTheSubKeys) {
    ScratchPrinter printer;
    PrinterRegistry registry = printer.Registry();
    ZplSettings settings(registry);
    OStringArray logs;
    EXPECT_FALSE(settings.LoggingConfigurations(logs));
    registry.SetString(L"Settings:Logging/TID Log/Path", L"x");
    ASSERT_TRUE(settings.LoggingConfigurations(logs));
    EXPECT_EQ("TID Log", Text(logs));
}

TEST(ModelRegistryValues, InkModelRoundTrips) {
    ScratchPrinter printer;
    auto model = MakeModel("{}", printer.Registry());
    EXPECT_EQ(0, model->GetInkModel());
    EXPECT_TRUE(model->SetInkModel(7));
    EXPECT_EQ(7, MakeModel("{}", printer.Registry())->GetInkModel());
}

TEST(ModelRegistryValues, ClockCommandKeepsThePlainCaretWhateverThePrefix) {
    ScratchPrinter printer;
    PrinterRegistry registry = printer.Registry();
    registry.SetByte(ZplSettings::kFormatPrefix, '$');
    auto model = MakeModel("{\"Features\": {\"~RealTimeClock\": true}}", registry);
    EXPECT_EQ('$', model->GetFormatPrefix());
    SYSTEMTIME time = {};
    time.wYear = 2030;
    time.wMonth = 10;
    time.wDay = 11;
    time.wHour = 12;
    time.wMinute = 13;
    time.wSecond = 14;
    OString command;
    model->GetSetClockCommand(command, &time);
    EXPECT_EQ("^XA\r\n^ST10,11,2030,12,13,14,M\r\n^XZ\r\n", Text(command));
}

TEST(SpotColorTables, SaveFindAndDelete) {
    ScratchPrinter printer;
    auto model = MakeModel("{}", printer.Registry());
    const uint8_t red[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint8_t blue[8] = {0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8};
    ASSERT_TRUE(model->SaveSpotColorTable(3, L"Red", sizeof red, red));
    ASSERT_TRUE(model->SaveSpotColorTable(1, L"Blue", sizeof blue, blue));

    PrinterRegistry registry = printer.Registry();
    EXPECT_EQ("Red",
              Text(registry.GetString(L"Settings:Spot Color/Mapping Tables/0003/Name", OString())));
    EXPECT_EQ(16u, registry.GetSize(L"Settings:Spot Color/Mapping Tables/0003/Data"));

    // Positions are those of the enumeration (0001 before 0003), not the index numbers.
    OStringArray names;
    uint32_t size = 0;
    uint8_t data[256] = {};
    EXPECT_EQ(1, model->FindSpotColorTable(L"RED", &names, &size, data));
    EXPECT_EQ("Blue,Red", Text(names));
    EXPECT_EQ(16u, size);
    EXPECT_EQ(0, std::memcmp(red, data, sizeof red));

    // The names list always holds every table; no wanted name finds nothing.
    OStringArray all;
    all.Add(L"kept");
    EXPECT_EQ(-1, model->FindSpotColorTable(nullptr, &all, nullptr, nullptr));
    EXPECT_EQ("kept,Blue,Red", Text(all));
    EXPECT_EQ(-1, model->FindSpotColorTable(L"", nullptr, nullptr, nullptr));
    EXPECT_EQ(-1, model->FindSpotColorTable(L"Green", nullptr, &size, data));
    EXPECT_EQ(0, model->FindSpotColorTable(L"blue", nullptr, nullptr, nullptr));

    // Without a size nothing is read into the buffer.
    uint8_t untouched[256];
    std::memset(untouched, 0xEE, sizeof untouched);
    EXPECT_EQ(0, model->FindSpotColorTable(L"Blue", nullptr, nullptr, untouched));
    EXPECT_EQ(0xEE, untouched[0]);

    EXPECT_TRUE(model->DeleteSpotColorTable(3));
    EXPECT_FALSE(registry.KeyExists(L"Settings:Spot Color/Mapping Tables/0003"));
    EXPECT_FALSE(registry.ValueExists(L"Settings:Spot Color/Mapping Tables/0003/Name"));
    EXPECT_FALSE(registry.ValueExists(L"Settings:Spot Color/Mapping Tables/0003/Data"));
    EXPECT_EQ(-1, model->FindSpotColorTable(L"Red", nullptr, nullptr, nullptr));
    EXPECT_FALSE(model->DeleteSpotColorTable(3));
}

// Tables that are there but cannot be read say nothing of a name; only missing ones are none.
TEST(SpotColorTables, TablesThatCannotBeReadAreNoAnswerOnAName) {
    ScratchPrinter printer;
    auto model = MakeModel("{}", printer.Registry());
    EXPECT_EQ(extmodel::kNoSpotColorTable,
              model->FindSpotColorTable(L"Red", nullptr, nullptr, nullptr))
        << "no tables at all";
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(model->SaveSpotColorTable(0, L"Blue", sizeof data, data));
    ASSERT_TRUE(model->SaveSpotColorTable(1, L"Red", sizeof data, data));
    const std::wstring tables = std::wstring(ORegistry::kDefaultBase) + L"\\" +
                                printer.Name().str() + L"\\Settings\\Spot Color\\Mapping Tables";
    OStringArray names;
    {
        testenv::LockedKey locked(HKEY_LOCAL_MACHINE, tables);
        ASSERT_TRUE(locked.Locked());
        for (const wchar_t* wanted : {L"Red", L"Green", L""}) {
            EXPECT_EQ(extmodel::kSpotColorTablesUnread,
                      model->FindSpotColorTable(wanted, &names, nullptr, nullptr))
                << Text(OString(wanted));
            EXPECT_EQ(0, names.GetCount());
        }
    }
    {
        // One table unreadable: a name found elsewhere is found, another one is unknown.
        testenv::LockedKey locked(HKEY_LOCAL_MACHINE, tables + L"\\0001");
        ASSERT_TRUE(locked.Locked());
        EXPECT_EQ(0, model->FindSpotColorTable(L"blue", nullptr, nullptr, nullptr));
        EXPECT_EQ(extmodel::kSpotColorTablesUnread,
                  model->FindSpotColorTable(L"Red", &names, nullptr, nullptr));
        EXPECT_EQ("Blue,", Text(names));
        EXPECT_EQ(extmodel::kNoSpotColorTable,
                  model->FindSpotColorTable(nullptr, nullptr, nullptr, nullptr));
    }
    EXPECT_EQ(1, model->FindSpotColorTable(L"Red", nullptr, nullptr, nullptr));
}

TEST(SpotColorTables, LargeDataIsCappedAt256Bytes) {
    ScratchPrinter printer;
    auto model = MakeModel("{}", printer.Registry());
    std::vector<uint8_t> big(300);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(
        model->SaveSpotColorTable(0, L"Big", static_cast<uint32_t>(big.size()), big.data()));
    std::vector<uint8_t> buffer(300, 0xEE);
    uint32_t size = 0;
    EXPECT_EQ(0, model->FindSpotColorTable(L"big", nullptr, &size, buffer.data()));
    EXPECT_EQ(256u, size);
    EXPECT_EQ(0, std::memcmp(big.data(), buffer.data(), 256));
    for (size_t i = 256; i < buffer.size(); ++i)
        ASSERT_EQ(0xEE, buffer[i]) << i;
}

TEST(SpotColorTables, SaveRefusesMissingNameDataOrIndex) {
    ScratchPrinter printer;
    auto model = MakeModel("{}", printer.Registry());
    const uint8_t data[8] = {};
    EXPECT_FALSE(model->SaveSpotColorTable(1, nullptr, sizeof data, data));
    EXPECT_FALSE(model->SaveSpotColorTable(1, L"", sizeof data, data));
    EXPECT_FALSE(model->SaveSpotColorTable(1, L"Name", sizeof data, nullptr));
    EXPECT_FALSE(model->SaveSpotColorTable(-1, L"Name", sizeof data, data));
    EXPECT_FALSE(model->SaveSpotColorTable(10000, L"Name", sizeof data, data));
    EXPECT_FALSE(printer.Registry().KeyExists(ZplSettings::kSpotColorTables));
    EXPECT_TRUE(model->SaveSpotColorTable(9999, L"Name", sizeof data, data));
    EXPECT_TRUE(printer.Registry().KeyExists(L"Settings:Spot Color/Mapping Tables/9999"));
}

TEST(SpotColorTables, AModelWithoutARegistryAnswersNothing) {
    auto model = MakeModel("{}");
    const uint8_t data[8] = {};
    EXPECT_FALSE(model->SaveSpotColorTable(1, L"Name", sizeof data, data));
    EXPECT_EQ(-1, model->FindSpotColorTable(L"Name", nullptr, nullptr, nullptr));
    EXPECT_EQ('^', model->GetFormatPrefix());
    EXPECT_EQ('~', model->GetControlPrefix());
}
