// Controls of printers that speak ESC/Label: colour bar width, head maintenance,
// bidirectional printing, suction, ink drying time, media coating, beep after job, print
// quality, paper-feed adjustment, borderless printing and feathered edges.
#pragma once

#include "ExtPrintPropertyControl.h"

// Declares one class per setting on top of three bases, a check box, a range and a drop list. Each
// class fills in the protected steps: Initialize_Derived loads the control from the record and
// Commit_Derived stores it. Through kBlockEntry a class names its entry in PropertyControlBlock,
// so generic code can go from the type to the entry at compile time. The classes that override
// UpdateControl either depend on another control or feed one.
class PropertyControl_EpsonUsePrinterBarWidth : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonUsePrinterBarWidth;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// The range can be used only while the box for the printer's own width is clear.
class PropertyControl_EpsonBarWidth : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonBarWidth;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_EpsonHeadMaintenanceMode : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonHeadMaintenanceMode;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_EpsonBiDirectional : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonBiDirectional;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Switches the strength range off while checked; committing stores a flag and leaves the stored
// strength alone.
class PropertyControl_EpsonAutoSuction : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonAutoSuction;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_EpsonSuctionStrength : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonSuctionStrength;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_EpsonInkDryingTime : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonInkDryingTime;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// The list of coatings comes from the model. On CW-C models a change here also rebuilds the print
// qualities.
class PropertyControl_EpsonMediaCoatingType : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonMediaCoatingType;
    // Acts on the print quality list and not on this control's own enabled state.
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_EpsonSetBeepAfterJob : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonSetBeepAfterJob;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// The options depend on the coating and, on CW-C4xxx models, on the colour correction mode, so
// they are rebuilt when the control is reset.
class PropertyControl_EpsonPrintQuality : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonPrintQuality;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_EpsonPaperFeedAdjustment : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonPaperFeedAdjustment;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Has no flag of its own: the box is checked when the stored border margin is 0.
class PropertyControl_EpsonSetBorderlessPrinting : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonSetBorderlessPrinting;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Usable only with borderless printing; clearing that box and committing it drops the feather flag
// too.
class PropertyControl_EpsonSetFeatherEdges : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::EpsonSetFeatherEdges;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};
