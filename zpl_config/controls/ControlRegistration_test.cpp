// Which controls each model gets and in what order, with each control's key, namespace,
// group and registry flag; entries a model does not get stay null.
#include "ColorControls.h"
#include "ControlBench_test_support.h"
#include "DarknessSpeedControls.h"
#include "EscLabelControls.h"
#include "KioskControls.h"
#include "MediaControls.h"
#include "PrinterSettingsControls.h"
#include "SpotColorSampleControls.h"

#include "FrameworkStrings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using controltest::ControlBench;

// The registration steps as key/namespace/group/flag of each control, in order.
const std::map<int, std::vector<std::string>> kSteps = {
    {1, {"UsePrinterDarkness//40065/0"}},
    {2, {"DarknessMethod//40065/0", "DarknessLevelAbsolute//40065/0"}},
    {3, {"DarknessLevelRelative//40065/0"}},
    {4, {"UsePrinterSpeedSettings//40065/0", "SpeedPrint//40065/0"}},
    {5, {"UseDoubleHeat/citizen/40065/0"}},
    {6, {"EpsonUseDefaultCMY/epson/40065/0"}},
    {7,
     {"EpsonBlackCMYRatio/epson/40065/0", "EpsonColorCorrectionMode/epson/40065/0",
      "EpsonUseCurrentBarWidth/epson/40069/0", "EpsonBarWidth/epson/40069/0"}},
    {8, {"EpsonMaintenanceMode/epson/40069/0"}},
    {9,
     {"EpsonBiDirecationalPrint/epson/40069/0", "EpsonAutoSuction/epson/40069/0",
      "EpsonSuctionStrength/epson/40069/0", "InkDryingTime/epson/40069/0"}},
    {10, {"SpeedSlew//40065/0", "SpeedBackfeed//40065/0", "GraphicsEncoding//40065/0"}},
    {11, {"PrintMethod//40066/0"}},
    {12,
     {"MediaType//40066/0", "FeedMode//40066/0", "CutPause//40066/0", "PauseAfterCut//40066/0",
      "Interval//40066/0"}},
    {13, {"SetTopAdjustment//40066/0", "TopAdjustmentValue//40066/0"}},
    {14, {"SetRestPositionAdjustment//40066/0", "RestPositionAdjustmentValue//40066/0"}},
    {15, {"EpsonMediaCoatingType/epson/40066/0", "EpsonSetBeepAfterJob/epson/40066/0"}},
    {16, {"PrintQuality/epson/40070/0"}},
    {17,
     {"EpsonPaperFeedAdjustment/epson/40066/0", "EpsonSetBorderlessPrinting/epson/40066/0",
      "EpsonSetFeatherEdges/epson/40066/0"}},
    {18, {"Backfeed//40066/0", "BackfeedPercentage//40066/0"}},
    {19, {"GapHeight//40066/0"}},
    {20,
     {"KioskCutMargin//40067/0", "KioskUncutAmount//40067/0", "KioskCurrentPage//40067/0",
      "KioskNewPage//40067/0", "KioskRetractTimeout//40067/0", "KioskLoopLength//40067/0",
      "KioskWallCompensation//40067/0", "KioskPresentLength//40067/0"}},
    {21,
     {"Brightness/epson/10620/0",
      "Contrast/epson/10620/0",
      "Saturation/epson/10620/0",
      "Cyan/epson/10620/0",
      "Magenta/epson/10620/0",
      "Yellow/epson/10620/0",
      "EnumerateAllProfiles/epson/10474/0",
      "InputProfile/epson/10474/0",
      "Intent/epson/10474/0",
      "PrinterProfile/epson/10474/0",
      "SpotColorTable/epson/10623/0",
      "SpotColorSampleReferenceR/epson/40096/8",
      "SpotColorSampleReferenceG/epson/40096/8",
      "SpotColorSampleReferenceB/epson/40096/8",
      "HueStepSize/epson/40096/8",
      "HueSteps/epson/40096/8",
      "SaturationStepSize/epson/40096/8",
      "SaturationSteps/epson/40096/8",
      "LuminanceStepSize/epson/40096/8",
      "LuminanceSteps/epson/40096/8",
      "SpotColorPrintWarningThreshold/epson/40096/8"}},
    {22,
     {"Require7BitCompatibleData//40137/8", "ControlPrefix//40137/8", "FormatPrefix//40137/8",
      "HexDataPrefix//40137/8"}},
    {23,
     {"ReprintAfterError//40137/8", "DetectMissingLabel//40137/8", "RTCTimeMode//40137/8",
      "TimeInterval//40137/8", "FirmwareVersion//40137/8", "PowerUp//40092/8",
      "HeadClose//40092/8"}},
};

