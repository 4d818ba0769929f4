// ppStock: the stock page. Each group of items is filled again when its trigger (or, for the
// gap height, the media-changed flag) was set by Command; the post-print trigger passes on to
// the rest-position trigger, whose group depends on the post-print action.
#include "ppStock.h"

#include "MediaControls.h"
#include "PageProcedure.h"
#include "PageTable.h"
#include "ScopedFlag.h"
#include "StockPageIds.h"
#include "extconfig.h"
#include "extmodel.h"
#include "ppKioskSettings.h"

ppStock::~ppStock() = default;

std::string ppStock::HelpTopic() const {
    return pages::HelpTopicOf("ppStock");
}

void ppStock::Init() {
    ExtPrintTicketDialogPage::Init();
    m_printMethod.Bind(this, IDC_STOCK_PRINT_METHOD);
    m_printMethodLabel.Bind(this, IDC_STOCK_PRINT_METHOD_LABEL);
    m_mediaType.Bind(this, IDC_STOCK_MEDIA_TYPE);
    m_mediaTypeLabel.Bind(this, IDC_STOCK_MEDIA_TYPE_LABEL);
    m_gapHeight.Bind(this, IDC_STOCK_GAP_HEIGHT);
    m_gapHeightLabel.Bind(this, IDC_STOCK_GAP_HEIGHT_LABEL);
    m_feedMode.Bind(this, IDC_STOCK_FEED_MODE);
    m_feedModeLabel.Bind(this, IDC_STOCK_FEED_MODE_LABEL);
    m_cutPause.Bind(this, IDC_STOCK_CUT_PAUSE);
    m_cutPauseLabel.Bind(this, IDC_STOCK_CUT_PAUSE_LABEL);
    m_interval.Bind(this, IDC_STOCK_INTERVAL);
    m_intervalLabel.Bind(this, IDC_STOCK_INTERVAL_LABEL);
    m_pauseAfterCut.Bind(this, IDC_STOCK_PAUSE_AFTER_CUT);
    m_backFeed.Bind(this, IDC_STOCK_BACKFEED);
    m_backfeedPercentage.Bind(this, IDC_STOCK_BACKFEED_PERCENTAGE);
    m_setTop.Bind(this, IDC_STOCK_SET_TOP);
    m_top.Bind(this, IDC_STOCK_TOP);
    m_setRestPosition.Bind(this, IDC_STOCK_SET_REST_POSITION);
    m_restPosition.Bind(this, IDC_STOCK_REST_POSITION);
    m_kioskOptions.Bind(this, IDC_STOCK_KIOSK_OPTIONS);

    m_model = dynamic_cast<const extmodel*>(GetModel());
    m_kiosk = m_model && m_model->IsKioskPrinter();
    // The button stands where the backfeed list would be, which kiosk printers leave empty.
    m_kioskOptions.Show(m_kiosk);
    m_kioskOptions.MoveToBounds(m_backFeed);
    m_postPrintChanged.Chain(m_restPositionChanged);
    m_refreshing = false;
    m_mediaChanged = true;  // the first refresh fills the gap height
}

bool ppStock::FeedModeCuts() const {
    return IsCuttingFeedMode(static_cast<const extconfig*>(GetConfig())->FeedMode);
}

void ppStock::Refresh(bool full) {
    if (!m_ticketDialogPage || !m_controls)
        return;
    m_ticketDialogPage->DisableCommits(GetGroup());
    const pages::ScopedFlag refreshing(m_refreshing);
    if (full)
        RefreshMedia();
    if (full || m_mediaChanged)
        RefreshGapHeight();
    if (full || m_postPrintChanged.IsSet())
        RefreshPostPrint(full);
    if (full || m_backfeedChanged.IsSet())
        RefreshBackfeed();
    if (full || m_topChanged.IsSet())
        RefreshTopAdjustment();
    if (full || m_restPositionChanged.IsSet())
        RefreshRestPosition();
    m_ticketDialogPage->EnableCommits(GetGroup());
}

