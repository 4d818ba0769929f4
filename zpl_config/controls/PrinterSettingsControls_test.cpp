// Registry-backed printer settings controls: stored "Settings:" values in, what the controls
// offer and show, and what their commits write; the prefix check; the prefix texts.
#include "ControlBench_test_support.h"
#include "PrinterSettingsControls.h"

#include "FrameworkStrings.h"
#include "SpoolerInterface.h"
#include "ZplSettings.h"

#include <gtest/gtest.h>

namespace {

using controltest::ControlBench;
using Block = PropertyControlBlock;

// A stock model that offers every setting used below: firmware choice, clock modes and
// missing-label detection. Rows built on it therefore test what the controls do with values, not
// what a lesser model withholds.
const char kZpl[] = "shipped:QZ Default ZPL";
// The model without a clock and without ~Command.ML; its rows show that a disabled control leaves
// the registry as it was.
const char kKiosk[] = "shipped:QZ Kiosk 203";
const char kArgox[] = "shipped:Argox PPLZ 203";
// The default of 20 lies above the highest offered version, 17, which no row on the stock model
// would reach, since its default is 10.
const char kHighFirmware[] = R"({"Model": {"Manufacturer": "QZ",
    "~Firmware.Version.Default": 20}})";

// Ten versions ending at 17, so the list starts at 17 - 10 + 1 = 8. It has to change together with
// kVersionCount and kHighestVersion.
const std::string kFirmwareItems = "items=8,9,10,11,12,13,14,15,16,17";
// Read back as a number, or -1 when the value is absent.
const int32_t kAbsent = -1;

// Existence is asked first because GetInt with a fallback could not tell a missing value from a
// stored one equal to the fallback. The difference matters below: 0 means that false or mode 0 was
// written, -1 that nothing was.
int32_t Stored(const PrinterRegistry& r, const wchar_t* key) {
    return r.ValueExists(key) ? r.GetInt(key, 0) : kAbsent;
}

}  // namespace

