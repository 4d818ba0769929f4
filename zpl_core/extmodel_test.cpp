// Tests of the model questions and algorithms of extmodel, on small inline model databases.
#include "extmodel.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using modeltest::MakeModel;
using modeltest::Text;

namespace {

struct QuestionRow {
    const char* section;
    const char* key;
    const char* value;  // JSON value stored under the key
    std::function<std::string(const extmodel&)> ask;
    const char* answerWithKey;
    const char* answerWithoutKey;
};

#define ASK(call) [](const extmodel& m) { return Text(m.call); }

std::string List(void (extmodel::*getter)(OStringArray&) const, const extmodel& m) {
    OStringArray out;
    (m.*getter)(out);
    return Text(out);
}

const std::vector<QuestionRow>& Questions() {
    static const std::vector<QuestionRow> rows = {
        // language and dialect
        {"Model", "~ArgoxPPLZ", "true", ASK(IsArgoxPPLZ()), "true", "false"},
        {"Features", "~Language.CPLZ", "true", ASK(IsCPLZLanguage()), "true", "false"},
        {"Features", "~Language.CPLZ", "true", ASK(IsCPLZEmulation()), "true", "false"},
        {"Features", "~Language.GZPL", "true", ASK(IsGZPLLanguage()), "true", "false"},
        {"Features", "~Language.KorrandZPL", "true", ASK(IsKorrandZPLLanguage()), "true", "false"},
        {"Features", "~Language.HPRTZPL", "true", ASK(IsHPRTZPLLanguage()), "true", "false"},
        {"Features", "~Language.GprinterZPL", "true", ASK(IsGprinterZPLLanguage()), "true", "false"},
        {"Features", "~Language.ESCLabel", "true", ASK(IsESCLabelLanguage()), "true", "false"},
        {"Features", "~Language.Initialize", "true", ASK(NeedsLanguageInitialize()), "true", "false"},
        {"Model", "~CWC4xxxModel", "true", ASK(IsCWC4xxxModel()), "true", "false"},
        {"Model", "~CWC6xxxModel", "true", ASK(IsCWC6xxxModel()), "true", "false"},
        {"Model", "~GraphicsOnly", "true", ASK(IsGraphicsOnly()), "true", "false"},
        {"Features", "~Mode.Kiosk", "true", ASK(IsKioskPrinter()), "true", "false"},
        // commands and capabilities
        {"Features", "~Command.JB", "true", ASK(SupportsJBCommand()), "true", "false"},
        {"Features", "~Command.HH", "true", ASK(SupportsHHCommand()), "true", "false"},
        {"Features", "~Command.HQ", "true", ASK(SupportsHQCommand()), "true", "false"},
        {"Features", "~Command.JS", "true", ASK(SupportsJSCommand()), "true", "false"},
        {"Features", "~Command.ML", "false", ASK(SupportsMLCommand()), "false", "true"},
        {"Features", "~Command.DoubleHeat", "true", ASK(SupportsDoubleHeat()), "true", "false"},
        {"Features", "~Command.CitizenResetToFactoryDefaults", "true", ASK(SupportsCitizenFactoryReset()), "true", "false"},
        {"Features", "~Command.Argox.MediaFeed", "true", ASK(SupportsArgoxMediaFeed()), "true", "false"},
        {"Features", "~Command.SGD.odometer.total_label_count", "true", ASK(SupportsOdometerQuery()), "true", "false"},
        {"Features", "~Command.JS.Options.SpecifiedPercentage", "true", ASK(SupportsBackfeedPercentage()), "true", "false"},
        {"Features", "~Command.JS.Options.NoBackfeed", "true", ASK(SupportsNoBackfeed()), "true", "false"},
        {"Features", "~HexDump", "false", ASK(SupportsHexDump()), "false", "true"},
        {"Features", "~Options.Power", "true", ASK(SupportsPowerOptions()), "true", "false"},
        {"Features", "~PossibleInstalledOptions.Fonts", "true", ASK(SupportsInstalledFontOptions()), "true", "false"},
        {"Features", "~LED.Notification", "true", ASK(SupportsLEDNotification()), "true", "false"},
        {"Features", "~RealTimeClock", "true", ASK(HasRealTimeClock()), "true", "false"},
        {"Features", "~RealTimeClock.UpdateInterval", "true", ASK(SupportsClockUpdateInterval()), "true", "false"},
        {"Features", "~Status.LabelWaiting", "\"CoverOpen\"", ASK(GetLabelWaitingStatus()), "CoverOpen", "LabelPresent"},
        {"Features", "~Status.LabelWaiting", "\"\"", ASK(GetLabelWaitingStatus()), "LabelPresent", "LabelPresent"},
        {"Features", "~Graphics.Encoding", "\"zb64\"", ASK(GetGraphicsEncodings()), "4", "1"},
        {"Model", "~PrintMode.HeatRateAdjustment", "true", ASK(SupportsHeatRateAdjustment()), "true", "false"},
        // media handling
        {"Model", "~Cutter", "true", ASK(HasCutter()), "true", "false"},
        {"Model", "~Cutter.Fabulous", "true", ASK(HasFabulousCutter()), "true", "false"},
        {"Features", "~Mode.Kiosk", "true", ASK(SupportsPartialCut()), "true", "false"},
        {"Model", "~TearOff", "true", ASK(SupportsTearOff()), "true", "false"},
        {"Model", "~TearOff.Max", "120", ASK(GetTearOffMax()), "120", "0"},
        {"Model", "~TearOff.Min", "-120", ASK(GetTearOffMin()), "-120", "0"},
        {"Model", "~CutPeel.Offset.Max", "\"42mm\"", ASK(GetCutPeelOffsetMax()), "42", "0"},
        {"Model", "~CutPeel.Offset.Min", "\"-7\"", ASK(GetCutPeelOffsetMin()), "-7", "0"},
        {"Model", "~CutPeel.Offset.Min", "\"x\"", ASK(GetCutPeelOffsetMin()), "0", "0"},
        {"Model", "~LabelTop.Max", "60", ASK(GetLabelTopMax()), "60", "0"},
        {"Model", "~LabelTop.Min", "-60", ASK(GetLabelTopMin()), "-60", "0"},
        {"Model", "~UsesPrintMethod", "false", ASK(UsesPrintMethod()), "false", "true"},
        {"Model", "~PrintMethod", "[\"TT\"]", ASK(SupportsThermalTransfer()), "true", "false"},
        {"Model", "~PrintMethod", "[\"DT\"]", ASK(SupportsThermalTransfer()), "false", "false"},
        {"Model", "~PrintMethod", "\"TT,DT\"", ASK(SupportsDirectThermal()), "true", "false"},
        {"Model", "~UsesPostPrintAction", "false", ASK(UsesPostPrintAction()), "false", "true"},
        {"Model", "~UsesPostPrintActionPause", "false", ASK(UsesPostPrintActionPause()), "false", "true"},
        {"Model", "~PostPrintAction.Default", "\"Cut\"", ASK(GetDefaultPostPrintAction()), "3", "-1"},
        {"Model", "~UsesMediaType", "false", ASK(UsesMediaType()), "false", "true"},
        {"Model", "~MediaType.Default", "[\"Mark\"]", ASK(GetDefaultMediaType()), "3", "-1"},
        {"Model", "~Media.Notch", "[\" edge \"]", ASK(HasEdgeNotch()), "true", "false"},
        {"Model", "~Media.Notch", "[\"Edge\"]", ASK(HasCenterNotch()), "false", "false"},
        {"Model", "~Media.Notch", "[\"Edge\", \"Center\"]", ASK(HasCenterNotch()), "true", "false"},
        {"Model", "~Media.Notch", "[\"Side\"]", ASK(GetMediaNotch(L"side")), "true", "false"},
        {"Model", "~Media.MultiColumn", "true", ASK(SupportsMultiColumnMedia()), "true", "false"},
        {"Model", "~Media.NonContinuousWeb", "false", ASK(SupportsNonContinuousWeb()), "false", "true"},
        {"Features", "~Sensor.Mark", "true", ASK(SupportsMarkSensor()), "true", "false"},
        {"Features", "~Mode.Applicator", "true", ASK(SupportsApplicatorMode()), "true", "false"},
        {"Features", "~Mode.Rewind", "true", ASK(SupportsRewindMode()), "true", "false"},
        {"Features", "~Mode.PeelOff", "false", ASK(SupportsPeelOffMode()), "false", "true"},
        {"Features", "~Mode.fullPeelOff", "true", ASK(SupportsFullPeelOffMode()), "true", "false"},
        {"Model", "~Mode.Backfeed.Speed", "true", ASK(SupportsBackfeedSpeed()), "true", "false"},
        {"Model", "~Mode.Slew.Speed", "true", ASK(SupportsSlewSpeed()), "true", "false"},
        {"Model", "~PrintSpeed.Multiple", "false", ASK(SupportsMultiplePrintSpeeds()), "false", "true"},
        {"Model", "~Speeds.Print.Default", "\"3 in/sec\"", ASK(GetDefaultPrintSpeed()), "76200", "0"},
        {"Model", "~Speeds.Print.Default", "\"50.8 mm/sec\"", ASK(GetDefaultPrintSpeed()), "50800", "0"},
        // darkness
        {"Features", "~Darkness.Absolute.Supported", "true", ASK(SupportsAbsoluteDarkness()), "true", "false"},
        {"Model", "~Darkness.Relative.Maximum", "15", ASK(GetRelativeDarknessMax()), "15", "30"},
        {"Model", "~Darkness.Relative.Minimum", "-15", ASK(GetRelativeDarknessMin()), "-15", "-30"},
        {"Model", "~Darkness.Relative.Default", "3", ASK(GetRelativeDarknessDefault()), "3", "0"},
        {"Model", "~Darkness.Absolute.Maximum", "40", ASK(GetAbsoluteDarknessMax()), "40", "30"},
        {"Model", "~Darkness.Absolute.Minimum", "2", ASK(GetAbsoluteDarknessMin()), "2", "0"},
        {"Model", "~Darkness.Absolute.Default", "20", ASK(GetAbsoluteDarknessDefault()), "20", "12"},
        // RFID
        {"RFID", "~EPC.HF", "true", ASK(SupportsEPCHF()), "true", "false"},
        {"RFID", "~Command.HF.Letter", "true", ASK(SupportsHFLetterCommand()), "true", "false"},
        {"RFID", "~Command.MonzaR6.PermaLock", "true", ASK(SupportsMonzaR6PermaLock()), "true", "false"},
        {"RFID", "~TransponderPosition", "true", ASK(SupportsTransponderPosition()), "true", "false"},
        {"RFID", "~ValidateBeforeWrite", "true", ASK(SupportsValidateBeforeWrite()), "true", "false"},
        {"RFID", "~VoidPrintLength", "true", ASK(SupportsVoidPrintLength()), "true", "false"},
        {"RFID", "~InvalidLabels", "true", ASK(SupportsInvalidLabels()), "true", "false"},
        {"RFID", "~FailureAction", "true", ASK(SupportsFailureAction()), "true", "false"},
        {"RFID", "~LabelRetries", "true", ASK(SupportsLabelRetries()), "true", "false"},
        {"RFID", "~LabelRetries.Default", "3", ASK(GetLabelRetriesDefault()), "3", "0"},
        {"RFID", "~LabelRetries.Maximum", "10", ASK(GetLabelRetriesMaximum()), "10", "0"},
        {"RFID", "~InvalidLabels.Default", "4", ASK(GetInvalidLabelsDefault()), "4", "0"},
        {"RFID", "~InvalidLabels.Maximum", "9", ASK(GetInvalidLabelsMaximum()), "9", "0"},
        {"RFID", "~SupportsQuickWrite", "true", ASK(SupportsQuickWrite()), "true", "false"},
        // memory, fonts, firmware
        {"Features", "~Memory.DefaultLocation", "\"E\"", ASK(GetDefaultMemoryLocation()), "E", "R"},
        {"Features", "~Memory.Options", "[\"E\", \"B\"]",
         [](const extmodel& m) { return List(&extmodel::GetMemoryOptions, m); }, "E,B,R", "R"},
        {"Features", "~Memory.DefaultLocation.OptionalFonts", "\"B\"", ASK(GetDefaultOptionalFontLocation()), "B", "R"},
        {"Features", "~Memory.Options.OptionalFonts.Add", "[\"A\"]",
         [](const extmodel& m) { return List(&extmodel::GetOptionalFontMemoryOptions, m); }, "A", ""},
        {"Model", "~DownloadFont.DOSFileName", "true", ASK(UsesDOSFontFileNames()), "true", "false"},
        {"Model", "~Font.Extension.FNT", "false", ASK(UsesFNTFontExtension()), "false", "true"},
        {"Model", "~Firmware.Version.Default", "7", ASK(GetDefaultFirmwareVersion()), "7", "10"},
        // ESC/Label and nozzles
        {"Features", "~Media.Settings.Coating", "[\"M1:Matte\"]",
         [](const extmodel& m) { OStringArray o; m.GetMediaSettingOptions(L"Coating", o); return Text(o); }, "M1:Matte", ""},
        {"Features", "~Media.Settings.CoatMatteInk", "[\"M2:Syn\"]",
         [](const extmodel& m) { OStringArray o; m.GetMediaSettingOptions(L"coatmatteink", o); return Text(o); }, "M2:Syn", ""},
        {"Features", "~Media.Settings.Form", "[\"R:Roll\", \"F:Fan\"]",
         [](const extmodel& m) { OStringArray o; m.GetMediaSettingOptions(L"FORM", o); return Text(o); }, "R:Roll,F:Fan", ""},
        {"Features", "~Media.Settings.Shape", "[\"D:Die\"]",
         [](const extmodel& m) { OStringArray o; m.GetMediaSettingOptions(L"Shape", o); return Text(o); }, "D:Die", ""},
        {"Features", "~Media.Settings.Source", "[\"I:In\"]",
         [](const extmodel& m) { OStringArray o; m.GetMediaSettingOptions(L"Source", o); return Text(o); }, "I:In", ""},
        {"Features", "~Media.Settings.Edge", "[\"N:Normal\"]",
         [](const extmodel& m) { OStringArray o; m.GetMediaSettingOptions(L"Edge", o); return Text(o); }, "N:Normal", ""},
        {"Features", "~Media.Settings.Coating.Default", "\"M4\"", ASK(GetDefaultCoating()), "M4", "M2"},
        {"Features", "~Media.Settings.LeftAdjust.Max", "40", ASK(GetLeftAdjustMax()), "40", "0"},
        {"Features", "~Media.Settings.LeftAdjust.Min", "-40", ASK(GetLeftAdjustMin()), "-40", "0"},
        {"Features", "~Media.Settings.MediaTipAdjust.Min", "-5", ASK(GetMediaTipAdjustMin()), "-5", "0"},
        {"Features", "~Media.Settings.MediaTipAdjust.Max", "5", ASK(GetMediaTipAdjustMax()), "5", "0"},
        {"Features", "~Media.Settings.CutPositionAdjust.Min", "-6", ASK(GetCutPositionAdjustMin()), "-6", "0"},
        {"Features", "~Media.Settings.CutPositionAdjust.Max", "6", ASK(GetCutPositionAdjustMax()), "6", "0"},
        {"Features", "~Color.BlackToCMY.Min", "1", ASK(GetBlackToCMYMin()), "1", "0"},
        {"Features", "~Color.BlackToCMY.Max", "99", ASK(GetBlackToCMYMax()), "99", "0"},
        {"Features", "~Color.Bar.Width.Min", "1", ASK(GetColorBarWidthMin()), "1", "0"},
        {"Features", "~Color.Bar.Width.Max", "8", ASK(GetColorBarWidthMax()), "8", "0"},
        {"Features", "~Color.Reduction.Min", "1", ASK(GetColorReductionMin()), "1", "0"},
        {"Features", "~Color.Reduction.Max", "3", ASK(GetColorReductionMax()), "3", "0"},
        {"Features", "~Nozzle.Mode.None", "true", ASK(HasNoNozzleMode()), "true", "false"},
        {"Features", "~Nozzle.FailureThreshold.Max", "8", ASK(GetNozzleFailureThresholdMax()), "8", "10"},
        {"Features", "~Nozzle.FailureThreshold.Default", "4", ASK(GetNozzleFailureThresholdDefault()), "4", "6"},
        {"Features", "~Nozzle.UpdateInterval.Min", "2", ASK(GetNozzleUpdateIntervalMin()), "2", "1"},
        {"Features", "~Nozzle.UpdateInterval.Max", "300", ASK(GetNozzleUpdateIntervalMax()), "300", "500"},
        {"Features", "~Nozzle.UpdateInterval.Default", "200", ASK(GetNozzleUpdateIntervalDefault()), "200", "500"},
        // Citizen media sensor
        {"Features", "~Sensor.CitizenAutoCalibrate", "true", ASK(SupportsCitizenAutoCalibrate()), "true", "false"},
        {"Features", "~Sensor.CitizenSeeThrough.Default", "\"2.0\"", ASK(GetCitizenSeeThroughDefault()), "2.0", "1.5"},
        {"Features", "~Sensor.CitizenReflect.Default", "\"0.8\"", ASK(GetCitizenReflectDefault()), "0.8", "1.5"},
        // questions of the printing code
        {"RFID", "~HexFormat", "true", ASK(SupportsHexFormat()), "true", "false"},
        {"RFID", "~Command.RF", "true", ASK(SupportsRFCommand()), "true", "false"},
        {"Features", "~Command.A@", "true", ASK(SupportsFontByNameCommand()), "true", "false"},
        {"Features", "~Command.UsePrintWidth", "true", ASK(UsesPrintWidthCommand()), "true", "false"},
        {"BarCode", "~QRCode.PositionOffset.Y", "4", ASK(GetQRCodePositionOffsetY()), "4", "10"},
        {"Features", "~Command.CI28", "true", ASK(SupportsCI28Command()), "true", "false"},
        {"BarCode", "~DataMatrix.AutoRowsColumns", "true", ASK(SupportsDataMatrixAutoRowsColumns()), "true", "false"},
        {"BarCode", "~Aztec.Magnification.Maximum", "8", ASK(GetAztecMagnificationMax()), "8", "0"},
        {"RFID", "~Command.RL", "true", ASK(SupportsRLCommand(0)), "true", "false"},
    };
    return rows;
}

// A key in the wrong section must not answer: every row's key is stored under another
// section too, to catch a question that reads the wrong one.
const char* OtherSection(const char* section) {
    return std::strcmp(section, "Features") == 0 ? "Model" : "Features";
}

}  // namespace

