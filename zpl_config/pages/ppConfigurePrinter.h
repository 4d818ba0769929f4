// ppConfigurePrinter: what the printer does with the media at power-up and when its head
// closes, sent to the printer as a stored configuration when the dialog's OK applies.
// Runs on the UI thread of the dialog's window.
#pragma once

#include "ExtPrintTicketDialogPage.h"
#include "UControl.h"

class ppConfigurePrinter : public ExtPrintTicketDialogPage {
public:
    ~ppConfigurePrinter() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    void Apply() override;
    void Cancel() override;
    std::string HelpTopic() const override;

private:
    UText m_powerUpLabel;
    UComboBox_Data<int> m_powerUp;
    UText m_headCloseLabel;
    UComboBox_Data<int> m_headClose;
    UButton m_defaults;
};
