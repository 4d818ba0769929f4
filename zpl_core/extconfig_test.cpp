// The driver configuration record: defaults per dialect, validation onto the model's
// bounds, the five callbacks, and records that are damaged or of the wrong size.
#include "extconfig.h"

#include "ZplSettings.h"
#include "record_test_models.h"

#include "locked_key.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <cstring>
#include <cwchar>
#include <functional>

using recordtest::TestModel;

namespace {

// 203 dpi native ZPL with a cutter, mark default, two speeds (2 and 4 inches per second).
const char kNative[] =
    "\"Model\":{\"ResolutionY\":203,\"~PrintMethod\":[\"DT\",\"TT\"],\"~PrintMethod.Default\":"
    "\"DT\","
    "\"~PostPrintAction.Default\":\"Cut\",\"~MediaType.Default\":[\"Mark\"],"
    "\"~Speeds.Print\":[\"2:2 in/sec\",\"4:4 in/sec\"],\"~Speeds.Print.Default\":\"4 in/sec\","
    "\"~RestPositionAdjustment.Default\":12,\"~RestPositionAdjustment.Default.Enable\":true,"
    "\"~Darkness.Relative.Default\":3,\"~Darkness.Absolute.Default\":20,\"~Cutter\":true},"
    "\"Features\":{}";
// Gprinter ZPL emulation.
const char kGprinter[] =
    "\"Model\":{\"~PrintMethod.Default\":\"TT\",\"~PostPrintAction.Default\":\"peel\","
    "\"~MediaType.Default\":\"Gap\"},\"Features\":{\"~Language.GprinterZPL\":true}";
// ESC/Label CW-C6000 (inkjet) at 600 dpi.
const char kCWC6[] =
    "\"Model\":{\"ResolutionY\":600,\"Inkjet\":true,\"~CWC6xxxModel\":true,\"~Cutter\":true},"
    "\"Features\":{\"~Language.ESCLabel\":true,\"~Media.Settings.CoatMatteInk.Default\":\"MTI\","
    "\"~Media.Settings.Coating.Default\":\"GL\",\"~Sensor.Mark\":true,"
    "\"~Media.Settings.CoatMatteInk\":[\"MTI:Matte "
    "ink\"],\"~Media.Settings.Coating\":[\"GL:Glossy\"]}";
// ESC/Label CW-C4000.
const char kCWC4[] =
    "\"Model\":{\"ResolutionY\":1200,\"Inkjet\":true,\"~CWC4xxxModel\":true},"
    "\"Features\":{\"~Language.ESCLabel\":true,\"~Media.Settings.Coating.Default\":\"GL\","
    "\"~Media.Settings.Coating\":[\"GL:Glossy\",\"P1:Plain\"],\"~EpsonInkDryTime\":true}";
// ESC/Label colour printer outside the CW-C families.
const char kEscLabel[] =
    "\"Model\":{\"ResolutionY\":600,\"Inkjet\":true},"
    "\"Features\":{\"~Language.ESCLabel\":true,\"~Media.Settings.LeftAdjust.Min\":-2,"
    "\"~Media.Settings.LeftAdjust.Max\":3,\"~Media.Settings.Coating\":[\"M2:Matte\",\"bad\",\"X\"]"
    "}";

// The letter goes in the high byte and the digit in the low one, so kM1 is 0x4D31. Both constants
// stay positive in 16 bits, which lets the same value be compared with the unsigned CoatingCode
// and with the 32-bit MediaCoatingCode.
const int16_t kM1 = ('M' << 8) | '1';
const int16_t kM2 = ('M' << 8) | '2';

// The record starts zero-filled, because Reset does not write the whole of it: CW-C models keep
// the speeds they find. Without the braces, tests that compare whole records would see leftover
// stack bytes.
extconfig Defaults(PrinterModel& model) {
    extconfig record{};
    record.Reset(model);
    return record;
}

// wcsnlen stops at the field's end, so a text that lost its terminator comes back as the full
// field and is never read into the next one. Pass the field's length in characters, not in bytes.
std::wstring Text(const wchar_t* field, size_t units) {
    return std::wstring(field, wcsnlen(field, units));
}

TEST(ExtConfigLayout, SizesAgreeWithTheCallbacks) {
    DriverConfigFunctions table{};
    GetDriverConfigDependencies(&table);
    // The null call comes after the real one, so the checks below also show that it left the
    // filled table alone.
    GetDriverConfigDependencies(nullptr);
    ASSERT_TRUE(table.Create && table.Free && table.Reset && table.Validate && table.GetSize);
    // The two sizes differ on purpose by eight bytes: the callback reports the allocation, sizeof
    // gives the record. Both figures are written out here rather than taken from the constants, so
    // changing a constant makes the test fail.
    EXPECT_EQ(table.GetSize(), 1868u);
    EXPECT_EQ(sizeof(extconfig), 1860u);
}

// Each default is pinned to a literal, so a change in Reset shows up under the name of its field.
// Speeds are converted to microns per second: 4 inches times 25400 gives 101600. The rest
// position, in contrast, is expected exactly as the model states it, 12.
TEST(ExtConfigReset, NativeZplDefaultsFieldByField) {
    TestModel<> model(kNative);
    ASSERT_TRUE(model.Bound());
    extconfig r = Defaults(*model);
    EXPECT_EQ(r.Framework.DriverWord, 0x04040744u);
    EXPECT_EQ(r.Framework.DitherMethod, 0);
    EXPECT_EQ(r.PrintMethod, 0);  // DT
    EXPECT_EQ(r.MediaType, 3);    // Mark
    EXPECT_EQ(r.FeedMode, 3);     // Cut
    EXPECT_EQ(r.BackFeed, 0);
    EXPECT_EQ(r.BackfeedPercentage, 0);
    EXPECT_EQ(r.SpeedPrint, 101600);  // 4 in/sec
    EXPECT_EQ(r.SpeedSlew, 101600);
    EXPECT_EQ(r.SpeedBackfeed, 101600);
    EXPECT_EQ(r.TopAdjustmentValue, 0);
    EXPECT_EQ(r.RestPositionAdjustmentValue, 12);
    EXPECT_EQ(r.DarknessLevelRelative, 3);
    EXPECT_EQ(r.DarknessLevelAbsolute, 20);
    EXPECT_EQ(r.GraphicsEncoding, 0);
    EXPECT_EQ(r.CutPause, 1);
    EXPECT_EQ(r.NonCutPause, 0);
    EXPECT_EQ(r.Interval, 0);
    // 0xA104 is made of kFlagAutoSuction (0x8000), kFlagBidirectional (0x2000), kFlagEscLabel
    // (0x0100) and kFlagSetRestPosition (0x0004). The first three are set on a plain ZPL model
    // too; the last follows the model's Enable entry, which is why the Gprinter model below ends
    // at 0xA100.
    EXPECT_EQ(r.Flags, 0xA104);  // rest position enabled, ESC/Label reset bits
    EXPECT_EQ(r.EpsonFlags, 0);
    EXPECT_EQ(r.CurrentPage, 0);
    EXPECT_EQ(r.NewPage, 0);
    EXPECT_EQ(r.CutMargin, 9);
    EXPECT_EQ(r.UncutAmount, 10);
    EXPECT_EQ(r.RetractTimeout, 0);
    EXPECT_EQ(r.LoopLength, 400);
    EXPECT_EQ(r.WallCompensation, 0);
    EXPECT_EQ(r.PresentLength, 0);
    EXPECT_EQ(r.CoatingCode, kM2);
    // The two-character codes have no terminator, so the length must be given; a string built from
    // the pointer alone would run on into the following fields.
    EXPECT_EQ(std::string(r.MediaFormCode, 2), "PR");
    EXPECT_EQ(std::string(r.MediaSourceCode, 2), "RI");
    EXPECT_EQ(r.ColorCorrection, 1);
    EXPECT_EQ(r.BlackToCMYRatio, 0);
    EXPECT_EQ(r.MaintenanceMode, 2);
    EXPECT_EQ(r.LeftAdjust, 0);
    for (int32_t margin : r.BorderMargins)
        EXPECT_EQ(margin, 0);
    EXPECT_EQ(r.PaperFeedAdjustment, 0);
    EXPECT_EQ(r.BarWidth, 0);
    EXPECT_EQ(r.GapHeight, 3045);
    EXPECT_EQ(r.MediaCoatingCode, kM1);
    EXPECT_EQ(r.PrintQuality, 0);
    EXPECT_EQ(r.InkDryingTime, 0);
    EXPECT_EQ(r.SuctionStrength, 10);
    EXPECT_EQ(r.ColorCorrectionMode, 0);
    // An OR of the seven values is zero only when each of them is zero, so one check covers them,
    // at the price of not naming the field that failed.
    EXPECT_EQ(r.Brightness | r.Contrast | r.Saturation | r.Cyan | r.Magenta | r.Yellow | r.Intent,
              0);
    EXPECT_EQ(Text(r.InputProfile, 128), L"sRGB Color Space Profile.icm");
    EXPECT_EQ(Text(r.PrinterProfile, 128), L"Automatic Selection");
    EXPECT_EQ(Text(r.SpotColorTable, 64), L"");
}

// The Gprinter model names neither speed nor darkness: the speed stays 0, while absolute darkness
// still gets 12. The second model has no defaults for feed mode or media, so both fall to -1, the
// printer's own setting, and being inkjet decides the print method.
TEST(ExtConfigReset, EmulationAndInkjetDefaults) {
    TestModel<> gprinter(kGprinter);
    extconfig g = Defaults(*gprinter);
    EXPECT_EQ(g.PrintMethod, 2);  // TT
    EXPECT_EQ(g.FeedMode, 1);     // peel, case ignored
    EXPECT_EQ(g.MediaType, 1);    // Gap without a mark sensor: non-continuous
    EXPECT_EQ(g.GraphicsEncoding, 5);
    EXPECT_EQ(g.SpeedPrint, 0);  // no default speed named
    EXPECT_EQ(g.DarknessLevelRelative, 0);
    EXPECT_EQ(g.DarknessLevelAbsolute, 12);
    EXPECT_EQ(g.Flags, 0xA100);
    EXPECT_EQ(g.RestPositionAdjustmentValue, 0);

    TestModel<> plain("\"Model\":{\"Inkjet\":true},\"Features\":{}");
    extconfig p = Defaults(*plain);
    EXPECT_EQ(p.PrintMethod, 3);
    EXPECT_EQ(p.FeedMode, -1);
    EXPECT_EQ(p.MediaType, -1);
}

TEST(ExtConfigReset, EscLabelDefaults) {
    TestModel<> cwc6(kCWC6, true);
    // The ink model is read from the printer's registry settings, so it must be written before
    // Reset. With 1 the default comes from "CoatMatteInk", here the three-character MTI; the
    // model's plain "Coating" default, GL, would otherwise be the one to expect.
    ASSERT_TRUE(cwc6.Registry().SetByte(ZplSettings::kInkModel, 1));
    extconfig r{};
    r.SpeedPrint = 777;  // CW-C models keep their speeds through a reset
    r.Reset(*cwc6);
    EXPECT_EQ(r.Framework.DitherMethod, 5);
    EXPECT_EQ(r.Framework.DriverWord, 0x04040744u);
    EXPECT_EQ(r.PrintMethod, 3);
    EXPECT_EQ(r.SpeedPrint, 777);
    EXPECT_EQ(r.CoatingCode, kM2);
    EXPECT_EQ(r.MediaCoatingCode,
              ('M' << 16) | ('T' << 8) | 'I');  // ink model 1: matte-ink default
    EXPECT_EQ(r.GapHeight, 3002);
    EXPECT_EQ(r.Flags, 0xA100);

    TestModel<> cwc4(kCWC4);
    extconfig c = Defaults(*cwc4);
    // Two characters fill only the low two bytes, giving 0x474C, while a three-character code such
    // as MTI reaches into the third. CoatingCode is a separate field and stays at M2 although this
    // model names GL.
    EXPECT_EQ(c.MediaCoatingCode, ('G' << 8) | 'L');  // the model's coating default
    EXPECT_EQ(c.CoatingCode, kM2);
    EXPECT_EQ(c.GapHeight, 3002);

    TestModel<> other(kEscLabel);
    extconfig o = Defaults(*other);
    EXPECT_EQ(o.Framework.DitherMethod, 5);
    EXPECT_EQ(o.GapHeight, 3045);
    EXPECT_EQ(o.CoatingCode, kM2);  // "M2" by default outside the CW-C families
    EXPECT_EQ(o.MediaCoatingCode, kM1);

    // CoatingCode has room for exactly two characters. A default of four is not shortened to its
    // first two but replaced as a whole by M2.
    TestModel<> odd("\"Model\":{},\"Features\":{\"~Language.ESCLabel\":true,"
                    "\"~Media.Settings.Coating.Default\":\"ABCD\"}");
    EXPECT_EQ(Defaults(*odd).CoatingCode, kM2);  // not two characters
}

// A record may be reset while it holds old or damaged values, so a reset over 0x5A bytes must
// equal a reset over zeros. The comparison takes in the unused characters behind each text's
// terminator as well. CW-C models cannot join the list, since their speeds survive a reset and
// would differ.
TEST(ExtConfigReset, DoesNotDependOnWhatTheRecordHeld) {
    for (const char* sections : {kNative, kGprinter, kEscLabel}) {
        TestModel<> model(sections);
        extconfig clean{}, dirty;
        std::memset(&dirty, 0x5A, sizeof(dirty));
        clean.Reset(*model);
        dirty.Reset(*model);
        // The comparison starts behind the framework's part, because a reset does not rewrite that
        // part completely. The driver word, which each reset does write, is checked on its own
        // below.
        EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&clean) + prtconfig::kSize,
                              reinterpret_cast<const char*>(&dirty) + prtconfig::kSize,
                              sizeof(extconfig) - prtconfig::kSize),
                  0)
            << sections;
        EXPECT_EQ(dirty.Framework.DriverWord, clean.Framework.DriverWord);
    }
}

