// Spot-colour sample ranges on the bench: stored values fitted into their ranges, missing
// ones at their defaults, and written on every commit.
#include "ControlBench_test_support.h"
#include "SpotColorSampleControls.h"
#include "ZplSettings.h"

#include <gtest/gtest.h>

using controltest::ControlBench;

TEST(SpotColorSampleControls, StoredValuesAreFittedAndMissingOnesTakeTheirDefaults) {
    auto bench = ControlBench::Shipped(L"Epson CW-C6000");
    PrinterRegistry registry = bench->Registry();
    registry.SetInt(ZplSettings::kSampleHueStepSize, 90);
    registry.DeleteValue(ZplSettings::kSampleSaturationStepSize);
    registry.SetInt(ZplSettings::kSampleColorReferenceR, -3);
    bench->Start();

    const struct {
        const char* what;
        PrintPropertyControl_Range* range;
        int32_t minimum, maximum, defaultValue, current;
    } cases[] = {
        {"hue step size 90", bench->Control<PropertyControl_HueStepSize>(), 1, 45, 5, 45},
        {"hue steps missing", bench->Control<PropertyControl_HueSteps>(), 0, 4, 1, 1},
        {"saturation step size deleted", bench->Control<PropertyControl_SaturationStepSize>(), 1,
         25, 10, 10},
        {"saturation steps", bench->Control<PropertyControl_SaturationSteps>(), 0, 4, 2, 2},
        {"luminance step size", bench->Control<PropertyControl_LuminanceStepSize>(), 1, 25, 10, 10},
        {"luminance steps", bench->Control<PropertyControl_LuminanceSteps>(), 0, 4, 2, 2},
        {"reference red -3", bench->Control<PropertyControl_SpotColorSampleReferenceR>(), 0, 255,
         127, 0},
        {"reference green", bench->Control<PropertyControl_SpotColorSampleReferenceG>(), 0, 255,
         127, 127},
        {"reference blue", bench->Control<PropertyControl_SpotColorSampleReferenceB>(), 0, 255, 127,
         127},
        {"warning threshold", bench->Control<PropertyControl_SpotColorPrintWarningThreshold>(), 1,
         100, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(nullptr, c.range);
        EXPECT_EQ(c.minimum, c.range->GetMinimum());
        EXPECT_EQ(c.maximum, c.range->GetMaximum());
        EXPECT_EQ(c.defaultValue, c.range->GetDefault());
        EXPECT_EQ(1, c.range->GetStep());
        EXPECT_EQ(c.current, c.range->GetCurrentValue());
    }
}

TEST(SpotColorSampleControls, TheWarningThresholdIsFittedIntoOneToAHundred) {
    const struct { int32_t stored, read; } cases[] = {{0, 1}, {150, 100}, {42, 42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        auto bench = ControlBench::Shipped(L"Epson CW-C4000");
        bench->Registry().SetInt(ZplSettings::kSampleWarningThreshold, c.stored);
        bench->Start();
        auto* threshold = bench->Control<PropertyControl_SpotColorPrintWarningThreshold>();
        ASSERT_NE(nullptr, threshold);
        EXPECT_EQ(c.read, threshold->GetCurrentValue());
    }
}

TEST(SpotColorSampleControls, ACommitWritesTheValueEvenWhenNothingChanged) {
    auto bench = ControlBench::Shipped(L"Epson CW-C6000");
    PrinterRegistry registry = bench->Registry();
    registry.SetInt(ZplSettings::kSampleLuminanceSteps, 3);
    bench->Start();
    auto* steps = bench->Control<PropertyControl_LuminanceSteps>();
    ASSERT_NE(nullptr, steps);
    ASSERT_TRUE(registry.DeleteValue(ZplSettings::kSampleLuminanceSteps));
    EXPECT_EQ(-1, registry.GetInt(ZplSettings::kSampleLuminanceSteps, -1));
    ASSERT_TRUE(steps->Commit());
    EXPECT_EQ(3, registry.GetInt(ZplSettings::kSampleLuminanceSteps, -1));

    // A fitted value is written as shown.
    registry.SetInt(ZplSettings::kSampleHueStepSize, 90);
    auto* hue = bench->Control<PropertyControl_HueStepSize>();
    ASSERT_NE(nullptr, hue);
    hue->ResetControl();
    ASSERT_TRUE(hue->Commit());
    EXPECT_EQ(45, registry.GetInt(ZplSettings::kSampleHueStepSize, -1));
}
