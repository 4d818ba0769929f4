// ppOptions_EpsonESC: the options page of ESC/Label models: darkness, black-to-CMY ratio,
// colour-correction mode, print speed (not on CW models), default CMY and the spot-colour
// table (CW models only), and the buttons that open the colour dialogs and the advanced
// options. Every change is committed at once. Runs on the UI thread of its sheet.
#pragma once

#include "ExtPrintTicketDialogPage.h"
#include "LinkedSlider.h"
#include "UControl.h"

#include <cstdint>

class ppOptions_EpsonESC : public ExtPrintTicketDialogPage {
public:
    ~ppOptions_EpsonESC() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    bool SetActive() override;
    std::string HelpTopic() const override;

private:
    void OpenColorDialog();
    void OpenSpotColorDialog();

    UCheckBox m_usePrinterDarkness, m_useDefaultCMY, m_useSpeed;
    LinkedSlider m_darkness, m_blackRatio;
    UText m_darknessLabel, m_ratioLabel, m_moreBlackLabel, m_moreCMYLabel;
    UComboBox_Data<int> m_colorMode, m_spotTable;
    UComboBox_Speed m_speed;
    UButton m_colorSettings, m_spotColors, m_advanced;
    UText m_spotTableLabel, m_speedLabel, m_speedUnit;
    bool m_darknessChanged = false;
    bool m_defaultCMYChanged = false;
    bool m_colorModeChanged = false;
    bool m_spotTableChanged = false;
    bool m_speedChanged = false;
    int m_spotTableIndex = -1;  // the table the spot-colour dialog returned, -1: none
};