// Callers may hand in a plain framework model, so Reset has to reach the ZPL settings without
// relying on the object being an extmodel. Both records start from zeros, which makes the full
// byte comparison valid, framework part included.
TEST(ExtConfigReset, AnyFrameworkModelWorksLikeAnExtModel) {
    TestModel<PrinterModel> plain(kNative);
    TestModel<> ext(kNative);
    extconfig a = Defaults(*plain), b = Defaults(*ext);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);
}

// --- validation ------------------------------------------------------------------------

struct ValidationCase {
    // One row of the validation tables. The record is first reset for the model described by
    // sections, set then spoils some fields, and check looks at the validated result, so fields
    // that set leaves alone hold the model's defaults.
    const char* name;
    std::string sections;
    std::function<void(extconfig&)> set;
    std::function<void(const extconfig&)> check;
};

// Speeds given in um/sec are already in the record's unit, so the expected results can be read
// straight off the list: 100 and 200, with 100 as the default.
const std::string kSpeeds100_200 = "\"~Speeds.Print\":[\"1:100 um/sec\",\"2:200 "
                                   "um/sec\"],\"~Speeds.Print.Default\":\"100 um/sec\"";
// Puts both sections in place even when they are empty, so a case names only the settings it
// depends on and takes the built-in defaults for the others.
std::string Model(const std::string& model, const std::string& features = "") {
    return "\"Model\":{" + model + "},\"Features\":{" + features + "}";
}

