// ppStock: the media ("stock") page of every model that does not speak ESC/Label: print
// method, media type, gap height, post-print action with its cut or pause option and
// interval, pause after cut, backfeed with its percentage, and the label-top and
// rest-position adjustments. Every change is committed into the record at once; on kiosk
// printers its button opens the kiosk cutter dialog (ppKioskSettings).
// Runs on the UI thread of the page's window.
#pragma once

#include "ExtPrintTicketDialogPage.h"
#include "UControl.h"

#include <cstdint>
#include <string>

class extmodel;

class ppStock : public ExtPrintTicketDialogPage {
public:
    static constexpr const wchar_t* kTemplate = L"PAGE_STOCK";

    ppStock() = default;
    ~ppStock() override;

    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    std::string HelpTopic() const override;

private:
    void RefreshMedia();
    void RefreshGapHeight();
    void RefreshPostPrint(bool full);
    void RefreshBackfeed();
    void RefreshTopAdjustment();
    void RefreshRestPosition();
    // An edit's text changed: committed at once unless the page fills it itself.
    bool CommitTyped(uint16_t id);
    void SetTriggerOfEdit(uint16_t id);
    bool FeedModeCuts() const;

    UComboBox_Data<int> m_printMethod;
    UText m_printMethodLabel;
    UComboBox_Data<int> m_mediaType;
    UText m_mediaTypeLabel;
    UEdit_Measurement m_gapHeight;
    UText m_gapHeightLabel;
    UComboBox_Data<int> m_feedMode;
    UText m_feedModeLabel;
    UComboBox_Data<short int> m_cutPause;
    UText m_cutPauseLabel;
    UEdit m_interval;
    UText m_intervalLabel;
    UCheckBox m_pauseAfterCut;
    UComboBox_Data<int> m_backFeed;
    UEdit m_backfeedPercentage;
    UCheckBox m_setTop;
    UEdit_Measurement m_top;
    UCheckBox m_setRestPosition;
    UEdit_Measurement m_restPosition;
    UButton m_kioskOptions;

    const extmodel* m_model = nullptr;  // the page's model, set by Init
    bool m_kiosk = false;
    bool m_refreshing = false;
    bool m_mediaChanged = false;  // the gap-height group is filled again
    UTrigger m_postPrintChanged;  // chained to m_restPositionChanged
    UTrigger m_backfeedChanged;
    UTrigger m_topChanged;
    UTrigger m_restPositionChanged;
};
