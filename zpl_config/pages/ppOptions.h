// ppOptions: the options page of darkness, print speeds and graphics encoding. Every change
// is committed at once into its property control and through it into the record. The
// darkness slider edits the relative or the absolute level, as the darkness method says.
// Runs on the UI thread of the page's window.
#pragma once

#include "ExtPrintTicketDialogPage.h"
#include "UControl.h"

class PrintPropertyControl;
class PrintPropertyControl_Range;

class ppOptions : public ExtPrintTicketDialogPage {
public:
    ppOptions() = default;
    ~ppOptions() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    std::string HelpTopic() const override;

protected:
    // The page with the double-heat box (the CPL-ZPL page).
    explicit ppOptions(bool doubleHeatItem) : m_doubleHeatItem(doubleHeatItem) {}

private:
    // The level control the darkness method chooses (null when it is not registered).
    PrintPropertyControl_Range* LevelControl() const;
    // Shows the slider's position in its value item.
    void ShowLevel();
    // A speed list's label, enabled and shown as its list's control.
    void ShowSpeedLabel(int labelId, const PrintPropertyControl* list) const;

    const bool m_doubleHeatItem = false;
    bool m_doubleHeat = false;  // the model has double heat (read at Init)
    UCheckBox m_usePrinterDarkness;
    URadioButton_Data<int> m_darknessMethod;
    UText m_darknessLabel;
    USlider m_level;
    UEdit m_levelValue;
    UCheckBox m_doubleHeatBox;
    UComboBox_Data<int> m_encoding;
    UCheckBox m_useSpeedSettings;
    UComboBox_Speed m_speedPrint;
    UComboBox_Speed m_speedSlew;
    UComboBox_Speed m_speedBackfeed;
    bool m_darknessChanged = false;
    bool m_speedChanged = false;
};
