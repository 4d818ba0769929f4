// Darkness, speed, encoding and double-heat controls: stored record values in, what the
// controls offer and show, and what they commit back.
#include "ControlBench_test_support.h"
#include "DarknessSpeedControls.h"

#include "FrameworkStrings.h"
#include "PrintTicketDialogPage.h"

#include <gtest/gtest.h>

namespace {

using controltest::ControlBench;
using controltest::RoundTrip;
using Block = PropertyControlBlock;

// Base model of the darkness cases. It names no limits, so the expected ranges, 0 to 30 absolute
// and -30 to 30 relative, are the defaults.
const char kZpl[] = R"({"Model": {"Manufacturer": "QZ"},
    "Features": {"~Darkness.Absolute.Supported": true}})";
// Lowers only the maximum. The width of 10 is below the limit for wide steps, and the untouched
// default of 12 now lies outside the range.
const char kZplNarrowAbsolute[] = R"({"Model": {"Manufacturer": "QZ",
        "~Darkness.Absolute.Maximum": 10},
    "Features": {"~Darkness.Absolute.Supported": true}})";
// The same limits in CPL-ZPL, so that a different step can come only from the language.
const char kCplzNarrowAbsolute[] = R"({"Model": {"Manufacturer": "Citizen",
        "~Darkness.Absolute.Maximum": 10},
    "Features": {"~Darkness.Absolute.Supported": true, "~Language.CPLZ": true}})";
const char kCplzDoubleHeat[] = R"({"Model": {"Manufacturer": "Citizen"},
    "Features": {"~Language.CPLZ": true, "~Command.DoubleHeat": true}})";
// This language makes the relative level independent of the darkness method.
const char kEscLabel[] = R"({"Model": {"Manufacturer": "Epson"},
    "Features": {"~Language.ESCLabel": true}})";
// Lists a 0 to be skipped and names a slew speed but no backfeed speed. In the controls 2 in/sec
// becomes 50800 and 4 in/sec 101600, which is 25400 to the inch.
const char kSpeeds[] = R"({"Model": {"Manufacturer": "QZ", "~Mode.Slew.Speed": true,
        "~Speeds.Print": ["0:0 in/sec", "2:2 in/sec", "4:4 in/sec"]}})";
// Leaves out both optional encodings; the next entry adds them, so the two together cover the
// optional parts of the list.
const char kPlainEncodings[] = R"({"Model": {"Manufacturer": "QZ"},
    "Features": {"~Graphics.Encoding": "hex,hexcomp"}})";
const char kAllEncodings[] = R"({"Model": {"Manufacturer": "QZ"},
    "Features": {"~Graphics.Encoding": "hex,hexcomp,zb64,none"}})";

// Set means the job's own darkness, so cases that want the printer's darkness clear this bit.
const uint16_t kOwnDarkness = extconfig::kFlagOwnDarkness;
const uint16_t kAbsolute = extconfig::kFlagDarknessAbsolute;
// Repeats the private constant of the controls' source file. 'M' is 0x4D and '2' is 0x32, giving
// 0x4D32; both places must change together.
const uint16_t kCoatingM2 = ('M' << 8) | '2';

// The absolute level needs both bits: without the first the printer's darkness hides it, without
// the second the method is relative. Other flags are kept.
void OwnAbsoluteDarkness(extconfig& r, PrinterRegistry&) {
    r.Flags |= kOwnDarkness | kAbsolute;
}

}  // namespace

