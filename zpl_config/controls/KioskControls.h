// Controls of a kiosk printer's presenter: cut margin, uncut amount, what happens to the
// current and the new page, retract timeout, loop length, wall compensation and present
// length. They live in the record's kiosk fields, which hold whole millimetres (as the
// presenter command takes them); the boxes show microns.
#pragma once

#include "ExtPrintPropertyControl.h"

// The cut margin box takes 2 to 9 mm, shown as 2000 to 9000 microns. It overrides no UpdateControl
// because no choice elsewhere changes it.
class PropertyControl_CutMargin_Kiosk : public ExtPrintPropertyControl_MeasurementBox {
public:
    // Names the entry of the control block that holds this control. Partner<T>() reads the block
    // through it, so each class that is looked up as a partner needs one, pointing at its own
    // entry.
    static constexpr auto kBlockEntry = &PropertyControlBlock::CutMargin_Kiosk;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Enabled only while the feed mode list selects the partial cut.
class PropertyControl_UncutAmount_Kiosk : public ExtPrintPropertyControl_MeasurementBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::UncutAmount_Kiosk;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Offers 0, 1 and 2; a partial cut disables it and, once committed, brings it back to 0.
class PropertyControl_CurrentPage_Kiosk : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::CurrentPage_Kiosk;
    // Works out the enabled state only; the selection changes when the control is initialized
    // again.
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Depends on two partners: it is open only when the feed mode is not the partial cut and the
// current page is 0.
class PropertyControl_NewPage_Kiosk : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::NewPage_Kiosk;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Enabled for a current page of 2, and stored only when the record holds that 2 at commit.
class PropertyControl_RetractTimeout_Kiosk : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::RetractTimeout_Kiosk;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Enabled for the full cut only.
class PropertyControl_LoopLength_Kiosk : public ExtPrintPropertyControl_MeasurementBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::LoopLength_Kiosk;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Takes 0 to 50 mm, whatever the feed mode.
class PropertyControl_WallCompensation_Kiosk : public ExtPrintPropertyControl_MeasurementBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::WallCompensation_Kiosk;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_PresentLength_Kiosk : public ExtPrintPropertyControl_MeasurementBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::PresentLength_Kiosk;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};