TEST(ModelQuestions, EachQuestionReadsItsKeyAndFallsBackToItsDefault) {
    for (const QuestionRow& row : Questions()) {
        SCOPED_TRACE(std::string(row.section) + " " + row.key + " = " + row.value);
        const std::string inSection =
            std::string("{\"") + row.section + "\": {\"" + row.key + "\": " + row.value + "}}";
        const std::string elsewhere = std::string("{\"") + OtherSection(row.section) + "\": {\"" +
                                      row.key + "\": " + row.value + "}}";
        EXPECT_EQ(row.answerWithKey, row.ask(*MakeModel(inSection)));
        EXPECT_EQ(row.answerWithoutKey, row.ask(*MakeModel("{}")));
        EXPECT_EQ(row.answerWithoutKey, row.ask(*MakeModel(elsewhere)));
    }
}

TEST(ModelQuestions, GraphicsEncodingBitsFollowTheNamedEncodings) {
    const struct {
        const char* value;
        uint32_t bits;
    } cases[] = {{"hexcomp", 2},    {"zb64,hexcomp", 6},  {"hex,png", 9}, {"", 1},
                 {"bitmap,raw", 1}, {"HexComp,HEX", 3},   {"none", 16},   {"hex", 1},
                 {"hexc", 1},       {"zb64 png none", 28}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto model =
            MakeModel(std::string("{\"Features\": {\"~Graphics.Encoding\": \"") + c.value + "\"}}");
        EXPECT_EQ(c.bits, model->GetGraphicsEncodings());
    }
}

