// ppStockEpsonESC: the stock page of ESC/Label models outside CW: media type, coating,
// post-print action, cut or pause and interval, pause after cut, beep, rest position,
// borderless printing, feather edges and paper feed adjustment. Every change is committed at
// once. Runs on the UI thread of its sheet.
#pragma once

#include "EscLabelStockRows.h"
#include "ExtPrintTicketDialogPage.h"
#include "UControl.h"

#include <cstdint>

class ppStockEpsonESC : public ExtPrintTicketDialogPage {
public:
    ~ppStockEpsonESC() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    std::string HelpTopic() const override;

private:
    EscLabelStockRows m_rows;
    UComboBox_Data<int> m_mediaType, m_coating;
    UCheckBox m_borderless, m_featherEdges;
    UEdit m_paperFeed;
    UTrigger m_postPrint, m_rest, m_paperFeedTrigger;
    bool m_refreshing = false;
    bool m_borderlessChanged = false;
};
