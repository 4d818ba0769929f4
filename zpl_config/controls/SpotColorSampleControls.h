// Range controls of the spot-colour sample grid of ColorWorks printers: the reference colour,
// the hue, saturation and luminance steps and the warning threshold, kept in the printer's
// registry, written on every commit.
#pragma once

#include "ExtPrintPropertyControl.h"

class PropertyControl_SpotColorSampleReferenceR : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::SpotColorSampleReferenceR;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_SpotColorSampleReferenceG : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::SpotColorSampleReferenceG;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_SpotColorSampleReferenceB : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::SpotColorSampleReferenceB;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_HueStepSize : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::HueStepSize;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_HueSteps : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::HueSteps;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_SaturationStepSize : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::SaturationStepSize;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_SaturationSteps : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::SaturationSteps;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_LuminanceStepSize : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::LuminanceStepSize;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_LuminanceSteps : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::LuminanceSteps;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_SpotColorPrintWarningThreshold : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::SpotColorPrintWarningThreshold;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};
