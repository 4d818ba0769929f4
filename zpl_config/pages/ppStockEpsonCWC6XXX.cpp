// ppStockEpsonCWC6XXX: the stock page of CW-C6xxx and CW-C4xxx models.
#include "ppStockEpsonCWC6XXX.h"

#include "ColorControls.h"
#include "EscLabelChoices.h"
#include "EscLabelControls.h"
#include "EscLabelPageIds.h"
#include "FrameworkStrings.h"
#include "InfoPageIds.h"
#include "MediaControls.h"
#include "PageItems.h"
#include "PageTable.h"
#include "PrinterQuery.h"
#include "extconfig.h"
#include "EscLabelModel.h"
#include "PageServices.h"

// Fills the page's controls from the property controls in Refresh and commits the user's changes
// back through Command. Messages for the shared rows go to m_rows first, and the rest are handled
// here. Commands leave a trigger or flag behind for whatever must be shown again, and a partial
// refresh refills the marked parts. Init has to come before both, because it binds the controls
// and marks the ink text for its first fill. Changing the coating can also change the media type,
// and the ink model comes from a query to the printer.
ppStockEpsonCWC6XXX::~ppStockEpsonCWC6XXX() = default;

std::string ppStockEpsonCWC6XXX::HelpTopic() const {
    return pages::HelpTopicOf("ppStockEpsonCWC6XXX");
}

void ppStockEpsonCWC6XXX::Init() {
    ExtPrintTicketDialogPage::Init();
    const extmodel* model = ExtModelOf(*this);
    m_rows.Bind(*this, model && model->SupportsFullPeelOffMode());
    m_mediaType.Bind(this, IDC_ESC_MEDIA_TYPE);
    m_coating.Bind(this, IDC_ESC_COATING);
    m_quality.Bind(this, IDC_ESC_PRINT_QUALITY);
    m_qualityLabel.Bind(this, IDC_ESC_PRINT_QUALITY_LABEL);
    m_qualityNote.Bind(this, IDC_ESC_PRINT_QUALITY_NOTE);
    m_restUnit.Bind(this, IDC_ESC_REST_POSITION_UNIT);
    m_gapHeight.Bind(this, IDC_ESC_GAP_HEIGHT);
    m_gapLabel.Bind(this, IDC_ESC_GAP_HEIGHT_LABEL);
    m_inkModel.Bind(this, IDC_ESC_INK_MODEL);
    m_inkLabel.Bind(this, IDC_ESC_INK_MODEL_LABEL);
    m_readInkModel.Bind(this, IDC_ESC_READ_INK_MODEL);
    m_postPrint.Chain(m_rest);
    // The ink text depends on this flag alone, even in a full refresh, so without it the text
    // would stay unfilled until an ink model is read.
    m_inkModelChanged = true;
    if (IsCWC4xxxModel(*this)) {
        // No rest position on these models: print quality takes its row.
        m_rows.HideRestPosition();
        // Both controls take the row of the rest-position check box, which was hidden just above.
        // A hidden control still has its place in the dialog, so it can serve as the anchor, as
        // m_restUnit does for the note.
        m_quality.MoveToRow(m_rows.SetRestPosition());
        m_qualityLabel.MoveToRow(m_rows.SetRestPosition());
        m_restUnit.Show(false);
        m_qualityNote.MoveToRow(m_restUnit);
    }
    m_coatingChanged = false;
    m_qualityChanged = false;
}

void ppStockEpsonCWC6XXX::Refresh(bool full) {
    PrintTicketDialogPage& ticket = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    // Setting an edit's text raises EN_UPDATE just as typing does. This flag lets Command tell the
    // two apart, and it must stay set until the last control is filled.
    m_refreshing = true;
    // Paired with EnableCommits at the end for the same group. A return added between the two
    // would leave commits off and m_refreshing set.
    ticket.DisableCommits(GetGroup());
    if (full || m_coatingChanged) {
        ticket.InitializeDialogControl(m_coating, c.EpsonMediaCoatingType, false);
        m_coatingChanged = false;
    }
    if (full)
        ticket.InitializeDialogControl(m_mediaType, c.MediaType);
    // An ink model code of 0, or no model at all, shows as gloss, and any other code shows as
    // matte. The message box belongs to a partial refresh, so a full fill of the page stays
    // silent.
    if (m_inkModelChanged) {
        const extmodel* model = ExtModelOf(*this);
        const uint32_t inkText =
            model && model->GetInkModel() != 0 ? IDS_INFO_INK_MATTE : IDS_INFO_INK_GLOSS;
        m_inkModel.SetText(GetString(inkText));
        m_inkModelChanged = false;
        if (!full)
            ShowMessageBox(GetString(IDS_INFO_INK_MODEL) + L" " + GetString(inkText),
                           GetString(IDS_ESC_INK_MODEL_CAPTION), MB_ICONINFORMATION | MB_OK);
    }
    if (full || m_postPrint.IsSet()) {
        m_rows.FillPostPrint(*this, ticket, c, full);
        m_postPrint.Clear();
    }
    if (full || m_gap.IsSet()) {
        ticket.InitializeDialogControl(m_gapHeight, c.GapHeight);
        m_gap.Clear();
    }
    if (!IsCWC4xxxModel(*this) && (full || m_rest.IsSet()))
        m_rows.FillRestPosition(ticket, c);  // the trigger stays set
    // Comes after the coating fill, since a coating change marks the quality list for refilling
    // too.
    if (full || m_qualityChanged) {
        ticket.InitializeDialogControl(m_quality, c.EpsonPrintQuality);
        m_qualityChanged = false;
    }
    ticket.EnableCommits(GetGroup());
    m_refreshing = false;
}