// Each row runs one control through a whole cycle: the model, values put into the registry
// beforehand, the control to look at, the state it should show, a change, and the registry value
// expected afterwards. An empty {} stands for no preparation or no change. The control is
// committed even without a change, which is how rows tell settings that are always written from
// those written only when they differ.
TEST(PrinterSettingsControls, RoundTripRegistryValuesThroughTheControls) {
    controltest::RunRoundTrips({
        {"a stored firmware version of 25 shows 17", kZpl,
         [](extconfig&, PrinterRegistry& g) { g.SetInt(ZplSettings::kFirmwareVersion, 25); },
         [](Block& b) { return b.FirmwareVersion; }, kFirmwareItems + " sel=17 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.FirmwareVersion, 12); },
         [](const extconfig&, const PrinterRegistry& g) {
             // The list shows 17 for the stored 25, and the choice of 12 then replaces it.
             return Stored(g, ZplSettings::kFirmwareVersion);
         },
         12},
        {"a stored firmware version of 5 selects the model default; unchanged, it is not written",
         kZpl,
         [](extconfig&, PrinterRegistry& g) { g.SetInt(ZplSettings::kFirmwareVersion, 5); },
         [](Block& b) { return b.FirmwareVersion; },
         kFirmwareItems + " sel=10 enabled=1 visible=1",
         {},
         [](const extconfig&, const PrinterRegistry& g) {
             // Five is below the lowest offered version, 8, so the control selects 10 while the
             // registry keeps 5. Showing a substitute must not count as a change by the user.
             return Stored(g, ZplSettings::kFirmwareVersion);
         },
         5},
        {"the firmware default is capped at 17", kHighFirmware,
         [](extconfig&, PrinterRegistry& g) { g.SetInt(ZplSettings::kFirmwareVersion, 5); },
         [](Block& b) { return b.FirmwareVersion; }, kFirmwareItems + " sel=17 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.FirmwareVersion, 16); },
         [](const extconfig&, const PrinterRegistry& g) {
             // The stored 5 is not offered, so the model default applies: 20, lowered to 17.
             // Applying 16 rather than 17 makes the choice differ from what is shown, so a write
             // is due.
             return Stored(g, ZplSettings::kFirmwareVersion);
         },
         16},
        {"a model that is not native ZPL gets a disabled firmware control that writes nothing",
         kArgox,
         {},
         [](Block& b) { return b.FirmwareVersion; },
         "items= sel=0 enabled=0 visible=1",
         [](Block& b) { ControlBench::Apply(*b.FirmwareVersion, 12); },
         [](const extconfig&, const PrinterRegistry& g) {
             // The registry starts without the value, so finding it still absent after 12 was
             // applied proves that the commit wrote nothing.
             return Stored(g, ZplSettings::kFirmwareVersion);
         },
         kAbsent},
        {"the clock mode offers the interval where the model has it", kZpl,
         [](extconfig&, PrinterRegistry& g) { g.SetDWORD(ZplSettings::kTimeMode, 2); },
         [](Block& b) { return b.RTCTimeMode; }, "items=0,1,2 sel=2 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.RTCTimeMode, 0); },
         [](const extconfig&, const PrinterRegistry& g) {
             // Mode 0 is a real choice; the helper returns 0 for it and -1 only if the value were
             // missing.
             return Stored(g, ZplSettings::kTimeMode);
         },
         0},
        {"the interval is enabled with clock mode 2 and written", kZpl,
         [](extconfig&, PrinterRegistry& g) {
             // The mode has to be stored along with the interval, because the interval control is
             // enabled by clock mode 2.
             g.SetDWORD(ZplSettings::kTimeMode, 2);
             g.SetDWORD(ZplSettings::kUpdateTimeInterval, 30);
         },
         [](Block& b) { return b.TimeInterval; },
         "range=1..999/1 default=0 value=30 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.TimeInterval, 45); },
         [](const extconfig&, const PrinterRegistry& g) {
             // 45 lies within 1..999 and differs from the stored 30, so the result can only come
             // from the commit.
             return Stored(g, ZplSettings::kUpdateTimeInterval);
         },
         45},
        {"without a clock the clock mode is disabled, empty and writes nothing",
         kKiosk,
         {},
         [](Block& b) { return b.RTCTimeMode; },
         "items= sel=0 enabled=0 visible=1",
         [](Block& b) { ControlBench::Apply(*b.RTCTimeMode, 1); },
         [](const extconfig&, const PrinterRegistry& g) {
             return Stored(g, ZplSettings::kTimeMode);
         },
         kAbsent},
        {"without a clock the interval writes nothing",
         kKiosk,
         {},
         [](Block& b) { return b.TimeInterval; },
         "range=1..999/1 default=0 value=1 enabled=0 visible=1",
         [](Block& b) { ControlBench::Apply(*b.TimeInterval, 45); },
         [](const extconfig&, const PrinterRegistry& g) {
             // The control shows 1, the lower limit, although its default is 0. The applied 45
             // would be in range, so it is the missing clock that keeps it out of the registry.
             return Stored(g, ZplSettings::kUpdateTimeInterval);
         },
         kAbsent},
        {"without ~Command.ML the stored missing-label value is left alone",
         kKiosk,
         [](extconfig&, PrinterRegistry& g) { g.SetBool(ZplSettings::kDetectMissingLabel, true); },
         [](Block& b) { return b.DetectMissingLabel; },
         "checked=0 enabled=0 visible=0",
         {},
         [](const extconfig&, const PrinterRegistry& g) {
             // The hidden box shows unchecked while the registry holds true. A commit that wrote
             // the box regardless would turn the stored 1 into 0, losing a setting the user cannot
             // see.
             return Stored(g, ZplSettings::kDetectMissingLabel);
         },
         1},
        {"missing-label detection reads and writes the registry",
         kZpl,
         {},
         [](Block& b) { return b.DetectMissingLabel; },
         "checked=0 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.DetectMissingLabel, true); },
         [](const extconfig&, const PrinterRegistry& g) {
             // Absent reads as unchecked here, unlike reprint after error, which reads as checked.
             return Stored(g, ZplSettings::kDetectMissingLabel);
         },
         1},
        {"reprint after error reads true when absent",
         kZpl,
         {},
         [](Block& b) { return b.ReprintAfterError; },
         "checked=1 enabled=1 visible=1",
         {},
         [](const extconfig&, const PrinterRegistry& g) {
             // Nothing is stored and nothing is changed, yet 1 is found afterwards: the commit
             // writes the state shown, so the default becomes an explicit value.
             return Stored(g, ZplSettings::kReprintAfterError);
         },
         1},
        {"7-bit data is written on every commit",
         kArgox,
         {},
         [](Block& b) { return b.Require7BitCompatibleData; },
         "checked=0 enabled=1 visible=1",
         {},
         [](const extconfig&, const PrinterRegistry& g) {
             // The expected 0 differs from kAbsent, so this proves that false was written rather
             // than skipped. It also shows that the setting works on a model whose firmware
             // control is disabled.
             return Stored(g, ZplSettings::kRequire7BitData);
         },
         0},
        {"the media feed at power up", kZpl,
         [](extconfig&, PrinterRegistry& g) { g.SetDWORD(ZplSettings::kMediaFeedPowerUp, 3); },
         [](Block& b) { return b.PowerUp; }, "items=0,1,2,3 sel=3 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.PowerUp, 2); },
         [](const extconfig&, const PrinterRegistry& g) {
             return Stored(g, ZplSettings::kMediaFeedPowerUp);
         },
         2},
        {"the media feed at head close reads 1 when absent",
         kZpl,
         {},
         [](Block& b) { return b.HeadClose; },
         "items=0,1,2,3 sel=1 enabled=1 visible=1",
         {},
         [](const extconfig&, const PrinterRegistry& g) {
             // The default of 1 is stored by the commit although the user chose nothing.
             return Stored(g, ZplSettings::kMediaFeedHeadClose);
         },
         1},
        {"an unchanged prefix writes nothing",
         kZpl,
         {},
         [](Block& b) { return b.FormatPrefix; },
         "",
         {},
         [](const extconfig&, const PrinterRegistry& g) {
             // Unlike the check boxes above, a prefix is written only when it differs from the
             // value read at initialisation, so a default never reaches the registry by itself.
             return Stored(g, ZplSettings::kFormatPrefix);
         },
         kAbsent},
        {"a changed prefix is written",
         kZpl,
         {},
         [](Block& b) { return b.HexDataPrefix; },
         "",
         [](Block& b) { ControlBench::Apply(*b.HexDataPrefix, '$'); },
         [](const extconfig&, const PrinterRegistry& g) {
             return Stored(g, ZplSettings::kFieldHexPrefix);
         },
         '$'},
        {"a prefix equal to another prefix's choice is refused",
         kZpl,
         {},
         [](Block& b) { return b.FormatPrefix; },
         "",
         [](Block& b) { ControlBench::Apply(*b.FormatPrefix, '~'); },
         [](const extconfig&, const PrinterRegistry& g) {
             // The tilde is already the choice of the control prefix. The refused choice is
             // dropped without a substitute, so the value stays absent.
             return Stored(g, ZplSettings::kFormatPrefix);
         },
         kAbsent},
        {"a carriage return is refused as a prefix",
         kZpl,
         {},
         [](Block& b) { return b.ControlPrefix; },
         "",
         [](Block& b) { ControlBench::Apply(*b.ControlPrefix, '\r'); },
         [](const extconfig&, const PrinterRegistry& g) {
             // No other prefix uses the carriage return; it is refused because the command stream
             // writes that byte itself.
             return Stored(g, ZplSettings::kControlPrefix);
         },
         kAbsent},
    });
}