// Every case gets its own model, so settings cannot leak from one to the next. A model that does
// not bind ends the whole run, because ASSERT returns from this function; failed checks inside a
// case do not stop the later ones.
void RunCases(const std::vector<ValidationCase>& cases) {
    for (const ValidationCase& c : cases) {
        TestModel<> model(c.sections, true);
        ASSERT_TRUE(model.Bound()) << c.name;
        extconfig r = Defaults(*model);
        c.set(r);
        r.Validate(*model);
        SCOPED_TRACE(c.name);
        c.check(r);
    }
}

// The order of steps matters here: a speed is first clamped to the range of the list, a resulting
// 0 is replaced by the default, and only then is the nearest entry chosen. So -70 becomes 0 and
// then 100, 500 becomes 200, and 180 goes to 200, being 20 away from it and 80 from 100.
TEST(ExtConfigValidate, SpeedsMoveOntoTheModelList) {
    RunCases({
        {"zero speed gets the default", Model(kSpeeds100_200),
         [](extconfig& r) { r.SpeedPrint = 0; },
         [](const extconfig& r) { EXPECT_EQ(r.SpeedPrint, 100); }},
        {"nearest entry", Model(kSpeeds100_200), [](extconfig& r) { r.SpeedPrint = 180; },
         [](const extconfig& r) { EXPECT_EQ(r.SpeedPrint, 200); }},
        {"tie goes to the earlier entry", Model(kSpeeds100_200),
         [](extconfig& r) { r.SpeedPrint = 150; },
         [](const extconfig& r) { EXPECT_EQ(r.SpeedPrint, 100); }},
        {"above the list is clamped first", Model(kSpeeds100_200),
         [](extconfig& r) { r.SpeedPrint = 500; },
         [](const extconfig& r) { EXPECT_EQ(r.SpeedPrint, 200); }},
        {"negative is clamped to 0, then the default", Model(kSpeeds100_200),
         [](extconfig& r) { r.SpeedPrint = -70; },
         [](const extconfig& r) { EXPECT_EQ(r.SpeedPrint, 100); }},
        {"slew kept without a slew-speed model", Model(kSpeeds100_200),
         [](extconfig& r) {
             // Neither value is in the list. They survive because the model has no key for
             // separate slew and backfeed speeds, and validation then leaves these two fields as
             // they are.
             r.SpeedSlew = 150;
             r.SpeedBackfeed = 170;
         },
         [](const extconfig& r) {
             EXPECT_EQ(r.SpeedSlew, 150);
             EXPECT_EQ(r.SpeedBackfeed, 170);
         }},
        {"slew and backfeed settle with their keys",
         Model(kSpeeds100_200 + ",\"~Mode.Slew.Speed\":true,\"~Mode.Backfeed.Speed\":true"),
         [](extconfig& r) {
             // The same two values with the keys present: 150 lies 50 from both entries and takes
             // the earlier, 100, while 170 is 30 from 200 and 70 from 100 and takes 200.
             r.SpeedSlew = 150;
             r.SpeedBackfeed = 170;
         },
         [](const extconfig& r) {
             EXPECT_EQ(r.SpeedSlew, 100);
             EXPECT_EQ(r.SpeedBackfeed, 200);
         }},
        {"empty list: all three to 0, then the default",
         Model("\"~Speeds.Print.Default\":\"2 in/sec\""),
         [](extconfig& r) { r.SpeedPrint = r.SpeedSlew = r.SpeedBackfeed = 5000; },
         [](const extconfig& r) {
             // Without a speed list the 5000 cannot be matched to anything, so it is dropped for
             // the default: 2 times 25400 is 50800. Slew and backfeed follow here even though
             // their keys are absent, unlike in the case above with a list.
             EXPECT_EQ(r.SpeedPrint, 50800);
             EXPECT_EQ(r.SpeedSlew, 50800);
             EXPECT_EQ(r.SpeedBackfeed, 50800);
         }},
    });
}