// Steps of each kind of model, read off the step conditions.
const std::vector<int> kZplSteps = {1, 2, 3, 4, 10, 11, 12, 13, 14, 22, 23};
// Differs from kZplSteps only in step 18, the backfeed controls, which sits between 14 and 22. The
// position counts, because the expected strings are built in list order and compared as a
// sequence.
const std::vector<int> kZplBackfeedSteps = {1, 2, 3, 4, 10, 11, 12, 13, 14, 18, 22, 23};

// Sets the CW-C flag without any language feature, a mix that no row of kCases holds. The partner
// test below uses it to get a slew speed list without the printer-speed box.
const char kCwcWithoutEscLabel[] = R"({"Model": {"Manufacturer": "Epson", "~CWC6xxxModel": true,
    "~Mode.Slew.Speed": true}})";

// One model and the steps it should go through. A non-null shipped name decides the source and
// entry is then ignored, so a row fills one and leaves the other null.
struct Case {
    const char* what;
    const wchar_t* shipped;  // or null for the inline entry
    const char* entry;
    std::vector<int> steps;
};

// The steps of a row are both the set and the order expected. In the double-heat row, step 5
// between 4 and 10 puts UseDoubleHeat after SpeedPrint and before SpeedSlew; the same controls
// registered in another order would fail. A new condition in the registration needs a row that
// meets it and one that does not.
const Case kCases[] = {
    {"default ZPL model with ~JS", L"QZ Default ZPL", nullptr, kZplBackfeedSteps},
    {"RV100", L"QZ RV100", nullptr, kZplBackfeedSteps},
    {"RV103", L"QZ RV103", nullptr, kZplBackfeedSteps},
    {"RV200", L"QZ RV200", nullptr, kZplBackfeedSteps},
    {"RV203", L"QZ RV203", nullptr, kZplBackfeedSteps},
    {"RV300", L"QZ RV300", nullptr, kZplBackfeedSteps},
    {"RV303", L"QZ RV303", nullptr, kZplBackfeedSteps},
    {"double heat without CPL-ZPL gets no double-heat box", L"QZ Industrial 300 RFID", nullptr,
     kZplBackfeedSteps},
    {"kiosk model without ~JS",
     L"QZ Kiosk 203",
     nullptr,
     {1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 22, 23}},
    {"Argox media feed gets the gap height",
     L"Argox PPLZ 203",
     nullptr,
     {1, 2, 3, 4, 10, 11, 12, 13, 14, 19, 22, 23}},
    {"CPL-ZPL without double heat", L"Citizen CPLZ 203", nullptr, kZplSteps},
    {"GZPL", L"Godex GZPL 203", nullptr, kZplSteps},
    {"Korrand ZPL", L"Korrand ZPL 203", nullptr, kZplSteps},
    {"HPRT ZPL", L"HPRT ZPL 203", nullptr, kZplSteps},
    {"Gprinter ZPL", L"Gprinter ZPL 203", nullptr, kZplSteps},
    {"CW-C4xxx: no rest position, darkness method, speeds or power-up",
     L"Epson CW-C4000",
     nullptr,
     {1, 3, 6, 7, 9, 12, 15, 16, 19, 21, 22}},
    {"CW-C6xxx", L"Epson CW-C6000", nullptr, {1, 3, 6, 7, 9, 12, 14, 15, 16, 19, 21, 22}},
    {"ESC/Label without CW-C",
     nullptr,
     R"({"Model": {"Manufacturer": "Epson"}, "Features": {"~Language.ESCLabel": true}})",
     {1, 3, 4, 7, 8, 12, 14, 15, 17, 22}},
    {"CPL-ZPL with double heat",
     nullptr,
     R"({"Model": {"Manufacturer": "Citizen"},
         "Features": {"~Language.CPLZ": true, "~Command.DoubleHeat": true}})",
     {1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 22, 23}},
};