TEST(PrinterSettingsControls, PrefixControlsOfferEveryByteAndSwapInOneApply) {
    auto bench = ControlBench::Shipped(L"QZ Default ZPL");
    PrinterRegistry registry = bench->Registry();
    // Stored before Start so that the control reads and remembers a real value; the deletion
    // further down relies on this.
    registry.SetByte(ZplSettings::kControlPrefix, '~');
    bench->Start();
    auto* format = bench->Control<PropertyControl_FormatPrefix>();
    auto* control = bench->Control<PropertyControl_ControlPrefix>();
    // Codes 1 to 255 without 0, so item i holds the value i + 1. The assertion stops the test here
    // if the count is wrong, before item 254 is read.
    ASSERT_EQ(255, format->GetOptions().GetCount());
    EXPECT_EQ(1, format->GetOptions().GetItem(0).Value);
    EXPECT_EQ(255, format->GetOptions().GetItem(254).Value);
    EXPECT_EQ('^', format->GetSelectedOption());
    EXPECT_EQ('~', control->GetSelectedOption());

    // What the pages ask before they apply.
    for (int refused : std::initializer_list<int>{'\r', '\n', 0x02, 0x03, 0x0F, '~', '\\'})
        EXPECT_FALSE(format->IsPrefixAllowed(refused)) << refused;
    // A control's own current choice is allowed, since it is compared only with the choices of the
    // other prefix controls.
    EXPECT_TRUE(format->IsPrefixAllowed('^'));
    EXPECT_TRUE(format->IsPrefixAllowed('@'));

    // An unchanged prefix deleted behind the control stays deleted.
    registry.DeleteValue(ZplSettings::kControlPrefix);
    // For a moment both controls hold the tilde. Choosing must not check or write anything; only
    // after the second choice are the prefixes distinct again, and the commit compares these final
    // choices. Committing after each choice would have the first one refused.
    ControlBench::Choose(*format, '~');
    ControlBench::Choose(*control, '^');
    bench->CommitAll();
    EXPECT_EQ('~', registry.GetByte(ZplSettings::kFormatPrefix, 0));
    // The value deleted above returns because the choice '^' differs from the remembered '~'; the
    // comparison is with the value read at the start, not with the registry.
    EXPECT_EQ('^', registry.GetByte(ZplSettings::kControlPrefix, 0));
    // The hex prefix was not touched, so committing all controls leaves it unwritten.
    EXPECT_FALSE(registry.ValueExists(ZplSettings::kFieldHexPrefix));

    // The firmware commit hands the stream the prefixes committed so far.
    EXPECT_EQ('~', bench->Ui().GetCommandStream().GetFormatPrefix());
    EXPECT_EQ('^', bench->Ui().GetCommandStream().GetControlPrefix());
}