// The result depends on several model settings at once, so each case changes one of them. Media
// types pass different filters with and without a mark sensor: 1 is kept without one, while gap
// (2) is not.
TEST(ExtConfigValidate, FeedModeAndMediaTypeFollowTheModel) {
    RunCases({
        {"no cutter: cut becomes tear", Model(""),
         [](extconfig& r) {
             r.FeedMode = 3;
             r.Flags |= 1;
             r.CutPause = 4;
         },
         [](const extconfig& r) {
             // Losing the cutter has side effects beyond the feed mode: the pause-after-cut bit
             // goes and CutPause returns to its default of 1. A leftover 4 would otherwise come
             // back to life if a cutting mode were chosen later.
             EXPECT_EQ(r.FeedMode, 0);
             EXPECT_EQ(r.Flags & 1, 0);
             EXPECT_EQ(r.CutPause, 1);
         }},
        {"no cutter on CW-C: cut and tear become the printer's", Model("\"~CWC6xxxModel\":true"),
         [](extconfig& r) { r.FeedMode = 5; },
         [](const extconfig& r) { EXPECT_EQ(r.FeedMode, -1); }},
        {"cutter without partial cut", Model("\"~Cutter\":true"),
         [](extconfig& r) {
             r.FeedMode = 5;
             r.CutPause = 0;
         },
         [](const extconfig& r) {
             // Partial cut steps down to a full cut instead of being dropped, since the model does
             // have a cutter. A CutPause of 0 is not kept either and becomes 1, pause after each
             // label.
             EXPECT_EQ(r.FeedMode, 3);
             EXPECT_EQ(r.CutPause, 1);
         }},
        {"kiosk cutter keeps partial cut", Model("\"~Cutter\":true", "\"~Mode.Kiosk\":true"),
         [](extconfig& r) { r.FeedMode = 5; },
         [](const extconfig& r) { EXPECT_EQ(r.FeedMode, 5); }},
        {"no rewind", Model(""), [](extconfig& r) { r.FeedMode = 2; },
         [](const extconfig& r) { EXPECT_EQ(r.FeedMode, -1); }},
        {"mark sensor: 12 is unknown", Model("", "\"~Sensor.Mark\":true"),
         [](extconfig& r) { r.MediaType = 12; },
         [](const extconfig& r) { EXPECT_EQ(r.MediaType, -1); }},
        {"mark sensor: edge notch needs the notch", Model("", "\"~Sensor.Mark\":true"),
         [](extconfig& r) { r.MediaType = 4; },
         [](const extconfig& r) { EXPECT_EQ(r.MediaType, -1); }},
        {"mark sensor: edge notch kept",
         Model("\"~Media.Notch\":[\" edge \"]", "\"~Sensor.Mark\":true"),
         [](extconfig& r) { r.MediaType = 4; },
         [](const extconfig& r) { EXPECT_EQ(r.MediaType, 4); }},
        {"mark sensor: 8 on ESC/Label becomes mark",
         Model("", "\"~Sensor.Mark\":true,\"~Language.ESCLabel\":true"),
         [](extconfig& r) { r.MediaType = 8; },
         [](const extconfig& r) { EXPECT_EQ(r.MediaType, 3); }},
        {"no mark sensor keeps 1", Model(""), [](extconfig& r) { r.MediaType = 1; },
         [](const extconfig& r) { EXPECT_EQ(r.MediaType, 1); }},
        {"no mark sensor drops gap", Model(""), [](extconfig& r) { r.MediaType = 2; },
         [](const extconfig& r) { EXPECT_EQ(r.MediaType, -1); }},
    });
}

// The model states lengths in dots and the record holds microns, so the bounds are converted
// before clamping: dots times 25400 divided by the resolution. Gap height uses fixed limits
// instead, and 300 dpi is the first resolution under the second pair: 100 rises to 2002 at 203
// dpi, and 100000 falls to 20320 at 300 dpi.
TEST(ExtConfigValidate, LengthsAndLevelsMoveOntoTheModelBounds) {
    // 203 dpi: 120 dots = 15015 microns, -60 dots = -7507 microns (rounded to nearest).
    const std::string limits =
        "\"ResolutionY\":203,\"~TearOff\":true,\"~TearOff.Min\":-60,\"~TearOff.Max\":120,"
        "\"~LabelTop.Min\":-60,\"~LabelTop.Max\":120";
    RunCases({
        {"rest position above", Model(limits),
         [](extconfig& r) { r.RestPositionAdjustmentValue = 999999; },
         [](const extconfig& r) { EXPECT_EQ(r.RestPositionAdjustmentValue, 15015); }},
        {"rest position below", Model(limits),
         [](extconfig& r) { r.RestPositionAdjustmentValue = -999999; },
         [](const extconfig& r) { EXPECT_EQ(r.RestPositionAdjustmentValue, -7507); }},
        {"rest position untouched without tear-off or cutter", Model("\"~TearOff.Max\":1"),
         [](extconfig& r) { r.RestPositionAdjustmentValue = 999999; },
         [](const extconfig& r) { EXPECT_EQ(r.RestPositionAdjustmentValue, 999999); }},
        {"Argox peel uses the cut/peel offsets",
         Model("\"~ArgoxPPLZ\":true,\"~TearOff.Max\":120,\"~CutPeel.Offset.Min\":\"-10\",\"~"
               "CutPeel.Offset.Max\":\"20\""),
         [](extconfig& r) {
             // In peel mode the upper bound comes from the cut/peel offset of 20 dots, not from
             // the tear-off limit of 120. At 203 dpi, which applies although the case names no
             // resolution, 20 dots are 2502 microns; the tear-off limit would have given 15015.
             r.FeedMode = 1;
             r.RestPositionAdjustmentValue = 999999;
         },
         [](const extconfig& r) { EXPECT_EQ(r.RestPositionAdjustmentValue, 2502); }},
        {"Argox rewind drops the rest-position flag",
         Model("\"~ArgoxPPLZ\":true", "\"~Mode.Rewind\":true"),
         [](extconfig& r) {
             // The model needs the rewind setting for this case: without it the feed mode would
             // already have been changed to -1, and the rule that ties the flag to rewinding would
             // not be reached.
             r.FeedMode = 2;
             r.Flags |= extconfig::kFlagSetRestPosition;
         },
         [](const extconfig& r) { EXPECT_EQ(r.Flags & extconfig::kFlagSetRestPosition, 0); }},
        {"label top", Model(limits), [](extconfig& r) { r.TopAdjustmentValue = 1000000; },
         [](const extconfig& r) { EXPECT_EQ(r.TopAdjustmentValue, 15015); }},
        {"interval", Model(""), [](extconfig& r) { r.Interval = 10000; },
         [](const extconfig& r) { EXPECT_EQ(r.Interval, 9999); }},
        {"darkness with the database defaults", Model(""),
         [](extconfig& r) {
             // One step beyond each default bound of 30 and -30. The 32 is kFlagDarknessAbsolute,
             // which survives only on models that declare absolute darkness as supported, as the
             // next case does.
             r.DarknessLevelAbsolute = 31;
             r.DarknessLevelRelative = -40;
             r.Flags |= 32;
         },
         [](const extconfig& r) {
             EXPECT_EQ(r.DarknessLevelAbsolute, 30);
             EXPECT_EQ(r.DarknessLevelRelative, -30);
             EXPECT_EQ(r.Flags & 32, 0);  // absolute darkness not offered
         }},
        {"darkness with model bounds",
         Model("\"~Darkness.Absolute.Minimum\":5,\"~Darkness.Relative.Maximum\":10",
               "\"~Darkness.Absolute.Supported\":true"),
         [](extconfig& r) {
             // Each value breaks the one bound its model overrides, so 1 rises to 5 and 11 falls
             // to 10. This shows that the model's numbers win over the general 0 to 30 and -30 to
             // 30.
             r.DarknessLevelAbsolute = 1;
             r.DarknessLevelRelative = 11;
             r.Flags |= 32;
         },
         [](const extconfig& r) {
             EXPECT_EQ(r.DarknessLevelAbsolute, 5);
             EXPECT_EQ(r.DarknessLevelRelative, 10);
             EXPECT_EQ(r.Flags & 32, 32);
         }},
        {"backfeed without percentage", Model(""),
         [](extconfig& r) {
             // Without the percentage option in the model both fields fall to 0, although 50 would
             // be a valid percentage in itself.
             r.BackFeed = 7;
             r.BackfeedPercentage = 50;
         },
         [](const extconfig& r) {
             EXPECT_EQ(r.BackFeed, 0);
             EXPECT_EQ(r.BackfeedPercentage, 0);
         }},
        {"backfeed percentage", Model("", "\"~Command.JS.Options.SpecifiedPercentage\":true"),
         [](extconfig& r) {
             r.BackFeed = 7;
             r.BackfeedPercentage = 150;
         },
         [](const extconfig& r) {
             EXPECT_EQ(r.BackFeed, 7);
             EXPECT_EQ(r.BackfeedPercentage, 100);
         }},
        {"gap height below 300 dpi", Model("\"ResolutionY\":203"),
         [](extconfig& r) { r.GapHeight = 100; },
         [](const extconfig& r) { EXPECT_EQ(r.GapHeight, 2002); }},
        {"gap height from 300 dpi", Model("\"ResolutionY\":300"),
         [](extconfig& r) { r.GapHeight = 100000; },
         [](const extconfig& r) { EXPECT_EQ(r.GapHeight, 20320); }},
    });
}

