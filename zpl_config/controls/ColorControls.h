// Colour controls of ColorWorks printers: the printer's default CMY and the black-to-CMY
// ratio, colour correction, six colour adjustments, the ICC colour-management choices and the
// spot-colour table.
#pragma once

#include "ExtPrintPropertyControl.h"

#include "ColorProfilesMap.h"

#include <memory>

// Limits and step of the six colour adjustments.
struct ColorAdjustmentRange {
    static const int32_t kMinimum = -25;
    static const int32_t kMaximum = 25;
    static const int32_t kStep = 5;
};

// The values Cyan, Magenta and Yellow share.
class PropertyControl_EpsonColorRangeValues : public ExtPrintPropertyControl_Range {
protected:
    int32_t m_minimum = ColorAdjustmentRange::kMinimum;
    int32_t m_maximum = ColorAdjustmentRange::kMaximum;
    int32_t m_step = ColorAdjustmentRange::kStep;
};

class PropertyControl_EpsonUseDefaultCMY : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonUseDefaultCMY;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_EpsonBlackCMYratio : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonBlackCMYratio;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_EpsonColorCorrectionMode : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonColorCorrectionMode;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_Brightness : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Brightness;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
    int32_t m_minimum = ColorAdjustmentRange::kMinimum;
    int32_t m_maximum = ColorAdjustmentRange::kMaximum;
    int32_t m_step = ColorAdjustmentRange::kStep;
};

class PropertyControl_Contrast : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Contrast;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
    int32_t m_minimum = ColorAdjustmentRange::kMinimum;
    int32_t m_maximum = ColorAdjustmentRange::kMaximum;
    int32_t m_step = ColorAdjustmentRange::kStep;
};

class PropertyControl_Saturation : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Saturation;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
    int32_t m_minimum = ColorAdjustmentRange::kMinimum;
    int32_t m_maximum = ColorAdjustmentRange::kMaximum;
    int32_t m_step = ColorAdjustmentRange::kStep;
};

class PropertyControl_Cyan : public PropertyControl_EpsonColorRangeValues {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Cyan;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_Magenta : public PropertyControl_EpsonColorRangeValues {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Magenta;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_Yellow : public PropertyControl_EpsonColorRangeValues {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Yellow;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_EnumerateAllProfiles : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EnumerateAllProfiles;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_InputProfile : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::InputProfile;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;

private:
    std::unique_ptr<ColorProfilesMap> m_profiles;  // made at the first initialisation
};

class PropertyControl_Intent : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Intent;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_PrinterProfile : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::PrinterProfile;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;
    PropertyControl_PrinterProfile();
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;

private:
    std::unique_ptr<ColorProfilesMap> m_profiles;  // made at the first initialisation
    OString m_automaticId;                         // the "Automatic Selection" item's
};

class PropertyControl_SpotColorTable : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::SpotColorTable;
    void GetControlConfiguration(PrintPropertyControlConfig& config) override;

protected:
    void Initialize_Derived() override;
    void Initialize_DelayedConfig() override;
    void Commit_Derived(int32_t commitType) override;

private:
    void FillTables();  // the same for both initialisations
};