TEST(ModelQuestions, GraphicsEncodingsAreComputedOnceAndKept) {
    auto model = MakeModel("{\"Features\": {\"~Graphics.Encoding\": \"hexcomp\"}}");
    EXPECT_EQ(2u, model->GetGraphicsEncodings());
    ASSERT_TRUE(modeltest::Rebind(*model, "{\"Features\": {\"~Graphics.Encoding\": \"png\"}}"));
    EXPECT_EQ(OString(L"png"),
              model->GetPropertyString(L"Features", L"~Graphics.Encoding", OString()));
    EXPECT_EQ(2u, model->GetGraphicsEncodings());

    // A fresh model reads the database afresh.
    auto fresh = MakeModel("{\"Features\": {\"~Graphics.Encoding\": \"png\"}}");
    EXPECT_EQ(8u, fresh->GetGraphicsEncodings());
}

TEST(ModelQuestions, NativeZplIsFalseForEveryOtherDialect) {
    EXPECT_TRUE(MakeModel("{}")->IsNativeZPL());
    EXPECT_FALSE(MakeModel("{\"Model\": {\"~ArgoxPPLZ\": true}}")->IsNativeZPL());
    for (const char* key : {"~Language.CPLZ", "~Language.GZPL", "~Language.KorrandZPL",
                            "~Language.ESCLabel", "~Language.HPRTZPL", "~Language.GprinterZPL"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(
            MakeModel(std::string("{\"Features\": {\"") + key + "\": true}}")->IsNativeZPL());
        EXPECT_TRUE(
            MakeModel(std::string("{\"Features\": {\"") + key + "\": false}}")->IsNativeZPL());
    }
    // A native model offsets QR codes by 10 dots, a dialect by none.
    EXPECT_EQ(10, MakeModel("{}")->GetQRCodePositionOffsetY());
    EXPECT_EQ(0,
              MakeModel("{\"Features\": {\"~Language.CPLZ\": true}}")->GetQRCodePositionOffsetY());
}

TEST(ModelQuestions, GodexIsTheManufacturerNameInAnyCase) {
    const struct {
        const char* maker;
        bool godex;
    } cases[] = {{"Godex", true},
                 {"GODEX", true},
                 {"barcode printer", true},
                 {"Godex Inc", false},
                 {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maker);
        EXPECT_EQ(c.godex,
                  MakeModel(std::string("{\"Model\": {\"Manufacturer\": \"") + c.maker + "\"}}")
                      ->IsGodexManufacturer());
    }
}

TEST(ModelQuestions, DefaultPostPrintActionIgnoresCase) {
    const struct {
        const char* text;
        int32_t code;
    } cases[] = {{"Tear", 0},       {"peel", 1},     {"REWIND", 2}, {"Cut", 3},  {"applicator", 4},
                 {"partialcut", 5}, {"Tearoff", -1}, {"", -1},      {" Cut", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.code, MakeModel(std::string("{\"Model\": {\"~PostPrintAction.Default\": \"") +
                                    c.text + "\"}}")
                              ->GetDefaultPostPrintAction());
    }
}

TEST(ModelQuestions, DefaultMediaTypeTestsTheFlagsInOrder) {
    const struct {
        const char* flags;
        int32_t code;
    } cases[] = {{"[\"Gap\", \"CURRENT_SETTING\"]", -1},
                 {"[\"Continuous\", \"Mark\"]", 3},
                 {"\"gap,mark\"", 2},
                 {"[\"Continuous\"]", 0},
                 {"[\"Other\"]", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(c.code,
                  MakeModel(std::string("{\"Model\": {\"~MediaType.Default\": ") + c.flags + "}}")
                      ->GetDefaultMediaType());
    }
}

TEST(ModelQuestions, PrintSpeedsAreAppendedAndBadEntriesSkipped) {
    auto model = MakeModel("{\"Model\": {\"~Speeds.Print\": [\"1:1 in/sec\", \"bad\", \"3:3:3 "
                           "in/sec\", \" 4 : 101.6 mm/sec\"]}}");
    std::vector<int32_t> speeds = {7};
    model->GetPrintSpeeds(speeds);
    EXPECT_EQ((std::vector<int32_t>{7, 25400, 101600}), speeds);

    std::vector<_PrintSpeedValuePair> pairs = {{9, 9}};
    model->GetPrintSpeedPairs(pairs);
    ASSERT_EQ(2u, pairs.size());
    EXPECT_EQ(1, pairs[0].Code);
    EXPECT_EQ(25400, pairs[0].Speed);
    EXPECT_EQ(4, pairs[1].Code);
    EXPECT_EQ(101600, pairs[1].Speed);

    std::vector<int32_t> none = {5};
    MakeModel("{}")->GetPrintSpeeds(none);
    EXPECT_EQ((std::vector<int32_t>{5}), none);
}

TEST(ModelQuestions, CutPeelOffsetsFallBackToTheTearOffRange) {
    auto model = MakeModel("{\"Model\": {\"~TearOff.Max\": 50, \"~TearOff.Min\": -50, "
                           "\"~CutPeel.Offset.Min\": \"-20\"}}");
    EXPECT_EQ(50, model->GetCutPeelOffsetMax());
    EXPECT_EQ(-20, model->GetCutPeelOffsetMin());
}

TEST(ModelQuestions, DefaultFirmwareVersionIsTenOnlyForNativeZpl) {
    EXPECT_EQ(10, MakeModel("{}")->GetDefaultFirmwareVersion());
    EXPECT_EQ(
        10,
        MakeModel("{\"Model\": {\"~Firmware.Version.Default\": -3}}")->GetDefaultFirmwareVersion());
    EXPECT_EQ(0,
              MakeModel("{\"Features\": {\"~Language.CPLZ\": true}}")->GetDefaultFirmwareVersion());
    EXPECT_EQ(7, MakeModel("{\"Model\": {\"~Firmware.Version.Default\": 7}, \"Features\": "
                           "{\"~Language.CPLZ\": true}}")
                     ->GetDefaultFirmwareVersion());
}

TEST(ModelQuestions, PartialCutOnAnArgoxGuillotineAsksTheCutterKey) {
    const std::string guillotine =
        "\"Argox.GuillotineCutter\": true, \"~Cutter.Guillotine.PartialCut\": true";
    EXPECT_TRUE(MakeModel("{\"Model\": {" + guillotine + ", \"Argox.CutterType.Default\": 1}}")
                    ->SupportsPartialCut());
    // Another cutter type selected: the kiosk key decides.
    EXPECT_FALSE(MakeModel("{\"Model\": {" + guillotine + ", \"Argox.CutterType.Default\": 0}}")
                     ->SupportsPartialCut());
    EXPECT_TRUE(
        MakeModel("{\"Model\": {" + guillotine + "}, \"Features\": {\"~Mode.Kiosk\": true}}")
            ->SupportsPartialCut());
    // Guillotine selected but without partial cut, on a kiosk: the cutter key decides.
    EXPECT_FALSE(
        MakeModel("{\"Model\": {\"Argox.GuillotineCutter\": true, \"Argox.CutterType.Default\": 1},"
                  " \"Features\": {\"~Mode.Kiosk\": true}}")
            ->SupportsPartialCut());
}

TEST(ModelQuestions, MediaSettingOptionsEmptyTheListForAnUnknownName) {
    auto model = MakeModel("{\"Features\": {\"~Media.Settings.Form\": [\"R:Roll\"]}}");
    OStringArray out;
    out.Add(L"stale");
    model->GetMediaSettingOptions(L"Paper", out);
    EXPECT_TRUE(out.IsEmpty());
    out.Add(L"stale");
    model->GetMediaSettingOptions(L"Form", out);
    EXPECT_EQ("R:Roll", Text(out));
}

TEST(ModelQuestions, DefaultCoatingDependsOnTheColorWorksFamily) {
    EXPECT_EQ("M1", Text(MakeModel("{\"Model\": {\"~CWC6xxxModel\": true}}")->GetDefaultCoating()));
    EXPECT_EQ("M1", Text(MakeModel("{\"Model\": {\"~CWC4xxxModel\": true}}")->GetDefaultCoating()));
    EXPECT_EQ("M2", Text(MakeModel("{}")->GetDefaultCoating()));
    EXPECT_EQ("M3", Text(MakeModel("{\"Model\": {\"~CWC4xxxModel\": true}, \"Features\": "
                                   "{\"~Media.Settings.Coating.Default\": \"M3\"}}")
                             ->GetDefaultCoating()));
}

TEST(ModelQuestions, RLCommandByFirmwareVersion) {
    auto model = MakeModel("{\"RFID\": {\"~Command.RL.FirmwareVersion\": 20}}");
    EXPECT_FALSE(model->SupportsRLCommand(19));
    EXPECT_TRUE(model->SupportsRLCommand(20));
    EXPECT_FALSE(MakeModel("{}")->SupportsRLCommand(1000));
}

TEST(ModelOperations, FontRestrictionsForOcrAFonts) {
    auto model = MakeModel("{}");
    const struct {
        const wchar_t* font;
        const wchar_t* restriction;
    } cases[] = {{L"OCR-A", L"NoLowercase"},
                 {L"Font OCR-A Bold", L"NoLowercase"},
                 {L"ocr-a", L""},
                 {L"OCR-B", L""}};
    for (const auto& c : cases) {
        OString result = L"old";
        model->GetFontRestrictions(result, c.font);
        EXPECT_EQ(OString(c.restriction), result) << Text(OString(c.font));
    }
}

TEST(ModelOperations, AcceptPortDeviceRefusesOnlyNamedCitizenDevicesOnCplz) {
    auto cplz = MakeModel("{\"Features\": {\"~Language.CPLZ\": true}}");
    auto plain = MakeModel("{}");
    const struct {
        const wchar_t* id;
        const wchar_t* name;
        bool accepted;
    } cases[] = {
        {L"USB\\VID_1d90&PID_0001", L"Citizen", true},
        {L"USB\\VID_2730&PID_0fff", L"citizen", true},
        {L"USB\\VID_08bd&PID_0002", L"CITIZEN", true},
        {L"USB\\VID_04b8&PID_0001", L"Citizen", false},
        {L"USB\\VID_04b8&PID_0001", L"CITIZEN", false},
        {L"USB\\VID_04b8&PID_0001", L"Citizen CL-S", true},
        {L"USB\\VID_04b8&PID_0001", L"Printer", true},
        {L"USB\\VID_1D90&PID_0001", L"Citizen", false},  // the search is case-sensitive
        {L"x1d90\\VID_1d90&PID_01", L"Citizen", false},  // only the first occurrence counts
        {L"USB\\1d90", L"Citizen", false},               // not at the vendor-id place
        {L"", L"Citizen", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(OString(c.id)) + " / " + Text(OString(c.name)));
        EXPECT_EQ(c.accepted, cplz->AcceptPortDevice(c.id, c.name));
        EXPECT_TRUE(plain->AcceptPortDevice(c.id, c.name));
    }
}

namespace {

template <class T>
T At(const ClockCapabilities& caps, size_t position) {
    T value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&caps) + position, sizeof value);
    return value;
}

ClockCapabilities Filled() {
    ClockCapabilities caps;
    std::memset(&caps, 0xAB, sizeof caps);
    return caps;
}

}  // namespace

