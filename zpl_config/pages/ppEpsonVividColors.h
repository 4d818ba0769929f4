// ppEpsonVividColors: the colour-adjustment dialog of ColorWorks printers (colour correction
// mode 0): brightness, contrast, saturation, cyan, magenta and yellow on six sliders, each
// showing its value beside it. Moving a slider only sets its control; OK commits the six,
// Cancel reloads them from the record. Runs on the UI thread of its window.
#pragma once

#include "ExtPrintTicketDialogPage.h"

#include "UControl.h"

class ppEpsonVividColors : public ExtPrintTicketDialogPage {
public:
    static const int kAdjustments = 6;

    ~ppEpsonVividColors() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    void Apply() override;
    void Cancel() override;
    std::string HelpTopic() const override;

private:
    // The adjustment's control (null when the model has none), in the commit order.
    PrintPropertyControl_Range* Adjustment(int index) const;

    USlider m_sliders[kAdjustments];
    UText m_labels[kAdjustments];
    UText m_values[kAdjustments];
};
