// ppMemoryFormat: the memory dialog of printer action 12 and of the printer file system's
// format operation. The user picks one of the model's memory locations and formats it,
// prints its directory, deletes every file on it or resets the optional memory; each button
// sends its job at once (the erasing ones after a Yes in a question box of the page), and OK
// remembers the location in the printer's settings.
// Runs on the UI thread of the page's window.
#pragma once

#include "UControl.h"
#include "prtpage.h"

#include <cstdint>

class ppMemoryFormat : public prtpage {
public:
    ~ppMemoryFormat() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    void Apply() override;
    std::string HelpTopic() const override;

private:
    // The selected drive letter, 0 for none.
    uint8_t SelectedDrive() const;
    // Yes/No over the page before a job that erases the location's files.
    bool Confirm(uint32_t textId, uint8_t drive);
    // The job of a button (other ids send nothing).
    void Send(int button);

    UComboBox_Data<unsigned char> m_location;
    UText m_locationLabel;
    UButton m_format;
    UButton m_directory;
    UButton m_deleteAll;
    UButton m_reset;
    bool m_selectionChanged = true;
};