// A row gives a model, a change to the stored record, the control to look at and how it should
// describe itself, then an optional user action and the record value expected after the commit.
// Empty braces for the action mean that nothing is touched, so the row checks what merely opening
// and committing does. Ranges read as minimum..maximum/step.
TEST(DarknessSpeedControls, RoundTripRecordValuesThroughTheControls) {
    controltest::RunRoundTrips({
        {"the printer-darkness box is ticked while bit 4 is clear and commits it inverted", kZpl,
         [](extconfig& r, PrinterRegistry&) { r.Flags &= ~kOwnDarkness; },
         [](Block& b) { return b.UsePrinterDarkness; }, "checked=1 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.UsePrinterDarkness, false); },
         [](const extconfig& r, const PrinterRegistry&) { return r.Flags & kOwnDarkness; },
         kOwnDarkness},
        {"with the printer's darkness in use the method is hidden and disabled",
         kZpl,
         [](extconfig& r, PrinterRegistry&) { r.Flags &= ~kOwnDarkness; },
         [](Block& b) { return b.DarknessMethod; },
         "items=1,0 sel=0 enabled=0 visible=0",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.Flags & kAbsolute; },
         0},
        {"with the printer's darkness in use the relative level is hidden and disabled",
         kZpl,
         [](extconfig& r, PrinterRegistry&) { r.Flags &= ~kOwnDarkness; },
         [](Block& b) { return b.DarknessLevelRelative; },
         "range=-30..30/5 default=0 value=0 enabled=0 visible=0",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.DarknessLevelRelative; },
         0},
        {"an absolute range 0-30 moves in steps of 5; a choice commits", kZpl, OwnAbsoluteDarkness,
         [](Block& b) { return b.DarknessLevelAbsolute; },
         "range=0..30/5 default=12 value=12 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.DarknessLevelAbsolute, 20); },
         [](const extconfig& r, const PrinterRegistry&) { return r.DarknessLevelAbsolute; }, 20},
        {"an absolute range 0-10 moves in steps of 1",
         kZplNarrowAbsolute,
         OwnAbsoluteDarkness,
         [](Block& b) { return b.DarknessLevelAbsolute; },
         "range=0..10/1 default=12 value=10 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.DarknessLevelAbsolute; },
         10},
        {"a CPL-ZPL absolute range 0-10 moves in steps of 5",
         kCplzNarrowAbsolute,
         OwnAbsoluteDarkness,
         [](Block& b) { return b.DarknessLevelAbsolute; },
         "range=0..10/5 default=12 value=10 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.DarknessLevelAbsolute; },
         10},
        {"a stored absolute level above the range is fitted and committed fitted",
         kZpl,
         [](extconfig& r, PrinterRegistry& g) {
             // The level has to be visible for this case, so the shared setup runs first and the
             // value is added to it.
             OwnAbsoluteDarkness(r, g);
             // Above the maximum of 30. The case expects 30 both on display and in the record, so
             // the fitted value replaces the stored one.
             r.DarknessLevelAbsolute = 99;
         },
         [](Block& b) { return b.DarknessLevelAbsolute; },
         "range=0..30/5 default=12 value=30 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.DarknessLevelAbsolute; },
         30},
        {"the absolute level hides while the method says relative", kZpl,
         [](extconfig& r, PrinterRegistry&) {
             // Sets own darkness and clears absolute in one go. The operators work in int, hence
             // the cast back to the 16 bits of the flags. Own darkness matters here: without it
             // the level would be hidden for another reason and the case would prove nothing about
             // the method.
             r.Flags = static_cast<uint16_t>((r.Flags | kOwnDarkness) & ~kAbsolute);
         },
         [](Block& b) { return b.DarknessLevelAbsolute; },
         "range=0..30/5 default=12 value=12 enabled=0 visible=0",
         [](Block& b) { ControlBench::Apply(*b.DarknessMethod, 1); },
         [](const extconfig& r, const PrinterRegistry&) { return r.Flags & kAbsolute; }, kAbsolute},
        {"coating M2 on ESC/Label without CW-C4 caps the relative level at 0",
         kEscLabel,
         [](extconfig& r, PrinterRegistry&) {
             // Needed for enabled=1; with the printer's darkness the level would still be visible
             // on this language, but disabled.
             r.Flags |= kOwnDarkness;
             r.CoatingCode = kCoatingM2;
             // Inside the normal range of -30 to 30, so only the coating cap can bring it down to
             // 0.
             r.DarknessLevelRelative = 10;
         },
         [](Block& b) { return b.DarknessLevelRelative; },
         "range=-30..0/5 default=0 value=0 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.DarknessLevelRelative; },
         0},
        {"the printer-speed box is ticked while bit 3 is clear", kSpeeds,
         [](extconfig& r, PrinterRegistry&) { r.Flags |= extconfig::kFlagOwnSpeeds; },
         [](Block& b) { return b.UseSpeedSettings; }, "checked=0 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.UseSpeedSettings, true); },
         [](const extconfig& r, const PrinterRegistry&) {
             // Ticking the box means the printer's speeds, so the bit set beforehand must be gone.
             return r.Flags & extconfig::kFlagOwnSpeeds;
         },
         0},
        {"a speed list holding 0 skips it", kSpeeds,
         [](extconfig& r, PrinterRegistry&) {
             // Without this bit the printer's speeds would apply and the list would be disabled.
             r.Flags |= extconfig::kFlagOwnSpeeds;
             // The second of the two remaining items. Choosing a stored speed that is not the
             // first shows that the record, and not a default, decides the selection.
             r.SpeedPrint = 101600;
         },
         [](Block& b) { return b.SpeedPrint; }, "items=50800,101600 sel=101600 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.SpeedPrint, 50800); },
         [](const extconfig& r, const PrinterRegistry&) { return r.SpeedPrint; }, 50800},
        {"the speeds are disabled while the printer's speeds are used",
         kSpeeds,
         [](extconfig& r, PrinterRegistry&) { r.Flags &= ~extconfig::kFlagOwnSpeeds; },
         [](Block& b) { return b.SpeedSlew; },
         "items=50800,101600 sel=50800 enabled=0 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.SpeedSlew; },
         50800},
        {"a backfeed speed the model does not name is hidden",
         kSpeeds,
         [](extconfig& r, PrinterRegistry&) { r.Flags |= extconfig::kFlagOwnSpeeds; },
         [](Block& b) { return b.SpeedBackfeed; },
         "items=50800,101600 sel=50800 enabled=0 visible=0",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.SpeedBackfeed; },
         50800},
        {"encodings without zb64 and none offer 0, 1, 2",
         kPlainEncodings,
         [](extconfig& r, PrinterRegistry&) { r.GraphicsEncoding = 4; },
         [](Block& b) { return b.GraphicsEncoding; },
         "items=0,1,2 sel=0 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) { return r.GraphicsEncoding; },
         0},
        {"encodings with zb64 and none offer them in their places", kAllEncodings,
         [](extconfig& r, PrinterRegistry&) { r.GraphicsEncoding = 4; },
         [](Block& b) { return b.GraphicsEncoding; }, "items=0,3,4,5,1,2 sel=4 enabled=1 visible=1",
         [](Block& b) { ControlBench::Apply(*b.GraphicsEncoding, 5); },
         [](const extconfig& r, const PrinterRegistry&) { return r.GraphicsEncoding; }, 5},
        {"double heat reads either bit and stores 1",
         kCplzDoubleHeat,
         [](extconfig& r, PrinterRegistry&) {
             // Starts with both bits of the field set, 0xC0. The commit has to reduce them to 0x40
             // although the user changes nothing.
             r.Flags |= kOwnDarkness | extconfig::kFlagDoubleHeatMask;
         },
         [](Block& b) { return b.CitizenUseDoubleHeat; },
         "checked=1 enabled=1 visible=1",
         {},
         [](const extconfig& r, const PrinterRegistry&) {
             // Masks both bits, so a leftover 0x80 would give 0xC0 and fail.
             return r.Flags & extconfig::kFlagDoubleHeatMask;
         },
         0x40},
        {"double heat off stores 0 and is disabled with the printer's darkness", kCplzDoubleHeat,
         [](extconfig& r, PrinterRegistry&) {
             // Only the upper bit is set, which must still read as on, and own darkness is cleared
             // to disable the box. The expected text checks that being disabled does not remove
             // the tick.
             r.Flags = static_cast<uint16_t>((r.Flags & ~kOwnDarkness) | 0x80);
         },
         [](Block& b) { return b.CitizenUseDoubleHeat; }, "checked=1 enabled=0 visible=1",
         [](Block& b) { ControlBench::Apply(*b.CitizenUseDoubleHeat, false); },
         [](const extconfig& r, const PrinterRegistry&) {
             // Checking the whole field shows that the upper bit is cleared too, and not just the
             // one the control writes.
             return r.Flags & extconfig::kFlagDoubleHeatMask;
         },
         0},
    });
}

