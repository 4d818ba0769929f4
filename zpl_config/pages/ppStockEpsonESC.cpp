// ppStockEpsonESC: the stock page of ESC/Label models outside CW.
#include "ppStockEpsonESC.h"

#include "EscLabelControls.h"
#include "EscLabelPageIds.h"
#include "MediaControls.h"
#include "PageItems.h"
#include "PageTable.h"
#include "EscLabelModel.h"

// Shows and commits the stock settings, with the shared post-print and rest-position rows
// delegated to m_rows. Command commits a change at once and marks what has to be shown again, and
// Refresh refills the marked parts or, when full, the whole page. Init must run first to bind the
// controls and chain the triggers. Borderless printing and feather edges are treated as one group,
// so a click on either refills both.
ppStockEpsonESC::~ppStockEpsonESC() = default;

std::string ppStockEpsonESC::HelpTopic() const {
    return pages::HelpTopicOf("ppStockEpsonESC");
}

void ppStockEpsonESC::Init() {
    ExtPrintTicketDialogPage::Init();
    const extmodel* model = ExtModelOf(*this);
    m_rows.Bind(*this, model && model->SupportsFullPeelOffMode());
    m_mediaType.Bind(this, IDC_ESC_MEDIA_TYPE);
    m_coating.Bind(this, IDC_ESC_COATING);
    m_borderless.Bind(this, IDC_ESC_BORDERLESS);
    m_featherEdges.Bind(this, IDC_ESC_FEATHER_EDGES);
    m_paperFeed.Bind(this, IDC_ESC_PAPER_FEED);
    m_postPrint.Chain(m_rest);
    m_paperFeedTrigger.Clear();
    m_borderlessChanged = false;
}

void ppStockEpsonESC::Refresh(bool full) {
    PrintTicketDialogPage& ticket = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    m_refreshing = true;
    // Commits for the group stay off while the controls are filled, and m_refreshing keeps the
    // paper feed edit's EN_UPDATE from being taken for typing. Both are undone at the end, so the
    // code between must not return early.
    ticket.DisableCommits(GetGroup());
    if (full || m_paperFeedTrigger.IsSet())
        ticket.InitializeDialogControl(m_paperFeed, c.EpsonPaperFeedAdjustment);  // stays set
    if (full || m_borderlessChanged) {
        ticket.InitializeDialogControl(m_borderless, c.EpsonSetBorderlessPrinting);
        // The feather edges control is updated before its check box is filled, so the box shows
        // the state that follows the borderless choice. The pointer can be null, hence the test
        // before the call.
        if (c.EpsonSetFeatherEdges)
            static_cast<PrintPropertyControl*>(c.EpsonSetFeatherEdges)->UpdateControl();
        ticket.InitializeDialogControl(m_featherEdges, c.EpsonSetFeatherEdges);
        m_borderlessChanged = false;
    }
    // These two lists are filled by a full refresh alone. A choice made in them is already on show
    // and changes no other control of this page.
    if (full) {
        ticket.InitializeDialogControl(m_coating, c.EpsonMediaCoatingType);
        ticket.InitializeDialogControl(m_mediaType, c.MediaType);
    }
    if (full || m_postPrint.IsSet()) {
        m_rows.FillPostPrint(*this, ticket, c, full);
        m_postPrint.Clear();
    }
    if (full || m_rest.IsSet())
        m_rows.FillRestPosition(ticket, c);  // the trigger stays set
    ticket.EnableCommits(GetGroup());
    m_refreshing = false;
}

bool ppStockEpsonESC::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    PrintTicketDialogPage& ticket = *m_ticketDialogPage;
    PropertyControlBlock& c = *m_controls;
    // The shared rows get each message first. If they handle it, the switch is skipped, so an id
    // served there must not be expected below.
    if (m_rows.Command(id, code, m_refreshing, ticket, c, m_postPrint, m_rest))
        return true;
    switch (id) {
    case IDC_ESC_MEDIA_TYPE:
        return code == CBN_SELCHANGE && ticket.CommitFromDialog(m_mediaType, c.MediaType);
    case IDC_ESC_COATING:
        return code == CBN_SELCHANGE && ticket.CommitFromDialog(m_coating, c.EpsonMediaCoatingType);
    case IDC_ESC_BORDERLESS:
    case IDC_ESC_FEATHER_EDGES:
        if (code != BN_CLICKED)
            return false;
        if (id == IDC_ESC_BORDERLESS)
            ticket.CommitFromDialog(m_borderless, c.EpsonSetBorderlessPrinting);
        else
            ticket.CommitFromDialog(m_featherEdges, c.EpsonSetFeatherEdges);
        // Set for either box, whatever the commit returned, so the next refresh shows both as
        // their property controls hold them.
        m_borderlessChanged = true;
        return true;
    case IDC_ESC_PAPER_FEED:
        // Text typed by the user is committed with each change. Losing the focus commits nothing
        // and just marks the edit, so that the next refresh shows the stored value.
        if (code == EN_UPDATE && !m_refreshing && TypedByUser(m_paperFeed))
            return ticket.CommitFromDialog(m_paperFeed, c.EpsonPaperFeedAdjustment);
        if (code == EN_KILLFOCUS)
            m_paperFeedTrigger.Set();
        return false;
    default:
        return false;
    }
}