// A model that offers a single print method forces it on the record, whether the setting is a
// plain text or a list with one entry. Encodings 3 and 4 are kept only if the model's encoding
// list mentions zb64; otherwise, like a value out of range, they return to 0, the choice by model.
TEST(ExtConfigValidate, MethodAndEncodingFollowTheModel) {
    RunCases({
        {"thermal transfer only", Model("\"~PrintMethod\":\"TT\""),
         [](extconfig& r) { r.PrintMethod = 0; },
         [](const extconfig& r) { EXPECT_EQ(r.PrintMethod, 2); }},
        {"direct thermal only", Model("\"~PrintMethod\":[\"DT\"]"),
         [](extconfig& r) { r.PrintMethod = 2; },
         [](const extconfig& r) { EXPECT_EQ(r.PrintMethod, 0); }},
        {"inkjet", Model("\"Inkjet\":true"), [](extconfig& r) { r.PrintMethod = 0; },
         [](const extconfig& r) { EXPECT_EQ(r.PrintMethod, 3); }},
        {"encoding out of range", Model(""), [](extconfig& r) { r.GraphicsEncoding = 7; },
         [](const extconfig& r) { EXPECT_EQ(r.GraphicsEncoding, 0); }},
        {"zb64 encoding without zb64", Model("", "\"~Graphics.Encoding\":\"hex\""),
         [](extconfig& r) { r.GraphicsEncoding = 3; },
         [](const extconfig& r) { EXPECT_EQ(r.GraphicsEncoding, 0); }},
        {"zb64 encoding with zb64", Model("", "\"~Graphics.Encoding\":\"hex,zb64\""),
         [](extconfig& r) { r.GraphicsEncoding = 4; },
         [](const extconfig& r) { EXPECT_EQ(r.GraphicsEncoding, 4); }},
    });
}

// Left adjust is the one scaled value here: the model's maximum of 3 becomes 3000 in the record,
// so 5000 is cut to that. Names, codes and modes that do not fit are replaced by a default and not
// by a neighbouring value.
TEST(ExtConfigValidate, EscLabelSettings) {
    RunCases({
        {"left adjust in thousandths", kEscLabel, [](extconfig& r) { r.LeftAdjust = 5000; },
         [](const extconfig& r) { EXPECT_EQ(r.LeftAdjust, 3000); }},
        {"media limits", kEscLabel,
         [](extconfig& r) {
             // The gap limit shows which rule applies: an ESC/Label model stops at 6000 microns,
             // whereas the limits by resolution would let 9000 pass on this 600 dpi model.
             r.PaperFeedAdjustment = -150;
             r.MaintenanceMode = 7;
             r.GapHeight = 9000;
         },
         [](const extconfig& r) {
             EXPECT_EQ(r.PaperFeedAdjustment, -99);
             EXPECT_EQ(r.MaintenanceMode, 2);
             EXPECT_EQ(r.GapHeight, 6000);
         }},
        {"media source and form", kEscLabel,
         [](extconfig& r) {
             // The source has to be settled before the form, because the form depends on it. The
             // unknown XX becomes RI, and with RI the form PF is not allowed and becomes PR; with
             // RE in the next case the same PF stays.
             std::memcpy(r.MediaSourceCode, "XX", 2);
             std::memcpy(r.MediaFormCode, "PF", 2);
         },
         [](const extconfig& r) {
             EXPECT_EQ(std::string(r.MediaSourceCode, 2), "RI");
             EXPECT_EQ(std::string(r.MediaFormCode, 2), "PR");
         }},
        {"form PF kept with source RE", kEscLabel,
         [](extconfig& r) {
             std::memcpy(r.MediaSourceCode, "RE", 2);
             std::memcpy(r.MediaFormCode, "PF", 2);
         },
         [](const extconfig& r) { EXPECT_EQ(std::string(r.MediaFormCode, 2), "PF"); }},
        {"coating M2 limits relative darkness", kEscLabel,
         [](extconfig& r) { r.DarknessLevelRelative = 9; },
         [](const extconfig& r) { EXPECT_EQ(r.DarknessLevelRelative, 0); }},
        {"unknown coating resets to the default", kEscLabel,
         [](extconfig& r) { r.CoatingCode = ('Z' << 8) | 'Z'; },
         [](const extconfig& r) { EXPECT_EQ(r.CoatingCode, kM2); }},
        {"all four margins become 35 dots", kEscLabel,
         [](extconfig& r) {
             // At 600 dpi, 35 dots are 35 times 25400 / 600, or 1481.67 microns, rounded to 1482.
             // A margin is not a free value, then: 5000 on the edges only means "not borderless"
             // and is replaced by this width.
             for (int32_t& m : r.BorderMargins)
                 m = 5000;
         },
         [](const extconfig& r) {
             for (int32_t m : r.BorderMargins)
                 EXPECT_EQ(m, 1482);
         }},
        {"feather edges means borderless", kEscLabel,
         [](extconfig& r) {
             // The flag takes precedence over the margins stored in the record. The same 5000 that
             // gives 1482 in the case above ends as 0 on each edge, which is how the record
             // expresses borderless printing.
             r.Flags |= extconfig::kFlagFeatherEdges;
             for (int32_t& m : r.BorderMargins)
                 m = 5000;
         },
         [](const extconfig& r) {
             for (int32_t m : r.BorderMargins)
                 EXPECT_EQ(m, 0);
         }},
        {"colour correction above 3", kEscLabel, [](extconfig& r) { r.ColorCorrectionMode = 9; },
         [](const extconfig& r) { EXPECT_EQ(r.ColorCorrectionMode, 2); }},
        {"colour correction 3 outside CW-C4000", kEscLabel,
         [](extconfig& r) { r.ColorCorrectionMode = 3; },
         [](const extconfig& r) { EXPECT_EQ(r.ColorCorrectionMode, 2); }},
        {"colour correction 3 on CW-C4000 with a matching code", kCWC4,
         [](extconfig& r) {
             // This case and the next differ only in PrintQuality. P1 goes with class 2 but not
             // with class 3, as the colour-mode test further down shows, so quality 2 keeps
             // correction mode 3. With quality 3 it falls back to 0, the colour adjustments, and
             // not to 2 as on models outside CW-C4000.
             r.ColorCorrectionMode = 3;
             r.MediaCoatingCode = ('P' << 8) | '1';
             r.PrintQuality = 2;
         },
         [](const extconfig& r) { EXPECT_EQ(r.ColorCorrectionMode, 3); }},
        {"colour correction 3 on CW-C4000 without a match", kCWC4,
         [](extconfig& r) {
             r.ColorCorrectionMode = 3;
             r.MediaCoatingCode = ('P' << 8) | '1';
             r.PrintQuality = 3;
         },
         [](const extconfig& r) { EXPECT_EQ(r.ColorCorrectionMode, 0); }},
        {"ink drying time", kCWC4, [](extconfig& r) { r.InkDryingTime = 9; },
         [](const extconfig& r) { EXPECT_EQ(r.InkDryingTime, 5); }},
        {"CW-C quality and suction", kCWC6,
         [](extconfig& r) {
             // Values out of range go to the default here, not to the nearest limit: suction 0
             // becomes 10 although the smallest allowed value is 1, and quality 9 becomes 0,
             // automatic.
             r.PrintQuality = 9;
             r.SuctionStrength = 0;
         },
         [](const extconfig& r) {
             EXPECT_EQ(r.PrintQuality, 0);
             EXPECT_EQ(r.SuctionStrength, 10);
         }},
        {"CW-C keeps its speeds", kCWC6, [](extconfig& r) { r.SpeedPrint = 123456; },
         [](const extconfig& r) { EXPECT_EQ(r.SpeedPrint, 123456); }},
        {"CW-C6000 further mode", kCWC6, [](extconfig& r) { r.FeedMode = 6; },
         [](const extconfig& r) { EXPECT_EQ(r.FeedMode, -1); }},
        {"spot-colour name without a stored table", kEscLabel,
         [](extconfig& r) { wcscpy(r.SpotColorTable, L"abcdefghijklmnopqrstuvwxyz0123"); },
         [](const extconfig& r) { EXPECT_EQ(Text(r.SpotColorTable, 64), L""); }},
    });
}

