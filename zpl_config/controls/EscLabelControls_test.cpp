// ESC/Label print and media controls on the bench: the shipped CW-C entries and an inline
// 600-dpi ESC/Label entry outside the CW-C families.
#include "ColorControls.h"
#include "ControlBench_test_support.h"
#include "EscLabelControls.h"
#include "MediaLists.h"
#include "ZplSettings.h"

#include <gtest/gtest.h>

using controltest::ControlBench;

namespace {

// 600 dpi, ESC/Label, not CW-C; coatings of both kinds.
const char kEscLabel600[] = R"({"Model": {"Manufacturer": "Epson", "ResolutionY": 600,
    "Inkjet": true}, "Features": {"~Language.ESCLabel": true, "~Media.Settings.Coating":
    ["M1:Matte1", "P1:Plain1", "G1:Glossy1"], "~Media.Settings.Coating.Default": "M1",
    "~Color.BlackToCMY.Min": 0, "~Color.BlackToCMY.Max": 100}})";

// Drives the controls as a page would: a bench is built from a model entry, the record is
// prepared, Start loads the controls, Choose changes one and Commit stores it. The tests then
// compare the record with the state of the partner controls, since many of the rules here tie one
// control to another. The record has to be filled before Start, because the controls read it when
// they load. The codes are characters packed into one number, the first one highest: M1 is 0x4D
// and 0x31, so 0x4D31.
const int32_t kM1 = 0x4D31, kP1 = 0x5031, kG1 = 0x4731, kWB1 = 0x574231, kGS1 = 0x475331;

// The margin of 35 dots at 600 dpi (35 x 25400 / 600, rounded).
const int32_t kMargin600 = 1482;

}  // namespace

TEST(EscLabelControls, BorderlessOffStoresTheMarginInAllFourEdgesAndDropsFeatheredEdges) {
    auto bench = ControlBench::Inline(kEscLabel600);
    // A reference to the bench's own record, so the checks further down see what a commit wrote.
    extconfig& record = bench->Record();
    // Zero margins are what makes the borderless box load as checked, and that in turn enables the
    // feather box.
    std::fill(std::begin(record.BorderMargins), std::end(record.BorderMargins), 0);
    record.Flags |= extconfig::kFlagFeatherEdges;
    record.MediaType = 0;
    bench->Start();
    auto* borderless = bench->Control<PropertyControl_EpsonSetBorderlessPrinting>();
    auto* feather = bench->Control<PropertyControl_EpsonSetFeatherEdges>();
    ASSERT_TRUE(borderless && feather);
    EXPECT_TRUE(borderless->IsChecked());
    EXPECT_TRUE(feather->IsChecked());
    EXPECT_TRUE(feather->IsEnabled());

    ControlBench::Choose(*borderless, false);
    ASSERT_TRUE(borderless->Commit());
    for (int32_t margin : record.BorderMargins)
        EXPECT_EQ(kMargin600, margin);
    // Committing the borderless box alone has to clear the flag, reload the feather box and
    // disable it; the feather control is not committed here.
    EXPECT_FALSE(record.Flags & extconfig::kFlagFeatherEdges);
    EXPECT_FALSE(feather->IsChecked());
    EXPECT_FALSE(feather->IsEnabled());
    EXPECT_FALSE(borderless->IsChecked());

    // And back: borderless stores no margins.
    ControlBench::Choose(*borderless, true);
    ASSERT_TRUE(borderless->Commit());
    for (int32_t margin : record.BorderMargins)
        EXPECT_EQ(0, margin);
    EXPECT_TRUE(borderless->IsChecked());
    // Usable again, but not checked again: the commit does not bring back the flag it dropped
    // earlier.
    EXPECT_TRUE(feather->IsEnabled());
}

TEST(EscLabelControls, MarkMediaTypesClearFeatheredEdgesWhenTheyAreCommitted) {
    const struct {
        int16_t mediaType;
        bool kept;
    } cases[] = {{0, true}, {1, true}, {7, false}, {8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mediaType);
        auto bench = ControlBench::Inline(kEscLabel600);
        extconfig& record = bench->Record();
        std::fill(std::begin(record.BorderMargins), std::end(record.BorderMargins), 0);
        // Starts cleared, so a flag found at the end can only come from the commit.
        record.Flags &= ~extconfig::kFlagFeatherEdges;
        record.MediaType = c.mediaType;
        bench->Start();
        auto* feather = bench->Control<PropertyControl_EpsonSetFeatherEdges>();
        ASSERT_NE(nullptr, feather);
        ControlBench::Choose(*feather, true);
        // The commit succeeds for the mark media too; there the validation takes the flag back out
        // of the record.
        ASSERT_TRUE(feather->Commit());
        EXPECT_EQ(c.kept, (record.Flags & extconfig::kFlagFeatherEdges) != 0);
    }
}

