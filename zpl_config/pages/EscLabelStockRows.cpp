// The rows both ESC/Label stock pages share.
#include "EscLabelStockRows.h"

#include "EscLabelControls.h"
#include "EscLabelPageIds.h"
#include "MediaControls.h"
#include "PageItems.h"
#include "StockPageIds.h"
#include "extconfig.h"
#include "prtpage.h"

void EscLabelStockRows::Bind(const prtpage& page, bool fullPeelOff) {
    m_feedMode.Bind(&page, IDC_ESC_POST_PRINT);
    m_cutPause.Bind(&page, IDC_ESC_CUT_PAUSE);
    m_cutPauseLabel.Bind(&page, IDC_ESC_CUT_PAUSE_LABEL);
    m_interval.Bind(&page, IDC_ESC_INTERVAL);
    m_intervalLabel.Bind(&page, IDC_ESC_INTERVAL_LABEL);
    m_pauseAfterCut.Bind(&page, IDC_ESC_PAUSE_AFTER_CUT);
    m_beep.Bind(&page, IDC_ESC_BEEP_AFTER_JOB);
    m_setRestPosition.Bind(&page, IDC_ESC_SET_REST_POSITION);
    m_restPosition.Bind(&page, IDC_ESC_REST_POSITION);
    m_hidePauseAfterCut = fullPeelOff;
    if (fullPeelOff)
        m_pauseAfterCut.Show(false);
}

void EscLabelStockRows::FillPostPrint(const prtpage& page, PrintTicketDialogPage& ticket,
                                      PropertyControlBlock& controls, bool full) {
    if (full)
        ticket.InitializeDialogControl(m_feedMode, controls.FeedMode);
    ticket.InitializeDialogControl(m_pauseAfterCut, controls.PauseAfterCut);
    if (m_hidePauseAfterCut)
        m_pauseAfterCut.Show(false);  // the control's own state would show it again
    ticket.InitializeDialogControl(m_beep, controls.EpsonSetBeepAfterJob);
    ticket.InitializeDialogControl(m_cutPause, controls.CutPause);
    const int32_t feedMode = controls.FeedMode ? controls.FeedMode->GetSelectedOption() : 0;
    const bool cutting = feedMode == extconfig::kFeedCut || feedMode == extconfig::kFeedPartialCut;
    m_cutPauseLabel.SetText(page.GetString(cutting ? IDS_STOCK_CUT_LABEL : IDS_STOCK_PAUSE_LABEL));
    m_intervalLabel.Enable(controls.CutPause &&
                           controls.CutPause->GetSelectedOption() == extconfig::kPauseInterval);
    ticket.InitializeDialogControl(m_interval, controls.Interval);
}

void EscLabelStockRows::FillRestPosition(PrintTicketDialogPage& ticket,
                                         PropertyControlBlock& controls) {
    ticket.InitializeDialogControl(m_setRestPosition, controls.SetRestPositionAdjustment);
    ticket.InitializeDialogControl(m_restPosition, controls.RestPositionAdjustmentValue);
}

void EscLabelStockRows::HideRestPosition() const {
    m_setRestPosition.Show(false);
    m_restPosition.Show(false);
}

bool EscLabelStockRows::Command(uint16_t id, uint16_t code, bool refreshing,
                                PrintTicketDialogPage& ticket, PropertyControlBlock& controls,
                                UTrigger& postPrint, UTrigger& rest) {
    switch (id) {
    case IDC_ESC_POST_PRINT:
    case IDC_ESC_CUT_PAUSE:
        if (code != CBN_SELCHANGE)
            return false;
        if (id == IDC_ESC_POST_PRINT)
            ticket.CommitFromDialog(m_feedMode, controls.FeedMode);
        else
            ticket.CommitFromDialog(m_cutPause, controls.CutPause);
        postPrint.Set();
        return true;
    case IDC_ESC_INTERVAL:
        if (code == EN_UPDATE && !refreshing && TypedByUser(m_interval))
            return ticket.CommitFromDialog(m_interval, controls.Interval);
        if (code == EN_KILLFOCUS)
            postPrint.Set();
        return false;
    case IDC_ESC_PAUSE_AFTER_CUT:
        return code == BN_CLICKED &&
               ticket.CommitFromDialog(m_pauseAfterCut, controls.PauseAfterCut);
    case IDC_ESC_BEEP_AFTER_JOB:
        return code == BN_CLICKED && ticket.CommitFromDialog(m_beep, controls.EpsonSetBeepAfterJob);
    case IDC_ESC_SET_REST_POSITION:
        if (code != BN_CLICKED)
            return false;
        ticket.CommitFromDialog(m_setRestPosition, controls.SetRestPositionAdjustment);
        rest.Set();
        return true;
    case IDC_ESC_REST_POSITION:
        if (code == EN_UPDATE && !refreshing && TypedByUser(m_restPosition))
            return ticket.CommitFromDialog(m_restPosition, controls.RestPositionAdjustmentValue);
        if (code == EN_KILLFOCUS)
            rest.Set();
        return false;
    default:
        return false;
    }
}
