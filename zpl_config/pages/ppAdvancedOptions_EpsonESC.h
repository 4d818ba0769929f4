// ppAdvancedOptions_EpsonESC: the advanced options dialog of the ESC/Label options page: bar
// width, and bidirectional printing, suction and ink drying time on CW models or head
// maintenance on the others. Items change the property controls only; OK commits them and
// Cancel reloads them. Runs on the UI thread of the dialog.
#pragma once

#include "ExtPrintTicketDialogPage.h"
#include "LinkedSlider.h"
#include "UControl.h"

#include <cstdint>

class ppAdvancedOptions_EpsonESC : public ExtPrintTicketDialogPage {
public:
    ~ppAdvancedOptions_EpsonESC() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    void Apply() override;
    void Cancel() override;
    std::string HelpTopic() const override;

private:
    UCheckBox m_usePrinterBarWidth, m_bidirectional, m_autoSuction;
    LinkedSlider m_barWidth, m_suction;
    UText m_barWidthLabel;
    UEdit m_inkDrying;
    UComboBox_Data<int> m_headMaintenance;
    UText m_headMaintenanceLabel, m_headMaintenanceNote;
    // The labels of the CW items.
    UText m_printDirectionLabel, m_suctionModeLabel, m_suctionLabel, m_weakLabel, m_strongLabel,
        m_inkDryingLabel, m_inkDryingUnit;
    bool m_barWidthChanged = false;
    bool m_suctionChanged = false;
};
