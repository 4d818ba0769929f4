// What the two ESC/Label stock pages share: the post-print group (feed mode, cut or pause
// with its label, interval, pause after cut, beep after job) and the rest-position pair,
// filled and committed the same way on both.
#pragma once

#include "PrintPropertyControl.h"
#include "PrintTicketDialogPage.h"
#include "PropertyControlList.h"
#include "UControl.h"

#include <cstdint>

class prtpage;

class EscLabelStockRows {
public:
    // Binds the items; on full peel-off models pause after cut stays hidden.
    void Bind(const prtpage& page, bool fullPeelOff);
    // Fills the post-print group (list refill of the feed modes only on a full refresh).
    void FillPostPrint(const prtpage& page, PrintTicketDialogPage& ticket,
                       PropertyControlBlock& controls, bool full);
    void FillRestPosition(PrintTicketDialogPage& ticket, PropertyControlBlock& controls);
    void HideRestPosition() const;
    // A command of the shared items (other ids are left alone): true when it changed a
    // setting; postPrint and rest are the triggers it sets.
    bool Command(uint16_t id, uint16_t code, bool refreshing, PrintTicketDialogPage& ticket,
                 PropertyControlBlock& controls, UTrigger& postPrint, UTrigger& rest);

    const UCheckBox& SetRestPosition() const { return m_setRestPosition; }

private:
    UComboBox_Data<int> m_feedMode, m_cutPause;
    UText m_cutPauseLabel, m_intervalLabel;
    UEdit m_interval;
    UEdit_Measurement m_restPosition;
    UCheckBox m_pauseAfterCut, m_beep, m_setRestPosition;
    bool m_hidePauseAfterCut = false;
};
