// Colour controls of ColorWorks printers: the printer's default CMY and the black-to-CMY
// ratio, colour correction, six colour adjustments, the ICC colour-management choices and the
// spot-colour table.
#pragma once

#include "ExtPrintPropertyControl.h"
#include "extconfig.h"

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

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_EpsonBlackCMYratio : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonBlackCMYratio;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_EpsonColorCorrectionMode : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonColorCorrectionMode;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Brightness, contrast and saturation: a colour adjustment over its record member, with
// limits of its own, enabled while colour correction uses the six adjustments.
template <int16_t extconfig::*Member>
class ColorAdjustmentControl : public ExtPrintPropertyControl_Range {
public:
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
    int32_t m_minimum = ColorAdjustmentRange::kMinimum;
    int32_t m_maximum = ColorAdjustmentRange::kMaximum;
    int32_t m_step = ColorAdjustmentRange::kStep;
};

class PropertyControl_Brightness : public ColorAdjustmentControl<&extconfig::Brightness> {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Brightness;
};

class PropertyControl_Contrast : public ColorAdjustmentControl<&extconfig::Contrast> {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Contrast;
};

class PropertyControl_Saturation : public ColorAdjustmentControl<&extconfig::Saturation> {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Saturation;
};

class PropertyControl_Cyan : public PropertyControl_EpsonColorRangeValues {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Cyan;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_Magenta : public PropertyControl_EpsonColorRangeValues {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Magenta;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_Yellow : public PropertyControl_EpsonColorRangeValues {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Yellow;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_EnumerateAllProfiles : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EnumerateAllProfiles;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_InputProfile : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::InputProfile;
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
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_PrinterProfile : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::PrinterProfile;
    PropertyControl_PrinterProfile();
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;

private:
    std::unique_ptr<ColorProfilesMap> m_profiles;  // made at the first initialisation
    OString m_automaticId;                         // the "Automatic Selection" item's
    bool m_profilesUnlisted = false;  // the list shown wanted profiles that could not be listed
};

class PropertyControl_SpotColorTable : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::SpotColorTable;

protected:
    void Initialize_Derived() override;
    void Initialize_DelayedConfig() override;
    void Commit_Derived(int32_t commitType) override;

private:
    void FillTables();  // the same for both initialisations
};