// Print quality is refilled whenever the page comes to the front, so a value changed elsewhere in
// the meantime shows here. The refresh is partial, so other parts are refilled only if their own
// trigger or flag is pending.
bool ppStockEpsonCWC6XXX::SetActive() {
    m_qualityChanged = true;
    Refresh(false);
    return true;
}

bool ppStockEpsonCWC6XXX::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    PrintTicketDialogPage& ticket = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    if (m_rows.Command(id, code, m_refreshing, ticket, c, m_postPrint, m_rest))
        return true;
    switch (id) {
    case IDC_ESC_MEDIA_TYPE:
        return code == CBN_SELCHANGE && ticket.CommitFromDialog(m_mediaType, c.MediaType);
    case IDC_ESC_GAP_HEIGHT:
        // Commits while the user types, but not when Refresh writes the text. The refill waits for
        // the focus to leave, so the text is not replaced in the middle of typing.
        if (code == EN_UPDATE && !m_refreshing && TypedByUser(m_gapHeight))
            return ticket.CommitFromDialog(m_gapHeight, c.GapHeight);
        if (code == EN_KILLFOCUS)
            m_gap.Set();
        return false;
    case IDC_ESC_PRINT_QUALITY:
        return code == CBN_SELCHANGE && ticket.CommitFromDialog(m_quality, c.EpsonPrintQuality);
    case IDC_ESC_COATING:
        if (code != CBN_SELCHANGE)
            return false;
        // Returns true even if the user cancels the warning, because the coating and quality lists
        // then still have to be refilled.
        ChangeCoating();
        return true;
    case IDC_ESC_READ_INK_MODEL:
        if (code == BN_CLICKED)
            ReadInkModel();
        return false;
    default:
        return false;
    }
}

void ppStockEpsonCWC6XXX::ChangeCoating() {
    PrintTicketDialogPage& ticket = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    // Both values come from the lists on the page. The coating is the new choice, while its
    // property control still holds the old one until the commit below.
    const int32_t coating = m_coating.GetSelectedData(0);
    const int32_t quality = m_quality.GetSelectedData(0);
    const PropertyControl_EpsonColorCorrectionMode* mode = c.EpsonColorCorrectionMode;
    // The warning needs a colour correction mode that is present, has a selection and equals
    // kCorrectionColorMode. In other modes the coating and quality pair is not checked.
    if (mode && mode->GetOptions().HasSelection() &&
        mode->GetSelectedOption() == extconfig::kCorrectionColorMode &&
        !MatchColorModeCode(coating, quality)) {
        // The page owns the warning, so it stays over the sheet.
        if (Message(IDS_ESC_COATING_NOT_IN_MODE, IDS_ESC_WARNING_CAPTION,
                    MB_ICONWARNING | MB_OKCANCEL) == IDCANCEL) {
            m_coatingChanged = true;  // the next refresh shows the stored values again
            m_qualityChanged = true;
            return;
        }
    }
    ticket.CommitFromDialog(m_coating, c.EpsonMediaCoatingType);
    m_qualityChanged = true;
    // A wristband coating on a CW-C4xxx model moves the media type to wristband, unless the
    // black-mark type is selected, which is kept.
    if (IsCWC4xxxModel(*this) && IsWristbandCoating(coating) && c.MediaType &&
        c.MediaType->GetSelectedOption() != extconfig::kMediaMark) {
        Message(IDS_ESC_WRISTBAND_MEDIA_TYPE, IDS_ESC_WRISTBAND_CAPTION,
                MB_ICONINFORMATION | MB_OK);
        // Windows sends no CBN_SELCHANGE for a selection made by code, so Command would not see
        // this one. It has to be selected first and then committed here.
        m_mediaType.SelectData(extconfig::kMediaEscWristband);
        ticket.CommitFromDialog(m_mediaType, c.MediaType);
    }
}

void ppStockEpsonCWC6XXX::ReadInkModel() {
    PageServices* ui = PageServicesOf(GetOwner());
    Configuration* configuration = ui ? ui->GetConfiguration() : nullptr;
    if (!configuration || !GetOwner()->ValidatePortReadable(this, OString()))
        return;
    // The page is attached for the length of the query and detached again below, both after an
    // answer and after a PrinterQueryException.
    configuration->SetPage(this);
    bool answered = false;
    try {
        // The guard ends with the try block, also when the query throws, so it is gone before the
        // failure message waits for the user.
        PageServices::StreamGuard guard(*ui);
        configuration->QueryInkModel();
        answered = configuration->HasInkModel();
    } catch (const PrinterQueryException&) {
    }
    configuration->SetPage(nullptr);
    // A reply without the ink model's key and letters says nothing: the stored one stays.
    if (!answered) {
        Message(IDS_MEDIA_CONFIGURATION_FAILED, IDS_QUERY_MEDIA_CONFIGURATION,
                MB_ICONERROR | MB_OK);
        return;
    }
    if (extmodel* model = ui->GetExtModel())
        model->SetInkModel(configuration->GetInkModel());
    // Reached only after an answer. The next refresh rewrites the ink text, and a partial one also
    // reports the result in a message box.
    m_inkModelChanged = true;
}
