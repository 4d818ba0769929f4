// ppEpsonSpotColor: the list of stored spot-colour tables with new, edit and delete. Deleting
// a table moves every later table down by one index, so indexes stay without gaps. OK hands
// the chosen table's index to the options page (user data "SPIndex"), Cancel hands it -1.
// Runs on the UI thread of its window.
#pragma once

#include "ExtPrintTicketDialogPage.h"
#include "ppEpsonCreateSpotColor.h"

#include "UControl.h"

class ppEpsonSpotColor : public ExtPrintTicketDialogPage {
public:
    ~ppEpsonSpotColor() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    void Apply() override;
    void Cancel() override;
    std::string HelpTopic() const override;

private:
    // Opens the editor on the record; its result.
    INT_PTR OpenEditor();
    // Removes the selected table, moving the later ones down; false (with a message) when a
    // move failed, which leaves the last table in place.
    bool DeleteSelectedTable();

    UComboBox_Data<int> m_tables;
    UButton m_new;
    UButton m_edit;
    UButton m_delete;

    SpotColorEditRecord m_record;
    int m_selected = -1;
    bool m_refreshTables = false;
    bool m_deleteTable = false;
};