TEST(EscLabelControls, PrintQualitiesFollowTheChosenCoating) {
    const struct {
        int32_t coating;
        std::string qualities;
    } cases[] = {
        {kWB1, "0,3,2,1"},   // never 4
        {kM1, "0,3,4,2,1"},  // the speed group
        {kG1, "0,3,4,5"},    // outside it: 5, not 1 or 2
        {kGS1, "0,3,4,5"},
    };
    auto bench = ControlBench::Shipped(L"Epson CW-C4000");
    // Mode 0 keeps the colour mode filter of the CW-C4xxx models out of these lists.
    bench->Record().ColorCorrectionMode = 0;
    bench->Start();
    auto* coating = bench->Control<PropertyControl_EpsonMediaCoatingType>();
    auto* quality = bench->Control<PropertyControl_EpsonPrintQuality>();
    ASSERT_TRUE(coating && quality);
    // The rows share one bench, so each coating replaces the list left by the one before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qualities);
        ASSERT_TRUE(coating->GetOptions().ValidateSelectionValue(c.coating));
        ControlBench::Choose(*coating, c.coating);
        // Checked before the commit as well as after it: the list follows the choice in the
        // coating control and not the stored code.
        EXPECT_EQ(c.qualities, controltest::Values(quality->GetOptions()));
        ASSERT_TRUE(coating->Commit());
        EXPECT_EQ(c.coating, bench->Record().MediaCoatingCode);
        EXPECT_EQ(c.qualities, controltest::Values(quality->GetOptions()));
    }
}

TEST(EscLabelControls, ColorModeThreeOnACWC4000DropsUnmatchedQualitiesAndShowsTheStoredOneAsZero) {
    auto bench = ControlBench::Shipped(L"Epson CW-C4000");
    extconfig& record = bench->Record();
    record.MediaCoatingCode = kM1;
    record.PrintQuality = 3;  // M1 matches class 3: mode 3 is offered
    record.ColorCorrectionMode = 3;
    bench->Start();
    auto* correction = bench->Control<PropertyControl_EpsonColorCorrectionMode>();
    auto* coating = bench->Control<PropertyControl_EpsonMediaCoatingType>();
    auto* quality = bench->Control<PropertyControl_EpsonPrintQuality>();
    ASSERT_TRUE(correction && coating && quality);
    EXPECT_EQ(3, correction->GetSelectedOption());
    // Mode 3 takes 4 and 1 out of the 0,3,4,2,1 that M1 gives otherwise.
    EXPECT_EQ("0,3,2", controltest::Values(quality->GetOptions()));  // M1 in classes 2 and 3
    EXPECT_EQ(3, quality->GetSelectedOption());

    // Plain paper matches classes 1 and 2: the stored 3 is no longer offered and shows 0.
    ControlBench::Choose(*coating, kP1);
    EXPECT_EQ("0,2,1", controltest::Values(quality->GetOptions()));
    EXPECT_EQ(0, quality->GetSelectedOption());

    // Outside mode 3 every quality of the coating is back.
    ControlBench::Choose(*correction, 0);
    // The reset loads the list again, this time without the filter; the coating is still P1, which
    // gives the same full list as M1.
    quality->ResetControl();
    EXPECT_EQ("0,3,4,2,1", controltest::Values(quality->GetOptions()));
}

TEST(EscLabelControls, AutomaticSuctionDisablesTheStrengthAndKeepsIt) {
    auto bench = ControlBench::Shipped(L"Epson CW-C6000");
    bench->Record().Flags &= ~extconfig::kFlagAutoSuction;
    // Differs from the default of 10, so a strength that fell back to its default would show.
    bench->Record().SuctionStrength = 7;
    bench->Start();
    auto* automatic = bench->Control<PropertyControl_EpsonAutoSuction>();
    auto* strength = bench->Control<PropertyControl_EpsonSuctionStrength>();
    ASSERT_TRUE(automatic && strength);
    EXPECT_TRUE(strength->IsEnabled());
    EXPECT_EQ(10, strength->GetDefault());

    ControlBench::Choose(*automatic, true);
    ASSERT_TRUE(automatic->Commit());
    EXPECT_TRUE(bench->Record().Flags & extconfig::kFlagAutoSuction);
    EXPECT_FALSE(strength->IsEnabled());
    EXPECT_EQ(7, strength->GetCurrentValue());
    // A disabled range still commits, and writes back the 7 it kept.
    ASSERT_TRUE(strength->Commit());
    EXPECT_EQ(7, bench->Record().SuctionStrength);
}