TEST(ModelOperations, ClockCapabilitiesAreFilledForAClockModel) {
    auto model = MakeModel("{\"Features\": {\"~RealTimeClock\": true}}");
    ClockCapabilities caps = Filled();
    model->GetClockCapabilities(caps);
    EXPECT_EQ(0x0001010Fu, At<uint32_t>(caps, 4));
    EXPECT_EQ(0x002502EAu, At<uint32_t>(caps, 8));
    EXPECT_EQ(0x0001011Au, At<uint32_t>(caps, 12));
    EXPECT_EQ(119, At<uint16_t>(caps, 20));
    EXPECT_EQ(119u, At<uint32_t>(caps, 24));
    for (size_t minimum : {28, 36, 44, 60, 68, 76}) {
        EXPECT_EQ(-32000, At<int32_t>(caps, minimum)) << minimum;
        EXPECT_EQ(32000, At<int32_t>(caps, minimum + 4)) << minimum + 4;
    }
    EXPECT_EQ(64u, At<uint32_t>(caps, 84));
    EXPECT_EQ(2, At<uint16_t>(caps, 100));
    // Everything else keeps what it held.
    const ClockCapabilities before = Filled();
    for (size_t position : {0, 16, 22, 52, 56, 88, 92, 96, 102}) {
        const size_t width = position == 22 || position == 102 ? 2 : 4;
        EXPECT_EQ(0, std::memcmp(reinterpret_cast<const uint8_t*>(&caps) + position,
                                 reinterpret_cast<const uint8_t*>(&before) + position, width))
            << position;
    }
}

