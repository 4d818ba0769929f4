// ppEpsonColorManagement: the ICC colour-management dialog of ColorWorks printers (colour
// correction mode 1): whether every installed profile is listed, the input profile, the
// rendering intent and the printer profile. The items only set their controls; OK commits
// them, Cancel reloads them from the record. Runs on the UI thread of its window.
#pragma once

#include "ExtPrintTicketDialogPage.h"

#include "UControl.h"

class ppEpsonColorManagement : public ExtPrintTicketDialogPage {
public:
    ~ppEpsonColorManagement() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    void Apply() override;
    void Cancel() override;
    std::string HelpTopic() const override;

private:
    UCheckBox m_enumerateAll;
    UComboBox_Data<int> m_inputProfile;
    UComboBox_Data<int> m_intent;
    UComboBox_Data<int> m_printerProfile;
    UText m_inputProfileLabel;
    UText m_intentLabel;
    UText m_printerProfileLabel;
    bool m_profileListsChanged = false;  // the enumeration choice changed both lists
};