// Cutting has to happen before the lookup: the 30 characters in the record match the stored name
// only once they are down to 24. The stored name is in capitals, so the match also ignores case,
// and the record keeps its own spelling.
TEST(ExtConfigValidate, SpotColorNameIsCutToTwentyFourCharacters) {
    TestModel<> model(kEscLabel, true);
    PrinterRegistry registry = model.Registry();
    ASSERT_TRUE(registry.SetString(L"Settings:Spot Color/Mapping Tables/0003/Name",
                                   L"ABCDEFGHIJKLMNOPQRSTUVWX"));
    uint8_t data[8] = {};
    ASSERT_TRUE(
        registry.SetBinary(L"Settings:Spot Color/Mapping Tables/0003/Data", data, sizeof(data)));
    extconfig r = Defaults(*model);
    wcscpy(r.SpotColorTable, L"abcdefghijklmnopqrstuvwxyz0123");
    r.Validate(*model);
    EXPECT_EQ(Text(r.SpotColorTable, 64), L"abcdefghijklmnopqrstuvwx");
}

// Validation clears a name only when no stored table has it, not when the tables could not
// be read.
TEST(ExtConfigValidate, SpotColorNameStaysWhenTheTablesCannotBeRead) {
    TestModel<> model(kEscLabel, true);
    PrinterRegistry registry = model.Registry();
    // Writing any table creates the key that is locked below. Its name differs from the one in the
    // record, so as soon as the key can be read again the lookup finds no match.
    ASSERT_TRUE(registry.SetString(L"Settings:Spot Color/Mapping Tables/0000/Name", L"Other"));
    // The lock works on a raw registry path, so the key that the printer registry reaches through
    // its short "Settings:" notation is spelled out here from the base key and the printer's name.
    const std::wstring tables = std::wstring(ORegistry::kDefaultBase) + L"\\" +
                                registry.GetPrinterName().str() +
                                L"\\Settings\\Spot Color\\Mapping Tables";
    extconfig r = Defaults(*model);
    {
        // The lock lasts until the end of this block. The second Validate has to stay outside it,
        // because only the change from unreadable to readable separates the two expected results.
        testenv::LockedKey locked(HKEY_LOCAL_MACHINE, tables);
        ASSERT_TRUE(locked.Locked());
        wcscpy(r.SpotColorTable, L"Brand Red");
        r.Validate(*model);
        EXPECT_EQ(Text(r.SpotColorTable, 64), L"Brand Red");
    }
    r.Validate(*model);
    EXPECT_EQ(Text(r.SpotColorTable, 64), L"") << "readable, and no table has the name";
}

// Validating twice must give the same bytes as validating once. If two rules pushed a field back
// and forth, or one step undid the work of another, a record would change each time it passed
// through the callback.
TEST(ExtConfigValidate, ValidRecordStaysAsItIs) {
    for (const char* sections : {kNative, kGprinter, kEscLabel, kCWC4}) {
        TestModel<> model(sections);
        extconfig once = Defaults(*model);
        once.Validate(*model);
        extconfig twice = once;
        twice.Validate(*model);
        EXPECT_EQ(std::memcmp(&once, &twice, sizeof(once)), 0) << sections;
    }
}

// --- shared rules ----------------------------------------------------------------------

TEST(ExtConfigRules, NearestValueAndSpeedCodes) {
    EXPECT_EQ(FindNearestValue({}, 5, 9), 9);
    EXPECT_EQ(FindNearestValue({1, 2}, 9, 9), 9);
    EXPECT_EQ(FindNearestValue({10, 20, 30}, 20, 0), 20);
    EXPECT_EQ(FindNearestValue({10, 30}, 20, 0), 10);
    EXPECT_EQ(FindNearestValue({10, 30}, 26, 0), 30);
    // The distance from INT32_MAX - 1 to INT32_MIN is 4294967294, more than a signed 32-bit value
    // can hold. The search therefore has to subtract in a wider type, or the far entry could
    // appear to be the closer one.
    EXPECT_EQ(FindNearestValue({INT32_MIN, INT32_MAX}, INT32_MAX - 1, 0), INT32_MAX);

    // The codes are compared by converted speed, 2 inches being 50800 microns and 3 inches 76200,
    // and the blanks around A are trimmed. The entry without a colon is passed over, and 1000
    // gives an empty code because this lookup wants an exact match, not the nearest.
    TestModel<> model(Model("\"~Speeds.Print\":[\" A :2 in/sec\",\"bad\",\"3:3 in/sec\"]"));
    EXPECT_EQ(GetPrintSpeedCode(50800, *model).str(), L"A");
    EXPECT_EQ(GetPrintSpeedCode(76200, *model).str(), L"3");
    EXPECT_EQ(GetPrintSpeedCode(1000, *model).str(), L"");
}