void ppStock::RefreshMedia() {
    PrintTicketDialogPage& dialog = *m_ticketDialogPage;
    m_printMethodLabel.Enable(m_model && m_model->UsesPrintMethod());
    dialog.InitializeDialogControl(m_printMethod, m_controls->PrintMethod, true);
    m_mediaTypeLabel.Enable(m_model && m_model->UsesMediaType());
    dialog.InitializeDialogControl(m_mediaType, m_controls->MediaType, true);
}

void ppStock::RefreshGapHeight() {
    if (!m_model || !m_model->SupportsArgoxMediaFeed()) {
        m_gapHeight.Show(false);
        m_gapHeightLabel.Show(false);
        return;
    }
    const int16_t media = static_cast<const extconfig*>(GetConfig())->MediaType;
    m_gapHeight.Show(true);
    m_gapHeightLabel.Show(true);
    m_gapHeightLabel.Enable(media != extconfig::kMediaPrinter &&
                            media != extconfig::kMediaContinuous);
    m_ticketDialogPage->InitializeDialogControl(m_gapHeight, m_controls->GapHeight);
    m_mediaChanged = false;
}

void ppStock::RefreshPostPrint(bool full) {
    const extconfig* record = static_cast<const extconfig*>(GetConfig());
    PrintTicketDialogPage& dialog = *m_ticketDialogPage;
    m_feedModeLabel.Enable(m_model && m_model->UsesPostPrintAction());
    if (full)
        dialog.InitializeDialogControl(m_feedMode, m_controls->FeedMode, true);
    dialog.InitializeDialogControl(m_pauseAfterCut, m_controls->PauseAfterCut);
    m_cutPauseLabel.Enable(m_model && m_model->UsesPostPrintActionPause());
    dialog.InitializeDialogControl(m_cutPause, m_controls->CutPause, true);
    const bool cuts = FeedModeCuts();
    m_cutPauseLabel.SetText(GetString(cuts ? IDS_STOCK_CUT_LABEL : IDS_STOCK_PAUSE_LABEL));
    if (m_kiosk)
        m_kioskOptions.Enable(cuts);
    const int16_t option = cuts ? record->CutPause : record->NonCutPause;
    m_intervalLabel.Enable(option == extconfig::kPauseInterval);
    // A pause after each label: the list reads the record once more.
    if (option == extconfig::kPauseEachLabel && m_controls->CutPause)
        m_controls->CutPause->Initialize();
    dialog.InitializeDialogControl(m_interval, m_controls->Interval);
    m_postPrintChanged.Clear();
}

void ppStock::RefreshBackfeed() {
    if (m_model && m_model->SupportsJSCommand()) {
        m_ticketDialogPage->InitializeDialogControl(m_backFeed, m_controls->BackFeed, false);
        m_ticketDialogPage->InitializeDialogControl(m_backfeedPercentage,
                                                    m_controls->BackfeedPercentage);
        const bool percentage =
            static_cast<const extconfig*>(GetConfig())->BackFeed == extconfig::kBackfeedPercentage;
        m_backfeedPercentage.Show(percentage);
        WM_Show(IDC_STOCK_BACKFEED_PERCENTAGE_LABEL, percentage);
    } else {
        m_backFeed.Show(false);
        m_backfeedPercentage.Show(false);
        WM_Show(IDC_STOCK_BACKFEED_LABEL, false);
        WM_Show(IDC_STOCK_BACKFEED_PERCENTAGE_LABEL, false);
    }
    m_backfeedChanged.Clear();
}

void ppStock::RefreshTopAdjustment() {
    m_ticketDialogPage->InitializeDialogControl(m_setTop, m_controls->SetTopAdjustment);
    m_ticketDialogPage->InitializeDialogControl(m_top, m_controls->TopAdjustmentValue);
    m_topChanged.Clear();
}

void ppStock::RefreshRestPosition() {
    // Left set: it follows the post-print trigger, which sets it again anyway.
    m_ticketDialogPage->InitializeDialogControl(m_setRestPosition,
                                                m_controls->SetRestPositionAdjustment);
    m_ticketDialogPage->InitializeDialogControl(m_restPosition,
                                                m_controls->RestPositionAdjustmentValue);
}

