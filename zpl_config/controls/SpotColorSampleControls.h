// Range controls of the spot-colour sample grid of ColorWorks printers: the reference colour,
// the hue, saturation and luminance steps and the warning threshold, kept in the printer's
// registry. Each class has its creator and configuration here; its behaviour comes with the
// spot-colour samples.
#pragma once

#include "ExtPrintPropertyControl.h"

class PropertyControl_SpotColorSampleReferenceR : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &ExtControlBlock::SpotColorSampleReferenceR;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
};

class PropertyControl_SpotColorSampleReferenceG : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &ExtControlBlock::SpotColorSampleReferenceG;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
};

class PropertyControl_SpotColorSampleReferenceB : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &ExtControlBlock::SpotColorSampleReferenceB;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
};

class PropertyControl_HueStepSize : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &ExtControlBlock::HueStepSize;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
};

class PropertyControl_HueSteps : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &ExtControlBlock::HueSteps;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
};

class PropertyControl_SaturationStepSize : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &ExtControlBlock::SaturationStepSize;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
};

class PropertyControl_SaturationSteps : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &ExtControlBlock::SaturationSteps;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
};

class PropertyControl_LuminanceStepSize : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &ExtControlBlock::LuminanceStepSize;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
};

class PropertyControl_LuminanceSteps : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &ExtControlBlock::LuminanceSteps;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
};

class PropertyControl_SpotColorPrintWarningThreshold : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &ExtControlBlock::SpotColorPrintWarningThreshold;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
};