TEST(ExtConfigRules, ColorModeCodes) {
    auto code = [](const char* text) { return PackMediaCode(OString::FromLatin1(text)); };
    EXPECT_EQ(code("P1"), ('P' << 8) | '1');
    EXPECT_EQ(code("WB1"), ('W' << 16) | ('B' << 8) | '1');
    // One character is too short to pack and gives 0, so 0 can serve as "no code".
    EXPECT_EQ(code("M"), 0);
    EXPECT_EQ(GetColorModeClass(code("P1")), 2);
    EXPECT_EQ(GetColorModeClass(code("B1")), 2);
    EXPECT_EQ(GetColorModeClass(code("G1")), 4);
    EXPECT_EQ(GetColorModeClass(code("GS1")), 4);
    EXPECT_EQ(GetColorModeClass(code("S1")), 3);
    EXPECT_EQ(GetColorModeClass(code("M1")), 3);
    // Codes are not tied to a single class: P1 fits 1 and 2, M1 fits 2 and 3. Class 0 stands for
    // the code's own class, which accepts P1 (class 2) but not G1, whose class is 4. X1, an
    // unknown code, does not fit class 2.
    struct Case {
        const char* code;
        int cls;
        bool match;
    } cases[] = {
        {"P1", 1, true},  {"P1", 2, true}, {"P1", 3, false}, {"M1", 2, true},   {"M1", 3, true},
        {"M1", 1, false}, {"S1", 3, true}, {"WB1", 2, true}, {"WB1", 3, false}, {"G1", 3, true},
        {"G1", 2, false}, {"P1", 0, true}, {"G1", 0, false}, {"X1", 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchColorModeCode(code(c.code), c.cls), c.match) << c.code << " " << c.cls;
}

// Argox models follow rules of their own: with nothing but a cutter they offer partial cut (5),
// which a plain cutter model refuses, and they offer neither tear-off (0) nor the printer's
// setting (-1).
TEST(ExtConfigRules, PostPrintActions) {
    TestModel<> tear(Model("\"~TearOff\":true"));
    EXPECT_TRUE(IsPostPrintActionSupported(*tear, -1));
    EXPECT_TRUE(IsPostPrintActionSupported(*tear, 0));
    EXPECT_FALSE(IsPostPrintActionSupported(*tear, 3));
    TestModel<> cutter(Model("\"~Cutter\":true"));
    EXPECT_TRUE(IsPostPrintActionSupported(*cutter, 3));
    EXPECT_TRUE(IsPostPrintActionSupported(*cutter, -1));
    EXPECT_FALSE(IsPostPrintActionSupported(*cutter, 5));
    TestModel<> argox(Model("\"~ArgoxPPLZ\":true,\"~Cutter\":true"));
    EXPECT_TRUE(IsPostPrintActionSupported(*argox, 5));
    EXPECT_TRUE(IsPostPrintActionSupported(*argox, 1));  // peel-off is on unless the model says no
    EXPECT_FALSE(IsPostPrintActionSupported(*argox, 0));
    EXPECT_FALSE(IsPostPrintActionSupported(*argox, -1));
    TestModel<> cplz(Model("", "\"~Language.CPLZ\":true"));
    EXPECT_TRUE(IsPostPrintActionSupported(*cplz, 4));
}

// --- callbacks -------------------------------------------------------------------------

TEST(ExtConfigCallbacks, CreateCopyResetValidateFree) {
    DriverConfigFunctions table{};
    GetDriverConfigDependencies(&table);
    TestModel<> model(kNative);

    void* fresh = table.Create(&*model, nullptr);
    ASSERT_NE(fresh, nullptr);
    extconfig expected = Defaults(*model);
    EXPECT_EQ(std::memcmp(fresh, &expected, sizeof(expected)), 0);
    // The bytes between the record and the reported size belong to the block but to no field. They
    // are part of what a framework copies when it goes by the reported size, so they must be zero
    // and not old heap contents.
    const uint8_t* tail = static_cast<const uint8_t*>(fresh) + extconfig::kRecordSize;
    for (size_t i = 0; i < extconfig::kReportedSize - extconfig::kRecordSize; ++i)
        EXPECT_EQ(tail[i], 0);

    // A copy is byte-identical, even where validation would change it.
    static_cast<extconfig*>(fresh)->Interval = 123456;
    static_cast<extconfig*>(fresh)->GraphicsEncoding = 99;
    // The source wins over the model: the copy keeps an interval of 123456 and encoding 99, which
    // a reset or a validation would have replaced. Validation is a separate call that the owner of
    // the record has to make.
    void* copy = table.Create(&*model, fresh);
    EXPECT_EQ(std::memcmp(copy, fresh, extconfig::kRecordSize), 0);

    table.Validate(copy, &*model);
    EXPECT_EQ(static_cast<extconfig*>(copy)->Interval, 9999);
    EXPECT_EQ(static_cast<extconfig*>(copy)->GraphicsEncoding, 0);
    // Resetting the validated copy brings back the defaults in full. The byte comparison can
    // include the framework's part because the copy got those bytes from a record made with the
    // same defaults.
    table.Reset(copy, &*model);
    EXPECT_EQ(std::memcmp(copy, &expected, sizeof(expected)), 0);

    table.Reset(nullptr, &*model);
    table.Validate(nullptr, &*model);
    table.Free(nullptr);
    table.Free(copy);
    table.Free(fresh);

    // With neither model nor source there is nothing to take defaults from, so the whole reported
    // size stays zero, not just the record.
    void* zeroed = table.Create(nullptr, nullptr);
    const uint8_t* bytes = static_cast<const uint8_t*>(zeroed);
    for (size_t i = 0; i < extconfig::kReportedSize; ++i)
        ASSERT_EQ(bytes[i], 0);
    table.Free(zeroed);
}

TEST(ExtConfigCallbacks, CreateAndFreeDoNotLeak) {
    DriverConfigFunctions table{};
    GetDriverConfigDependencies(&table);
    TestModel<> model(kGprinter);
    // PrivateUsage exists only in the extended structure, so cb must hold that structure's size;
    // the cast is needed because the function is declared for the shorter one.
    auto privateBytes = [] {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof(counters);
        GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof(counters));
        return counters.PrivateUsage;
    };
    // The first allocation may make the heap and the module set up memory that stays in use. Doing
    // it before the first measurement keeps that one-time cost out of the result.
    void* warm = table.Create(&*model, nullptr);
    table.Free(warm);
    const size_t before = privateBytes();
    for (int i = 0; i < 50000; ++i) {  // 50000 x 1868 bytes would be about 93 MB if kept
        void* a = table.Create(nullptr, nullptr);
        // This covers both ways of making a record in each round, zeroed and copied. Losing one of
        // the two would add about 93 MB, far beyond the 8 MB left below for ordinary heap
        // movement.
        void* b = table.Create(nullptr, a);
        table.Free(a);
        table.Free(b);
    }
    const size_t after = privateBytes();
    EXPECT_LT(after, before + 8 * 1024 * 1024);
}

// --- bad input -------------------------------------------------------------------------

