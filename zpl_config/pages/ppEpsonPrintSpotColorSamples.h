// ppEpsonPrintSpotColorSamples: the grid of spot-colour samples around a reference colour
// (opened by the table editor with an entry's colour, or by its printer action with grey):
// the reference's red, green and blue with its HSL text and a swatch, the step size and number
// of steps of hue, saturation and luminance, and the label count that asks before printing.
// The edits only set their controls; OK (after the question for a large grid) commits the ten
// and prints; Cancel reloads them. Runs on the UI thread of its window.
#pragma once

#include "ExtPrintTicketDialogPage.h"

#include "OString.h"
#include "UControl.h"

class ppEpsonPrintSpotColorSamples : public ExtPrintTicketDialogPage {
public:
    static const int kEdits = 10;  // red, green, blue, the six steps, the warning threshold

    ~ppEpsonPrintSpotColorSamples() override;
    bool OnDrawItem(const DRAWITEMSTRUCT* item) override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    void Apply() override;
    void Cancel() override;
    bool VerifyOkay() override;
    std::string HelpTopic() const override;

    // The HSL text of a colour: "HSL(0°, 100%, 50%)" for red.
    static OString HslText(int red, int green, int blue);

private:
    // The edit's control (null when the model has none), in the commit order.
    PrintPropertyControl_Range* Control(int index) const;
    int Value(int index) const;
    void ShowHsl();
    void RedrawSwatch() const;
    // The grid as the framework's samples take it.
    OString Description() const;

    UEdit m_edits[kEdits];
    UText m_hsl;
    UControl m_swatch;
    UButton m_defaultSteps;

    bool m_refreshing = false;
    bool m_editRefresh[kEdits] = {};
    bool m_swatchRefresh = false;
};
