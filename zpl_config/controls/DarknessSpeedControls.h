// Controls of how dark and how fast the printer prints and how graphics reach it: the
// printer's own darkness and speeds, the darkness method and levels, the print, slew and
// backfeed speeds, the graphics encoding and the double-heat option. All live in the record.
#pragma once

#include "ExtPrintPropertyControl.h"

// Ticked means the printer's own darkness applies; the record stores the opposite in
// kFlagOwnDarkness. Its update touches no state of its own and only refreshes the controls that
// depend on it.
class PropertyControl_UsePrinterDarkness : public ExtPrintPropertyControl_CheckBox {
public:
    // A pointer to member, not to a control: it names the entry of this class and needs a block to
    // yield the control. It must match the class, or a lookup would return some other control.
    static constexpr auto kBlockEntry = &PropertyControlBlock::UsePrinterDarkness;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Chooses which of the two levels is shown. It is inert on ESC/Label models.
class PropertyControl_DarknessMethod : public ExtPrintPropertyControl_Radio {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::DarknessMethod;
    // Option values of the radio list, matching kFlagDarknessAbsolute being set (1) or clear (0).
    static const int32_t kAbsolute = 1;
    static const int32_t kRelative = 0;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Shown only while the method is enabled and set to absolute.
class PropertyControl_DarknessLevelAbsolute : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::DarknessLevelAbsolute;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Follows the method except on ESC/Label models, where it is always shown.
class PropertyControl_DarknessLevelRelative : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::DarknessLevelRelative;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// The speed counterpart of the darkness box, with the same inversion towards kFlagOwnSpeeds.
class PropertyControl_UseSpeedSettings : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::UseSpeedSettings;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// The one speed list whose items also carry the model's native code.
class PropertyControl_SpeedPrint : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::SpeedPrint;
    static const wchar_t* const kNativeValueProperty;  // "NativeVal": the model's speed code
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Enabled only when the model has a slew speed and the printer-speed box is not ticked.
class PropertyControl_SpeedSlew : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::SpeedSlew;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Works like the slew list but depends on the model's backfeed support.
class PropertyControl_SpeedBackfeed : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::SpeedBackfeed;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Depends on no other control, hence no UpdateControl here.
class PropertyControl_GraphicsEncoding : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::GraphicsEncoding;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Its flag is a two-bit field: either bit reads as on, and a commit leaves at most the lower one
// set.
class PropertyControl_CitizenUseDoubleHeat : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::CitizenUseDoubleHeat;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};