// Covers what the round trips leave out: the texts of the items and the extra properties attached
// to speeds.
TEST(DarknessSpeedControls, ItemTextsComeFromTheStringTableAndSpeedsCarryTheirCodes) {
    auto bench = ControlBench::Inline(kAllEncodings);
    bench->Start();
    const PropertyControl_GraphicsEncoding* encoding =
        bench->Control<PropertyControl_GraphicsEncoding>();
    // In the order of the items, which is 0, 3, 4, 5, 1, 2 by value and differs from the numeric
    // order.
    const uint32_t ids[] = {IDS_ENCODING_AUTOMATIC, IDS_ENCODING_Z64,
                            IDS_ENCODING_B64,       IDS_ENCODING_INLINE_BINARY,
                            IDS_ENCODING_HEX,       IDS_ENCODING_HEX_COMPRESSED};
    std::string texts;
    // Joins the expected texts with a bar between them, so that one comparison checks wording,
    // order and number of items together.
    for (uint32_t id : ids)
        texts += (texts.empty() ? "" : "|") + bench->Text(id).ToUtf8();
    EXPECT_EQ(texts, controltest::Texts(encoding->GetOptions()));

    // A second bench, because the speeds need a model entry that lists them. The first one stays
    // alive next to it.
    auto speeds = ControlBench::Inline(kSpeeds);
    speeds->Start();
    // Refers to the list inside the control, so it is valid only as long as the bench is.
    const PrintPropertyOptionList& list =
        speeds->Control<PropertyControl_SpeedPrint>()->GetOptions();
    // Three speeds are listed and the 0 is dropped. The check is fatal because the items are then
    // read by index.
    ASSERT_EQ(2, list.GetCount());
    // The first item is 50800 and not the listed 0, so its code is 2. A code attached by the
    // position in the model's list would show up as a shift here. A missing property makes at()
    // throw.
    EXPECT_EQ(
        L"2",
        list.GetItem(0).Properties.at(PropertyControl_SpeedPrint::kNativeValueProperty).str());
    EXPECT_EQ(
        L"4",
        list.GetItem(1).Properties.at(PropertyControl_SpeedPrint::kNativeValueProperty).str());
    // Expected and actual text come from the same function, so this checks that the right speed
    // was passed to it and not how a speed is formatted.
    EXPECT_EQ(PrintTicketDialogPage::CreateSpeedString(50800, nullptr), list.GetItem(0).Text);
    // Value translation goes with the native codes; the next check shows the other side, a slew
    // item built from the same speeds without any property.
    EXPECT_TRUE(speeds->Control<PropertyControl_SpeedPrint>()->TranslatesValues());
    EXPECT_TRUE(
        speeds->Control<PropertyControl_SpeedSlew>()->GetOptions().GetItem(0).Properties.empty());
}
