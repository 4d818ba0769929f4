// ppPrinterOptions: the printer's own settings kept in its registry (reprint after error,
// 7-bit data, missing-label detection, firmware version, the three command prefixes, clock
// mode and update interval). Choices stay in the controls until OK, which refuses a set of
// prefixes the command stream could not tell apart.
// Runs on the UI thread of the dialog's window.
#pragma once

#include "ExtPrintTicketDialogPage.h"
#include "UControl.h"

#include <windows.h>

#include <array>

class ppPrinterOptions : public ExtPrintTicketDialogPage {
public:
    // The fixed-pitch font of the prefix lists, in points.
    static const int kPrefixFontPoints = 9;

    ~ppPrinterOptions() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    void Apply() override;
    void Cancel() override;
    bool VerifyOkay() override;
    std::string HelpTopic() const override;

private:
    // The controls the dialog sets, in the order OK commits them (null where not registered).
    std::array<PrintPropertyControl*, 9> SettingControls() const;
    // Whether the three chosen prefixes may be stored together.
    bool PrefixesAllowed() const;
    void RestoreDefaultPrefixes();

    UCheckBox m_reprint;
    UCheckBox m_sevenBit;
    UCheckBox m_missingLabel;
    UComboBox_Data<int> m_firmware;
    UText m_firmwareLabel;
    UComboBox_Data<unsigned char> m_formatPrefix;
    UComboBox_Data<unsigned char> m_controlPrefix;
    UComboBox_Data<unsigned char> m_hexPrefix;
    UButton m_defaultPrefixes;
    UComboBox_Data<int> m_clockMode;
    UGroupBox m_clockGroup;
    UText m_clockModeLabel;
    UEdit m_interval;
    UText m_intervalLabel;
    UText m_intervalUnit;

    HFONT m_prefixFont = nullptr;  // owned: deleted with the page
    bool m_refreshing = false;
    bool m_clockChanged = false;
};
