// Controls of how media is handled: print method, media type, the post-print action (feed
// mode) with its cut pause and interval, backfeed, the label-top and rest-position
// adjustments and the gap height. All live in the record. Several follow the feed mode
// chosen in its list (before it is committed) rather than the stored one, so a page reacts
// at once; the feed mode's update runs that cascade.
#pragma once

#include "ExtPrintPropertyControl.h"
#include "PartnerQuestions.h"

// The choices come from the model. The tests show a thermal-transfer-only model offering -1 and 2,
// while an inkjet model offers only 3 and commits that 3 over a stored 2.
class PropertyControl_PrintMethod : public ExtPrintPropertyControl_DropList {
public:
    // Pointer to this class's own member of the control block, fixed at compile time, so code that
    // knows only the type can find the control. Each class below names a different member; two
    // classes naming the same one would share a slot.
    static constexpr auto kBlockEntry = &PropertyControlBlock::PrintMethod;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_MediaType : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::MediaType;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// The list varies with the model: the tests expect -1, 1, 3, 5 on a kiosk model and -1, 1, 6 on a
// CW-C model with full peel-off. A choice stays in the list until Commit() writes it to the
// record.
class PropertyControl_FeedMode : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::FeedMode;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// One list serves two record fields. With a cutting feed mode it shows and commits CutPause and
// offers 1 to 4; otherwise it works on NonCutPause and may also offer 0.
class PropertyControl_CutPause : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::CutPause;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Without a cutting feed mode the box is clear and disabled, and a commit clears a flag that was
// stored as set.
class PropertyControl_PauseAfterCut : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::PauseAfterCut;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_BackFeed : public ExtPrintPropertyControl_DropList {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::BackFeed;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// Enabled or not by the chosen pause: a pause of 1 shows the interval as 1 and disables it,
// whatever is stored.
class PropertyControl_Interval : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::Interval;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_BackfeedPercentage : public ExtPrintPropertyControl_Range {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::BackfeedPercentage;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_SetTopAdjustment : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::SetTopAdjustment;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// The record holds microns while the model gives its limits in dots, so the limits are converted
// before a stored value is brought into them.
class PropertyControl_TopAdjustmentValue : public ExtPrintPropertyControl_MeasurementBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::TopAdjustmentValue;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_SetRestPositionAdjustment : public ExtPrintPropertyControl_CheckBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::SetRestPositionAdjustment;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

class PropertyControl_RestPositionAdjustmentValue : public ExtPrintPropertyControl_MeasurementBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::RestPositionAdjustmentValue;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};

// The range depends on the model and its resolution, and the enabled state on the media type, so
// both must be known before the stored gap can be shown.
class PropertyControl_GapHeight : public ExtPrintPropertyControl_MeasurementBox {
public:
    static constexpr auto kBlockEntry = &PropertyControlBlock::GapHeight;
    void UpdateControl() override;

protected:
    void Initialize_Derived() override;
    void Commit_Derived(int32_t commitType) override;
};