TEST(PrinterSettingsControls, PrefixTextsNameControlCharacters) {
    auto bench = ControlBench::Shipped(L"QZ Default ZPL");
    const ULocale* locale = &bench->Ui().GetLocale();
    // 94 is 0x5E, the caret, a printable character shown as itself.
    EXPECT_EQ(FormatHex(94) + L": ^", FormatPrefixOption(94, locale));
    EXPECT_EQ(FormatHex(13) + L": " +
                  OString::Format(bench->Text(IDS_CONTROL_CHARACTER).c_str(), L"CR"),
              FormatPrefixOption(13, locale));
    // The same text as a literal, which the check before cannot pin down because it builds its
    // expectation from the resource string.
    EXPECT_EQ(L"0x0D: <CR>", FormatPrefixOption(13, locale).str());
    // 127 lies above the printable ASCII characters but is a control character too, so testing for
    // codes below 32 would not be enough.
    EXPECT_EQ(L"0x7F: <DEL>", FormatPrefixOption(127, locale).str());
    // 0xE9 is beyond 7-bit ASCII and is shown as the character with the same code, U+00E9.
    EXPECT_EQ(L"0xE9: \u00e9", FormatPrefixOption(0xE9, locale).str());

    bench->Start();
    const PrintPropertyOptionList& list =
        bench->Control<PropertyControl_FirmwareVersion>()->GetOptions();
    EXPECT_EQ(L"x.8.x", list.GetItem(0).Text.str());
    // The last entry reads as "and later" because it also stands for newer firmware: a stored 25
    // shows as 17.
    EXPECT_EQ(OString::Format(bench->Text(IDS_FIRMWARE_AND_LATER).c_str(), L"x.17.x"),
              list.GetItem(9).Text);
}

TEST(PrinterSettingsControls, TheMediaFeedJobSendsWhatThePowerUpAndHeadCloseControlsShow) {
    MemorySpooler sink;
    auto bench = ControlBench::Shipped(L"QZ Default ZPL");
    // The sink is declared before the bench and so is destroyed after it; the interface holds only
    // a pointer to it.
    bench->Ui().SetPortSink(&sink);
    bench->Start();
    // These choices are deliberately left uncommitted, so the job can only have them from the
    // controls.
    ControlBench::Choose(*bench->Control<PropertyControl_PowerUp>(), 2);
    ControlBench::Choose(*bench->Control<PropertyControl_HeadClose>(), 3);
    EXPECT_TRUE(bench->Ui().SendMediaFeedConfiguration());
    ASSERT_EQ(1u, sink.Jobs().size());
    // Power-up choice 2 becomes F and head-close choice 3 becomes C, in that order within ^MF.
    // ^JUR first reloads the saved printer settings and ^JUS then saves them with the new feed
    // actions, so temporary settings are not made permanent along the way.
    EXPECT_EQ("^XA\r\n^JUR^MFL,C^JUS\r\n^XZ\r\n", sink.Jobs()[0].Bytes);
    // Sending the job does not commit: the registry still has no power-up value.
    EXPECT_FALSE(bench->Registry().ValueExists(ZplSettings::kMediaFeedPowerUp));
}
