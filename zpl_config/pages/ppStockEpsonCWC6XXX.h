// ppStockEpsonCWC6XXX: the stock page of CW-C6xxx and CW-C4xxx models: media type, coating,
// print quality, post-print action, cut or pause and interval, pause after cut, beep, rest
// position (not on CW-C4xxx), gap height, and the ink model read from the printer. Every
// change is committed at once. Runs on the UI thread of its sheet.
#pragma once

#include "EscLabelStockRows.h"
#include "ExtPrintTicketDialogPage.h"
#include "UControl.h"

#include <cstdint>

class ppStockEpsonCWC6XXX : public ExtPrintTicketDialogPage {
public:
    ~ppStockEpsonCWC6XXX() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    bool SetActive() override;
    std::string HelpTopic() const override;

private:
    void ChangeCoating();
    void ReadInkModel();

    EscLabelStockRows m_rows;
    UComboBox_Data<int> m_mediaType, m_coating, m_quality;
    UText m_qualityLabel, m_qualityNote, m_restUnit, m_gapLabel, m_inkLabel, m_inkModel;
    UEdit_Measurement m_gapHeight;
    UButton m_readInkModel;
    UTrigger m_postPrint, m_gap, m_rest;
    bool m_refreshing = false;
    bool m_coatingChanged = false;
    bool m_qualityChanged = false;
    bool m_inkModelChanged = false;
};
