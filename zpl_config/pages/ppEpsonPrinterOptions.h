// ppEpsonPrinterOptions: the printer options dialog of ESC/Label models (printer action
// 1016): the three command prefixes and 7-bit data, kept in the printer's "Settings:" values
// rather than in property controls. A prefix is written only when it changed, and only
// when the three can stand together; the UI object's stream then takes the new prefixes.
// Runs on the UI thread of the dialog.
#pragma once

#include "UControl.h"
#include "prtpage.h"

#include <windows.h>

#include <cstdint>

class ppEpsonPrinterOptions : public prtpage {
public:
    ppEpsonPrinterOptions() = default;
    ~ppEpsonPrinterOptions() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    void Apply() override;
    std::string HelpTopic() const override;

private:
    enum { kFormat, kControl, kHex, kPrefixes };
    struct Prefix {
        UComboBox_Data<unsigned char> list;
        uint8_t stored = 0;
        uint8_t current = 0;
    };

    // Writes the prefixes that changed; false (nothing written) when they cannot stand
    // together.
    bool StoreChangedPrefixes();

    Prefix m_prefixes[kPrefixes];
    UButton m_defaults;
    UCheckBox m_sevenBit;
    UText m_colorNote, m_note, m_group;
    HFONT m_font = nullptr;  // the prefix lists' fixed-pitch font, owned
    bool m_sevenBitData = false;
    bool m_refreshing = false;
    bool m_checkBoxChanged = false;
};