// Flattens what a control reports about itself into the notation of kSteps. An empty namespace
// leaves two slashes in a row, as in "DarknessMethod//40065/0", so the field count stays the same
// and a lost namespace shows up as a difference.
std::string Describe(PrintPropertyControl& control) {
    PrintPropertyControlConfig config;
    control.GetControlConfiguration(config);
    return config.Key + "/" + config.Namespace.ToUtf8() + "/" + std::to_string(config.GroupId) +
           "/" + std::to_string(config.Flags);
}

}  // namespace

// Checks two things for each case: the sequence of controls seen at registration, and that the
// block entries hold exactly those controls. The second part is what proves that a control the
// model lacks leaves its entry null.
TEST(ControlRegistration, EachModelGetsItsStepsInOrderAndTheOtherEntriesStayNull) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A new bench for each case keeps the controls and record of one model from leaking into
        // the next.
        auto bench = c.shipped ? ControlBench::Shipped(c.shipped) : ControlBench::Inline(c.entry);
        std::vector<std::string> expected;
        // Steps 1 and 2, for example, give three strings: UsePrinterDarkness, DarknessMethod and
        // DarknessLevelAbsolute. The lookup uses at(), so a step number missing from kSteps throws
        // instead of passing as an empty step.
        for (int step : c.steps)
            expected.insert(expected.end(), kSteps.at(step).begin(), kSteps.at(step).end());

        // A vector keeps the order and any repeats, so a control registered twice makes the
        // comparison fail; the set next to it only answers whether a pointer was made.
        std::vector<std::string> registered;
        std::set<PrintPropertyControl*> made;
        // The listener has to be in place before Start, since registration happens in there and is
        // not replayed afterwards. It captures the two local containers by reference.
        PrintPropertyControlGroup_Bindings::SetListener([&](PrintPropertyControl& control) {
            registered.push_back(Describe(control));
            made.insert(&control);
        });
        bench->Start();
        // The listener is shared by the whole process while its captures live for one pass of the
        // loop. Left installed, a later registration would write into destroyed containers.
        PrintPropertyControlGroup_Bindings::SetListener(nullptr);
        EXPECT_EQ(expected, registered);
        bench->CommitAll();  // every control of the model initialises and commits

        // Every entry points at a control made for it, or is null.
        std::set<PrintPropertyControl*> stored;
        // Read after Start, when the entries have been filled.
        PropertyControlBlock& block = bench->Block();
// Expanded once for each entry of the control list; kind is part of the list's format and not
// needed here. Null entries are skipped. The check inside says that a stored pointer was
// registered, and the equality after the list says that no registered control was left without an
// entry.
#define CHECK_ENTRY(name, kind)                                                                    \
    if (PrintPropertyControl* control = block.name) {                                              \
        stored.insert(control);                                                                    \
        EXPECT_TRUE(made.count(control)) << #name;                                                 \
    }
        ZPL_PROPERTY_CONTROLS(CHECK_ENTRY)
#undef CHECK_ENTRY
        EXPECT_EQ(made, stored);
    }
}