TEST(EscLabelControls, BarWidthLimitsComeOnlyFromTheModel) {
    // Without limits only 0 is offered, whatever is stored.
    auto bare = ControlBench::Inline(kEscLabel600);
    bare->Record().BarWidth = 5;
    // Clears the printer-width box, so the range is enabled even though its only value is 0.
    bare->Record().Flags |= extconfig::kFlagOwnBarWidth;
    bare->Start();
    auto* width = bare->Control<PropertyControl_EpsonBarWidth>();
    auto* usePrinter = bare->Control<PropertyControl_EpsonUsePrinterBarWidth>();
    ASSERT_TRUE(width && usePrinter);
    EXPECT_EQ(0, width->GetMinimum());
    EXPECT_EQ(0, width->GetMaximum());
    // The stored 5 is cut down to the upper limit 0.
    EXPECT_EQ(0, width->GetCurrentValue());
    EXPECT_FALSE(usePrinter->IsChecked());
    EXPECT_TRUE(width->IsEnabled());

    // The shipped limits; the printer's own width disables the range.
    auto shipped = ControlBench::Shipped(L"Epson CW-C6000");
    shipped->Record().BarWidth = 5;
    shipped->Start();
    // The pointers are fetched anew because each bench has controls of its own.
    width = shipped->Control<PropertyControl_EpsonBarWidth>();
    usePrinter = shipped->Control<PropertyControl_EpsonUsePrinterBarWidth>();
    ASSERT_TRUE(width && usePrinter);
    EXPECT_EQ(10, width->GetMaximum());
    EXPECT_EQ(5, width->GetCurrentValue());
    ControlBench::Choose(*usePrinter, true);
    ASSERT_TRUE(usePrinter->Commit());
    EXPECT_FALSE(shipped->Record().Flags & extconfig::kFlagOwnBarWidth);
    EXPECT_FALSE(width->IsEnabled());
}

TEST(EscLabelControls, TheCoatingListOfEachModelAndItsMatteInk) {
    const struct {
        const char* what;
        const wchar_t* shipped;
        uint8_t inkModel;
        const wchar_t* setting;
    } cases[] = {
        {"CW-C4000", L"Epson CW-C4000", 0, L"Coating"},
        {"CW-C4000 with matte ink keeps its coatings", L"Epson CW-C4000", 1, L"Coating"},
        {"CW-C6000", L"Epson CW-C6000", 0, L"Coating"},
        {"CW-C6000 with matte ink", L"Epson CW-C6000", 1, L"CoatMatteInk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bench = ControlBench::Shipped(c.shipped);
        // The ink model is set before Start because the coating list is chosen while the control
        // loads. Ink 1 changes the list on the CW-C6000 but not on the CW-C4000.
        ASSERT_TRUE(ZplSettings(bench->Registry()).SetInkModel(c.inkModel));
        bench->Start();
        auto* coating = bench->Control<PropertyControl_EpsonMediaCoatingType>();
        ASSERT_NE(nullptr, coating);
        std::string expected;
        // Joins the packed codes with commas, the form Values returns, so one comparison covers
        // both content and order.
        for (const ListedMedia& media : ListMediaOptions(c.setting, bench->Model()))
            expected += (expected.empty() ? "" : ",") + std::to_string(media.packedCode);
        // Two empty lists would compare equal, so the test insists on at least one coating.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(expected, controltest::Values(coating->GetOptions()));
        EXPECT_EQ(bench->Record().MediaCoatingCode, coating->GetSelectedOption());
    }

    // Outside the CW-C families the two-character code lives in CoatingCode.
    auto bench = ControlBench::Inline(kEscLabel600);
    bench->Start();
    auto* coating = bench->Control<PropertyControl_EpsonMediaCoatingType>();
    ASSERT_NE(nullptr, coating);
    // The order is that of the model entry, and the texts are display names: Matte1 shows as Matte
    // Paper 1.
    EXPECT_EQ("Matte Paper 1|Plain Paper 1|Glossy Paper 1",
              controltest::Texts(coating->GetOptions()));
    ControlBench::Choose(*coating, kP1);
    ASSERT_TRUE(coating->Commit());
    EXPECT_EQ(kP1, bench->Record().CoatingCode);
}
