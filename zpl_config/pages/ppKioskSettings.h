// ppKioskSettings: the kiosk cutter dialog over the stock page: cut margin and uncut amount,
// what the presenter does with the current and the new page and its retract timeout, and
// the loop, wall-compensation and present lengths. Edits go into the property controls
// only; OK commits them into the stock page's record, Cancel reloads the controls from it.
// Runs on the UI thread of the dialog's window.
#pragma once

#include "ExtPrintTicketDialogPage.h"
#include "UControl.h"

#include <cstdint>
#include <string>

class ppKioskSettings : public ExtPrintTicketDialogPage {
public:
    static constexpr const wchar_t* kTemplate = L"KIOSK_CUTTER_OPTIONS";

    ppKioskSettings() = default;
    ~ppKioskSettings() override;

    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    void Apply() override;
    void Cancel() override;
    std::string HelpTopic() const override;

private:
    bool PartialCut() const;

    UEdit_Measurement m_cutMargin;
    UEdit_Measurement m_uncutAmount;
    UText m_uncutAmountLabel;
    UComboBox_Data<int> m_currentPage;
    UComboBox_Data<int> m_newPage;
    UEdit m_retractTimeout;
    UText m_retractTimeoutLabel;
    UText m_retractTimeoutUnit;
    UEdit_Measurement m_loopLength;
    UText m_loopLengthLabel;
    UEdit_Measurement m_wallCompensation;
    UEdit_Measurement m_presentLength;

    bool m_cutChanged = false;   // cut margin, uncut amount
    bool m_pageChanged = false;  // current and new page, retract timeout
    bool m_loopChanged = false;  // loop length, wall compensation, present length
};