bool ppStock::CommitTyped(uint16_t id) {
    if (m_refreshing)
        return false;
    PrintTicketDialogPage& dialog = *m_ticketDialogPage;
    switch (id) {
    case IDC_STOCK_TOP:
        return dialog.CommitFromDialog(m_top, m_controls->TopAdjustmentValue);
    case IDC_STOCK_REST_POSITION:
        return dialog.CommitFromDialog(m_restPosition, m_controls->RestPositionAdjustmentValue);
    case IDC_STOCK_INTERVAL:
        return dialog.CommitFromDialog(m_interval, m_controls->Interval);
    case IDC_STOCK_BACKFEED_PERCENTAGE:
        return dialog.CommitFromDialog(m_backfeedPercentage, m_controls->BackfeedPercentage);
    case IDC_STOCK_GAP_HEIGHT:
        return dialog.CommitFromDialog(m_gapHeight, m_controls->GapHeight);
    default:
        return false;
    }
}

void ppStock::SetTriggerOfEdit(uint16_t id) {
    switch (id) {
    case IDC_STOCK_TOP:
        m_topChanged.Set();
        break;
    case IDC_STOCK_REST_POSITION:
        m_restPositionChanged.Set();
        break;
    case IDC_STOCK_INTERVAL:
        m_postPrintChanged.Set();
        break;
    case IDC_STOCK_BACKFEED_PERCENTAGE:
        m_backfeedChanged.Set();
        break;
    case IDC_STOCK_GAP_HEIGHT:
        if (m_model && m_model->SupportsArgoxMediaFeed())
            m_mediaChanged = true;
        break;
    default:
        break;
    }
}

bool ppStock::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    if (!m_ticketDialogPage || !m_controls)
        return false;
    PrintTicketDialogPage& dialog = *m_ticketDialogPage;
    if (code == EN_UPDATE)
        return CommitTyped(id);
    if (code == EN_KILLFOCUS) {
        SetTriggerOfEdit(id);
        return false;
    }
    if (code == CBN_SELCHANGE) {
        switch (id) {
        case IDC_STOCK_PRINT_METHOD:
            dialog.CommitFromDialog(m_printMethod, m_controls->PrintMethod);
            return true;
        case IDC_STOCK_MEDIA_TYPE:
            dialog.CommitFromDialog(m_mediaType, m_controls->MediaType);
            m_mediaChanged = true;
            return true;
        case IDC_STOCK_FEED_MODE:
            dialog.CommitFromDialog(m_feedMode, m_controls->FeedMode);
            m_backfeedChanged.Set();
            m_postPrintChanged.Set();
            return true;
        case IDC_STOCK_CUT_PAUSE:
            dialog.CommitFromDialog(m_cutPause, m_controls->CutPause);
            m_postPrintChanged.Set();
            return true;
        case IDC_STOCK_BACKFEED:
            dialog.CommitFromDialog(m_backFeed, m_controls->BackFeed);
            m_backfeedChanged.Set();
            return true;
        default:
            return false;
        }
    }
    if (code != BN_CLICKED)
        return false;
    switch (id) {
    case IDC_STOCK_PAUSE_AFTER_CUT:
        return dialog.CommitFromDialog(m_pauseAfterCut, m_controls->PauseAfterCut);
    case IDC_STOCK_SET_TOP:
        dialog.CommitFromDialog(m_setTop, m_controls->SetTopAdjustment);
        m_topChanged.Set();
        return true;
    case IDC_STOCK_SET_REST_POSITION:
        dialog.CommitFromDialog(m_setRestPosition, m_controls->SetRestPositionAdjustment);
        m_restPositionChanged.Set();
        return true;
    case IDC_STOCK_KIOSK_OPTIONS:
        // The dialog commits into this page's record on its OK.
        return DialogModal(ppKioskSettings::kTemplate, &PageProcedure<ppKioskSettings>) == IDOK;
    default:
        return false;
    }
}
