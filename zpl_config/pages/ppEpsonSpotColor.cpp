// ppEpsonSpotColor: the table list, the editor's opening and the delete shift.
#include "ppEpsonSpotColor.h"

#include "PageProcedure.h"
#include "PageTable.h"
#include "UserData.h"
#include "extmodel.h"
#include "PageServices.h"

#include "ColorPageIds.h"

#include <windows.h>

#include <vector>

// Keeps the list on screen in step with the spot-colour tables the model stores. Command opens the
// editor or marks a deletion; the next Refresh carries the deletion out, rebuilds the list and
// selects the row in m_selected. List position and table index are the same number, and the
// editor's record, the delete shift and the index left for the options page all depend on that.
// m_record carries a table to the editor and must stay in place while its dialog is open. Apply
// and Cancel leave their result in the owner's user data before they go on to prtpage.
ppEpsonSpotColor::~ppEpsonSpotColor() = default;

void ppEpsonSpotColor::Init() {
    ExtPrintTicketDialogPage::Init();
    m_tables.Bind(this, IDC_SPOT_TABLES);
    m_new.Bind(this, IDC_SPOT_NEW);
    m_edit.Bind(this, IDC_SPOT_EDIT);
    m_delete.Bind(this, IDC_SPOT_DELETE);
    m_refreshTables = false;
    m_deleteTable = false;
    // The options page's list holds one entry ("none") before the first table.
    uintptr_t fromOptions = 0;
    // Stays -1, no selection, when the options page left no address. Otherwise its position 0
    // gives -1 and its position 3 gives table 2.
    m_selected = -1;
    if (GetOwner() && GetOwner()->GetUserData(pages::kSPIndexFromOptions, fromOptions) &&
        fromOptions != 0)
        m_selected = *reinterpret_cast<const int*>(fromOptions) - 1;
}

// Copies each later table one index down, then drops the last. Deleting table 1 of four copies 2
// to 1 and 3 to 2, then deletes index 3. Without a model or a selection there is nothing to do,
// which counts as success.
bool ppEpsonSpotColor::DeleteSelectedTable() {
    PageServices* ui = PageServicesOf(GetOwner());
    extmodel* model = ui ? ui->GetExtModel() : nullptr;
    const int position = m_tables.GetSelection();
    if (!model || position < 0)
        return true;
    OStringArray names;
    model->FindSpotColorTable(nullptr, &names, nullptr, nullptr);
    const int count = names.GetCount();
    // Move by index: names may repeat (without regard to case), data must not be mixed up.
    for (int i = position; i + 1 < count; ++i) {
        OString name;
        uint32_t size = 0;
        // Sized for the largest table, since the real size is known only after the read; the save
        // then passes on just that size.
        std::vector<uint8_t> data(extmodel::kSpotColorTableMaxBytes);
        if (!model->ReadSpotColorTable(i + 1, &name, &size, data.data()) ||
            !model->SaveSpotColorTable(i, name.c_str(), size, data.data())) {
            Message(IDS_SPOT_TABLE_NOT_SAVED, IDS_SPOT_COLOR_CAPTION, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    // By now the last index holds either a table already copied down or, if no move was needed,
    // the selected table itself.
    if (count > 0)
        model->DeleteSpotColorTable(count - 1);
    return true;
}

void ppEpsonSpotColor::Refresh(bool full) {
    if (m_ticketDialogPage)
        m_ticketDialogPage->DisableCommits(GetGroup());
    // Must run before the list is cleared, because DeleteSelectedTable takes the table's position
    // from the list's selection.
    if (m_deleteTable) {
        DeleteSelectedTable();
        m_selected = 0;
    }
    if (full || m_refreshTables || m_deleteTable) {
        m_tables.Clear();
        PageServices* ui = PageServicesOf(GetOwner());
        if (extmodel* model = ui ? ui->GetExtModel() : nullptr) {
            OStringArray names;
            model->FindSpotColorTable(nullptr, &names, nullptr, nullptr);
            for (int i = 0; i < names.GetCount(); ++i)
                m_tables.Add(names[i], i);
        }
        // After a deletion m_selected is 0: the first table is selected, or none when the list is
        // now empty, as 0 is not below a count of 0.
        m_tables.SetSelection(m_selected < m_tables.GetCount() ? m_selected : -1);
        m_refreshTables = false;
        m_deleteTable = false;
    }
    // Edit and delete work on the selected table: nothing to do without one.
    const bool selected = m_tables.GetSelection() >= 0;
    m_edit.Enable(selected);
    m_delete.Enable(selected);
    if (m_ticketDialogPage)
        m_ticketDialogPage->EnableCommits(GetGroup());
}

// Lends the editor the address of m_record for the length of this modal call. Without an owner the
// result is -1, which the caller does not take for IDOK.
INT_PTR ppEpsonSpotColor::OpenEditor() {
    if (!GetOwner())
        return -1;
    pages::ScopedUserData record(*GetOwner(), pages::kCreateSpotColor, &m_record);
    return DialogModal(L"DLG_EPSON_CREATE_SPOT_COLOR_TABLE",
                       &PageProcedure<ppEpsonCreateSpotColor>);
}

bool ppEpsonSpotColor::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    if (code != BN_CLICKED)
        return false;
    switch (id) {
    case IDC_SPOT_NEW: {
        m_record.Edit = SpotColorEditRecord::kNewTable;
        // Indexes run without gaps from 0, so the count is the first free one: with three tables
        // stored, the new one gets index 3.
        m_record.Index = m_tables.GetCount();
        m_record.Name = OString();
        const INT_PTR result = OpenEditor();
        uintptr_t saved = 0;
        // The editor names the record's index, which lives here: the key goes with the dialog.
        if (result == IDOK && GetOwner()->GetUserData(pages::kSpotColorIndex, saved) && saved)
            m_selected = *reinterpret_cast<const int32_t*>(saved);
        if (GetOwner())
            GetOwner()->RemoveUserData(pages::kSpotColorIndex);
        m_refreshTables = true;
        return true;
    }
    case IDC_SPOT_EDIT: {
        const int position = m_tables.GetSelection();
        if (position < 0)
            return false;
        m_record.Edit = SpotColorEditRecord::kEditTable;
        m_record.Name = m_tables.GetItemText(position);
        m_record.Index = position;
        OpenEditor();
        if (GetOwner())
            GetOwner()->RemoveUserData(pages::kSpotColorIndex);
        m_selected = m_tables.GetSelection();
        return true;
    }
    case IDC_SPOT_DELETE:
        if (m_tables.GetSelection() < 0)
            return false;
        if (Message(IDS_SPOT_DELETE_TABLE, IDS_SPOT_COLOR_CAPTION, MB_YESNO | MB_ICONQUESTION) ==
            IDYES) {
            // Only marks the work; the selection must stay as it is until Refresh has used it.
            m_refreshTables = true;
            m_deleteTable = true;
        }
        return true;
    default:
        return false;
    }
}

void ppEpsonSpotColor::Apply() {
    // With nothing selected this hands over -1, the same value as Cancel.
    if (GetOwner())
        GetOwner()->SetUserData(pages::kSPIndex, static_cast<uintptr_t>(static_cast<intptr_t>(
                                                     m_tables.GetSelection())));
    prtpage::Apply();
}

void ppEpsonSpotColor::Cancel() {
    if (GetOwner())
        GetOwner()->SetUserData(pages::kSPIndex, static_cast<uintptr_t>(static_cast<intptr_t>(-1)));
    prtpage::Cancel();
}

std::string ppEpsonSpotColor::HelpTopic() const {
    return pages::HelpTopicOf("ppEpsonSpotColor");
}