// A block whose last byte is the last readable one: the next page cannot be read.
class GuardedBlock {
public:
    explicit GuardedBlock(size_t size) : m_size(size) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_page = info.dwPageSize;
        // The size is rounded up to whole pages, plus one page for the barrier. With 4096-byte
        // pages, 1860 bytes give 8192, and Data() starts 2236 bytes in, so the block's last byte
        // is at 4095 and the next one faults. A size of 0 gives the barrier page alone.
        m_span = ((size + m_page - 1) / m_page + 1) * m_page;
        m_base = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, m_span, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(m_base + m_span - m_page, m_page, PAGE_NOACCESS, &old);
    }
    ~GuardedBlock() { VirtualFree(m_base, 0, MEM_RELEASE); }
    // The block is pushed against the barrier at its end, so reading too far is caught but reading
    // before the start is not. For a record of 1860 bytes the address is still a multiple of 4, as
    // the record's packing expects; for odd sizes it is not, so those blocks may only be read as
    // bytes.
    uint8_t* Data() { return m_base + m_span - m_page - m_size; }
    bool Valid() const { return m_base != nullptr; }

private:
    size_t m_size, m_page = 0, m_span = 0;
    uint8_t* m_base = nullptr;
};

// Every rule-covered value of a validated record lies within the model's range, and every
// text ends inside its field.
void ExpectSound(const extconfig& r, bool escLabel) {
    EXPECT_LT(wcsnlen(r.InputProfile, 128), 128u);
    EXPECT_LT(wcsnlen(r.PrinterProfile, 128), 128u);
    // Names of up to 63 characters leave room for the terminator in the 64-character field. The
    // tighter 24 applies to ESC/Label models only.
    EXPECT_LE(wcsnlen(r.SpotColorTable, 64), escLabel ? 24u : 63u);
    EXPECT_GE(r.Interval, 0);
    EXPECT_LE(r.Interval, 9999);
    EXPECT_GE(r.DarknessLevelAbsolute, 0);
    EXPECT_LE(r.DarknessLevelAbsolute, 30);
    EXPECT_GE(r.DarknessLevelRelative, -30);
    EXPECT_LE(r.DarknessLevelRelative, 30);
    EXPECT_GE(r.GraphicsEncoding, 0);
    EXPECT_LE(r.GraphicsEncoding, 5);
    EXPECT_GE(r.MediaType, -1);
    EXPECT_LE(r.MediaType, 11);
    EXPECT_TRUE(r.FeedMode != 2 && r.FeedMode != 3 && r.FeedMode != 5);  // no rewind, no cutter
    if (escLabel) {
        EXPECT_LE(r.ColorCorrectionMode, 3);
        EXPECT_LE(r.MaintenanceMode, 2);
        EXPECT_GE(r.PaperFeedAdjustment, -99);
        EXPECT_LE(r.PaperFeedAdjustment, 99);
        EXPECT_GE(r.GapHeight, 0);
        EXPECT_LE(r.GapHeight, 6000);
        EXPECT_TRUE(std::string(r.MediaSourceCode, 2) == "RI" ||
                    std::string(r.MediaSourceCode, 2) == "RE");
        EXPECT_TRUE(std::string(r.MediaFormCode, 2) == "PR" ||
                    std::string(r.MediaFormCode, 2) == "PF");
    } else {
        EXPECT_GE(r.GapHeight, 2002);
        EXPECT_LE(r.GapHeight, 30030);
        EXPECT_GE(r.SpeedPrint, 50800);
        EXPECT_LE(r.SpeedPrint, 101600);
        // Lying between the two speeds is not enough: a validated speed has to be one of the
        // model's own entries, here 2 or 4 inches per second.
        EXPECT_TRUE(r.SpeedPrint == 50800 || r.SpeedPrint == 101600);
    }
}

TEST(ExtConfigBadInput, RecordsFullOfJunkBecomeSound) {
    const char* nativeNoCutter = "\"Model\":{\"~Speeds.Print\":[\"2:2 in/sec\",\"4:4 "
                                 "in/sec\"],\"~Speeds.Print.Default\":\"4 in/sec\"},"
                                 "\"Features\":{\"~Sensor.Mark\":true}";
    const char* escNoCutter = kEscLabel;
    // The fills reach different kinds of damage: 0x41 gives texts without a terminator, 0x7F large
    // positive numbers, 0x80 large negative ones and 0xFF makes signed fields -1, which is a valid
    // code in some of them.
    for (uint8_t fill : {0x00, 0x41, 0x7F, 0x80, 0xFF}) {
        for (const char* sections : {nativeNoCutter, escNoCutter}) {
            // This compares pointers, not text. It works because the list holds the very pointer
            // that escNoCutter holds.
            const bool esc = sections == escNoCutter;
            TestModel<> model(sections);
            // The block has the record's size, not the larger reported one, so validation that
            // touched the eight extra bytes would fault here.
            GuardedBlock block(sizeof(extconfig));
            ASSERT_TRUE(block.Valid());
            std::memset(block.Data(), fill, sizeof(extconfig));
            ValidateDriverConfig(block.Data(), &*model);
            extconfig r;
            std::memcpy(&r, block.Data(), sizeof(r));
            SCOPED_TRACE(testing::Message()
                         << "fill " << int(fill) << (esc ? " ESC/Label" : " ZPL"));
            ExpectSound(r, esc);
        }
    }
}

TEST(ExtConfigBadInput, StoredRecordsOfAnySizeAreReadWithinTheirBytes) {
    TestModel<> model(kEscLabel);
    const extconfig defaults = [&] {
        // Loading ends with a validation, so the defaults to compare with must be validated too; a
        // bare reset could differ in fields that validation moves.
        extconfig d = Defaults(*model);
        d.Validate(*model);
        return d;
    }();
    // The sizes sit at awkward places: 1059 is one byte short of the framework's part, 1100 ends
    // just before FeedMode, 1500 falls inside PrinterProfile and 1859 splits the last character of
    // SpotColorTable. The last size is longer than a record, and its surplus must be ignored.
    for (size_t size : {size_t(0), size_t(1), size_t(1059), size_t(1100), size_t(1500),
                        size_t(1859), sizeof(extconfig), sizeof(extconfig) + 300}) {
        GuardedBlock block(size);
        ASSERT_TRUE(block.Valid());
        std::memset(block.Data(), 0x7F, size);
        extconfig r{};
        // An empty record is passed as a null pointer, so a size of 0 must keep the loader from
        // using the pointer at all.
        r.LoadStored(size ? block.Data() : nullptr, size, *model);
        SCOPED_TRACE(testing::Message() << "size " << size);
        ExpectSound(r, true);
        // InputProfile starts at byte 1220 and SuctionStrength at 1200, so records of up to 1100
        // bytes contain neither. In the longer ones these fields hold the 0x7F fill, and only the
        // general bounds can be checked.
        if (size <= 1100) {  // what the short record lacked comes from the defaults
            EXPECT_EQ(Text(r.InputProfile, 128), Text(defaults.InputProfile, 128));
            EXPECT_EQ(r.SuctionStrength, defaults.SuctionStrength);
        }
    }
}

}  // namespace