TEST(ControlRegistration, EveryControlDescribesItselfWithItsLabel) {
    // Labels of a few controls of every family, and the options the darkness levels carry.
    auto bench = ControlBench::Shipped(L"QZ Default ZPL");
    // The entries copied into the table below are pointers, so the controls must exist before the
    // table is built.
    bench->Start();
    // What one control should report. The option is 7 for the two darkness levels, whose rows
    // carry kOptionDarknessLevel, and 0 for the others in this table.
    struct Expect {
        PrintPropertyControl* control;
        uint32_t label;
        int32_t option;
        const char* keyword;
        const char* aliases;
    };
    const Expect expects[] = {
        {bench->Block().DarknessLevelAbsolute, IDS_LABEL_DARKNESS_ABSOLUTE, 7,
         "Ptxcn_PrintDarkness", ""},
        {bench->Block().DarknessLevelRelative, IDS_LABEL_DARKNESS_RELATIVE, 7, "", ""},
        {bench->Block().SpeedPrint, IDS_LABEL_SPEED_PRINT, 0, "Ptxcn_PrintSpeed",
         "ZPLTestSpeedPrint,ZPLTestSpeed"},
        {bench->Block().FeedMode, IDS_LABEL_FEED_MODE, 0, "", ""},
        {bench->Block().FirmwareVersion, IDS_LABEL_FIRMWARE_VERSION, 0, "", ""},
    };
    for (const Expect& e : expects) {
        // A fatal check, because the next lines call through the pointer; a null entry ends the
        // test here.
        ASSERT_NE(nullptr, e.control);
        // Declared inside the loop so that a field one control leaves alone cannot show the value
        // of the control before it.
        PrintPropertyControlConfig config;
        e.control->GetControlConfiguration(config);
        SCOPED_TRACE(config.Key);
        EXPECT_EQ(e.label, config.LabelId);
        // The label and group are only ids; resolving them also catches an id that has no text in
        // the string table.
        EXPECT_FALSE(bench->Text(config.LabelId).IsEmpty());
        EXPECT_FALSE(bench->Text(config.GroupId).IsEmpty());
        EXPECT_EQ(e.option, config.Option);
        EXPECT_EQ(e.keyword, config.Keyword.ToUtf8());
        EXPECT_EQ(e.aliases, config.Aliases);
        EXPECT_EQ(0, config.DelayedFlags);
    }
}

TEST(ControlRegistration, AMissingPartnerCountsAsAnUncheckedBoxOrAListSelectingNothing) {
    // CW-C without ESC/Label gets the slew speed but not the printer-speed box it follows,
    // and the media controls but not the kiosk ones the feed mode refreshes.
    auto bench = ControlBench::Inline(kCwcWithoutEscLabel);
    bench->Start();
    // Both checks set the scene: the box must be absent and its follower present, or the next
    // expectation would say nothing about missing partners.
    ASSERT_EQ(nullptr, bench->Control<PropertyControl_UseSpeedSettings>());
    ASSERT_NE(nullptr, bench->Control<PropertyControl_SpeedSlew>());
    // The absent box counts as unchecked and the entry turns the slew speed on, so SpeedSlew's
    // condition is true on both sides.
    EXPECT_TRUE(bench->Control<PropertyControl_SpeedSlew>()->IsEnabled());
    // Applying the value also refreshes the kiosk partners this model lacks. Getting to the next
    // line shows that this is harmless, and the record shows that the choice was still stored.
    ControlBench::Apply(*bench->Control<PropertyControl_FeedMode>(), 1);
    EXPECT_EQ(1, bench->Record().FeedMode);

    // Controls attached without a UI data object reach no partner at all.
    PropertyControl_Interval interval;
    PrintPropertyControlFactory& factory = bench->Ui().GetPropertyControlFactory();
    // The qualified name calls the base's version directly, past any override further down, so the
    // control gets the factory but no UI data object.
    interval.PrintPropertyControl_Range::AttachDriverObjects(factory);
    interval.Initialize();
    EXPECT_FALSE(interval.IsEnabled());  // no pause list: it selects nothing
    // Asking for a partner without a UI data object gives null and does not fail.
    EXPECT_EQ(nullptr, interval.Partner<PropertyControl_CutPause>());
}