TEST(ModelOperations, ClockCapabilitiesAreLeftAloneWithoutAUsableClock) {
    for (const char* json :
         {"{}",
          "{\"Features\": {\"~RealTimeClock\": true}, \"Model\": {\"~GraphicsOnly\": true}}"}) {
        ClockCapabilities caps = Filled();
        MakeModel(json)->GetClockCapabilities(caps);
        const ClockCapabilities before = Filled();
        EXPECT_EQ(0, std::memcmp(&caps, &before, sizeof caps)) << json;
    }
}

TEST(ModelOperations, SetClockCommandForADate) {
    auto model = MakeModel("{\"Features\": {\"~RealTimeClock\": true}}");
    SYSTEMTIME time = {};
    time.wYear = 2024;
    time.wMonth = 3;
    time.wDay = 5;
    time.wHour = 7;
    time.wMinute = 8;
    time.wSecond = 9;
    OString command = L"old";
    model->GetSetClockCommand(command, &time);
    EXPECT_EQ("^XA\r\n^ST03,05,2024,07,08,09,M\r\n^XZ\r\n", Text(command));

    time = {};
    time.wYear = 987;
    time.wMonth = 12;
    time.wDay = 31;
    time.wHour = 23;
    time.wMinute = 59;
    time.wSecond = 0;
    model->GetSetClockCommand(command, &time);
    EXPECT_EQ("^XA\r\n^ST12,31,0987,23,59,00,M\r\n^XZ\r\n", Text(command));

    command = L"old";
    model->GetSetClockCommand(command, nullptr);
    EXPECT_TRUE(command.IsEmpty());
}

TEST(ModelOperations, SetClockCommandIsEmptyWithoutAUsableClock) {
    SYSTEMTIME time = {};
    time.wYear = 2024;
    time.wMonth = 1;
    time.wDay = 1;
    for (const char* json :
         {"{}",
          "{\"Features\": {\"~RealTimeClock\": true}, \"Model\": {\"~GraphicsOnly\": true}}"}) {
        OString command = L"old";
        MakeModel(json)->GetSetClockCommand(command, &time);
        EXPECT_TRUE(command.IsEmpty()) << json;
    }
}

TEST(ModelOperations, DitherCapabilitiesOfEscLabelModels) {
    DitherCapabilities base;
    std::memset(&base, 0xCD, sizeof base);
    PrinterModel plainFramework;
    plainFramework.GetDitherCapabilities(base);

    DitherCapabilities zpl;
    std::memset(&zpl, 0xCD, sizeof zpl);
    MakeModel("{}")->GetDitherCapabilities(zpl);
    EXPECT_EQ(0, std::memcmp(&base, &zpl, sizeof zpl));

    DitherCapabilities esc;
    std::memset(&esc, 0xCD, sizeof esc);
    MakeModel("{\"Features\": {\"~Language.ESCLabel\": true}}")->GetDitherCapabilities(esc);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&esc);
    EXPECT_EQ(1, bytes[0]);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(0, bytes[i]) << i;
    int32_t method;
    std::memcpy(&method, bytes + 8, sizeof method);
    EXPECT_EQ(5, method);
    // The rest is what the framework filled in.
    EXPECT_EQ(
        0, std::memcmp(bytes + 12, reinterpret_cast<const uint8_t*>(&base) + 12, sizeof esc - 12));
}

TEST(ModelOperations, CreateAndDeleteThis) {
    PrinterModel* model = static_cast<PrinterModel*>(extmodel::Create());
    ASSERT_NE(nullptr, model);
    EXPECT_FALSE(model->IsBound());
    model->DeleteThis();
}
