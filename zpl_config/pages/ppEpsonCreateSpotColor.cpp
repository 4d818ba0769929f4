// ppEpsonCreateSpotColor: the six colour edits, the swatches, the entry list and saving.
#include "ppEpsonCreateSpotColor.h"

#include "PageProcedure.h"
#include "PageTable.h"
#include "UserData.h"
#include "extmodel.h"
#include "PageServices.h"
#include "ppEpsonPrintSpotColorSamples.h"
#include "ppSpotColorTableName.h"

#include "ColorPageIds.h"
#include "FrameworkStrings.h"

#include <windows.h>

#include <algorithm>

namespace {
// The position in this table is the channel index used throughout the page: 0-2 are the first
// colour's red, green and blue, 3-5 the second's. kSpinIds, kEntryByte, m_edits and m_values must
// keep the same order.
const int kEditIds[ppEpsonCreateSpotColor::kChannels] = {
    IDC_SPOT_FIRST_RED,  IDC_SPOT_FIRST_GREEN,  IDC_SPOT_FIRST_BLUE,
    IDC_SPOT_SECOND_RED, IDC_SPOT_SECOND_GREEN, IDC_SPOT_SECOND_BLUE};
const int kSpinIds[ppEpsonCreateSpotColor::kChannels] = {
    IDC_SPOT_FIRST_RED_SPIN,  IDC_SPOT_FIRST_GREEN_SPIN,  IDC_SPOT_FIRST_BLUE_SPIN,
    IDC_SPOT_SECOND_RED_SPIN, IDC_SPOT_SECOND_GREEN_SPIN, IDC_SPOT_SECOND_BLUE_SPIN};
const int kChannelMax = 255;
// Where each channel sits in an entry: the first colour at 0-2, the second at 4-6.
const int kEntryByte[ppEpsonCreateSpotColor::kChannels] = {0, 1, 2, 4, 5, 6};
// Column widths in percent of the list's width: number, first colour, second colour.
const int kColumnPercent[] = {18, 40, 40};

// Here first is a byte offset within the entry, 0 or 4, not a channel index. With bytes 4-6
// holding 10, 20 and 30, an offset of 4 gives "10,20,30".
OString ColorText(const SpotColorEntry& entry, int first) {
    return OString::Format(L"%d,%d,%d", entry[first], entry[first + 1], entry[first + 2]);
}
}  // namespace

ppEpsonCreateSpotColor::~ppEpsonCreateSpotColor() = default;

void ppEpsonCreateSpotColor::Init() {
    ExtPrintTicketDialogPage::Init();
    for (int i = 0; i < kChannels; ++i) {
        m_edits[i].Bind(this, kEditIds[i]);
        m_edits[i].SetInt(0);
        m_spins[i].Bind(this, kSpinIds[i]);
        m_spins[i].SetRange(0, kChannelMax);
        m_values[i] = 0;
        m_editRefresh[i] = false;
    }
    m_printSamples.Bind(this, IDC_SPOT_PRINT_SAMPLES);
    m_add.Bind(this, IDC_SPOT_ADD);
    m_remove.Bind(this, IDC_SPOT_REMOVE);
    m_ok.Bind(this, IDOK);
    m_firstSwatch.Bind(this, IDC_SPOT_FIRST_SWATCH);
    m_secondSwatch.Bind(this, IDC_SPOT_SECOND_SWATCH);
    m_entryList.Bind(this, IDC_SPOT_ENTRIES);
    m_entryList.SetFullRowSelect();
    const int width = m_entryList.GetClientWidth();
    const uint32_t titles[] = {IDS_NO, IDS_SPOT_COLUMN_FIRST, IDS_SPOT_COLUMN_SECOND};
    for (size_t column = 0; column < 3; ++column)
        m_entryList.AddColumn(GetString(titles[column]), width * kColumnPercent[column] / 100);

    // The record travels as an integer in the owner's user data. The page keeps only the pointer
    // and does not own it, so the record must outlive the page: SaveTable writes to its Index and
    // passes on that field's address.
    uintptr_t record = 0;
    if (GetOwner() && GetOwner()->GetUserData(pages::kCreateSpotColor, record))
        m_record = reinterpret_cast<SpotColorEditRecord*>(record);
    m_entries.clear();
    if (m_record && m_record->Edit == SpotColorEditRecord::kEditTable) {
        m_tableName = m_record->Name;
        SetText(m_tableName);
        PageServices* ui = PageServicesOf(GetOwner());
        uint8_t data[extmodel::kSpotColorTableMaxBytes] = {};
        uint32_t size = 0;
        // If the table cannot be read, the list simply stays empty, and UpdateButtons then keeps
        // OK disabled until an entry is added.
        if (ui && ui->GetExtModel() &&
            ui->GetExtModel()->ReadSpotColorTable(m_record->Index, nullptr, &size, data)) {
            // The division drops an incomplete entry at the end of the data, and the cap keeps the
            // list within kMaxEntries.
            const int count =
                std::min<int>(static_cast<int>(size / sizeof(SpotColorEntry)), kMaxEntries);
            for (int k = 0; k < count; ++k) {
                SpotColorEntry entry;
                std::copy_n(data + k * sizeof(SpotColorEntry), entry.size(), entry.begin());
                AddRow(entry);
            }
        }
    } else {
        m_tableName = OString();
    }
    UpdateButtons();
}

// The entry is stored before its row is made, so the new size is already its number, counting from
// 1. Row k of the list must always match m_entries[k], because removal uses one index for both.
void ppEpsonCreateSpotColor::AddRow(const SpotColorEntry& entry) {
    m_entries.push_back(entry);
    m_entryList.AddRow({OString::FromInt(static_cast<long long>(m_entries.size())),
                        ColorText(entry, 0), ColorText(entry, 4)});
}

void ppEpsonCreateSpotColor::UpdateButtons() {
    const int count = static_cast<int>(m_entries.size());
    m_add.Enable(count < kMaxEntries);
    m_remove.Enable(count > 0);
    m_ok.Enable(count > 0);
}

// Takes a channel index, 0 or 3, unlike ColorText, which takes a byte offset of 0 or 4.
COLORREF ppEpsonCreateSpotColor::Color(int first) const {
    return RGB(m_values[first], m_values[first + 1], m_values[first + 2]);
}

// Paints a swatch from the current m_values, so a colour change shows once the swatch is
// invalidated. Other controls are declined with false.
bool ppEpsonCreateSpotColor::OnDrawItem(const DRAWITEMSTRUCT* item) {
    if (!item || (item->CtlID != IDC_SPOT_FIRST_SWATCH && item->CtlID != IDC_SPOT_SECOND_SWATCH))
        return false;
    HBRUSH brush = CreateSolidBrush(Color(item->CtlID == IDC_SPOT_FIRST_SWATCH ? 0 : 3));
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
    return true;
}

void ppEpsonCreateSpotColor::Refresh(bool full) {
    if (m_ticketDialogPage)
        m_ticketDialogPage->DisableCommits(GetGroup());
    // SetInt below can raise EN_UPDATE, and Command ignores that notification while this flag is
    // set. Without it, the page's own rewrite would be handled as typing.
    m_refreshing = true;
    if (full) {
        InvalidateRect(m_firstSwatch.GetHandle(), nullptr, TRUE);
        InvalidateRect(m_secondSwatch.GetHandle(), nullptr, TRUE);
    }
    for (int i = 0; i < kChannels; ++i) {
        if (!m_editRefresh[i])
            continue;
        m_editRefresh[i] = false;
        m_edits[i].SetInt(m_values[i]);
        // Typing goes on behind the value shown.
        if (HWND edit = m_edits[i].GetHandle())
            SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    }
    m_refreshing = false;
    if (m_ticketDialogPage)
        m_ticketDialogPage->EnableCommits(GetGroup());
}

// Six zero channels add nothing, but one non-zero channel is enough, and duplicates are accepted.
// Values 10, 20, 30, 40, 50, 60 land in bytes 0, 1, 2, 4, 5, 6; byte 3 stays 0.
void ppEpsonCreateSpotColor::AddEntry() {
    if (std::all_of(std::begin(m_values), std::end(m_values), [](uint8_t v) { return v == 0; }))
        return;
    if (static_cast<int>(m_entries.size()) >= kMaxEntries)
        return;
    SpotColorEntry entry = {};
    for (int i = 0; i < kChannels; ++i)
        entry[kEntryByte[i]] = m_values[i];
    AddRow(entry);
    UpdateButtons();
}

void ppEpsonCreateSpotColor::RemoveSelectedEntries() {
    // Runs from the bottom up so that a deletion does not shift rows still to be checked. With
    // rows 1 and 3 selected, row 3 goes first and row 1 keeps its index in both the list and
    // m_entries.
    for (int row = m_entryList.GetCount() - 1; row >= 0; --row) {
        if (!m_entryList.IsSelected(row))
            continue;
        m_entryList.DeleteRow(row);
        m_entries.erase(m_entries.begin() + row);
    }
    // Closes the gaps in the number column, which holds text written when each row was added.
    for (int row = 0; row < m_entryList.GetCount(); ++row)
        m_entryList.SetCellText(row, 0, OString::FromInt(row + 1));
    UpdateButtons();
}

bool ppEpsonCreateSpotColor::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    for (int i = 0; i < kChannels; ++i) {
        if (id != kEditIds[i])
            continue;
        if (code == EN_UPDATE && !m_refreshing) {
            const int typed = m_edits[i].GetInt(0);
            // Capping comes before the narrowing to a byte: 300 becomes 255 and is flagged for
            // rewriting, whereas a bare cast would turn it into 44.
            const int value = std::max(0, std::min(typed, kChannelMax));
            m_values[i] = static_cast<uint8_t>(value);
            // Only a capped value is shown back at once: rewriting what the user is typing
            // would move the caret under the next key.
            if (value != typed)
                m_editRefresh[i] = true;
            InvalidateRect((i < 3 ? m_firstSwatch : m_secondSwatch).GetHandle(), nullptr, TRUE);
            return true;
        }
        // On leaving the field, the stored value is flagged to be written back at the next
        // Refresh, so the text then matches m_values.
        if (code == EN_KILLFOCUS) {
            m_editRefresh[i] = true;
            return false;
        }
        return false;
    }
    if (code != BN_CLICKED)
        return false;
    switch (id) {
    case IDC_SPOT_ADD:
        AddEntry();
        return true;
    case IDC_SPOT_REMOVE:
        RemoveSelectedEntries();
        return true;
    case IDC_SPOT_PRINT_SAMPLES: {
        if (!GetOwner())
            return false;
        // The samples dialog gets a pointer to this member copy of the first colour. The scoped
        // entry lives to the end of the block and so covers the whole modal call.
        std::copy_n(m_values, 3, m_referenceColor);
        pages::ScopedUserData reference(*GetOwner(), pages::kReferenceColor, m_referenceColor);
        DialogModal(L"DLG_EPSON_PRINT_SAMPLES", &PageProcedure<ppEpsonPrintSpotColorSamples>);
        return false;
    }
    default:
        return false;
    }
}

// Packs the entries back to back, the same layout Init reads, and stores them under m_tableName.
// False means nothing was saved, and VerifyOkay passes that result on.
bool ppEpsonCreateSpotColor::SaveTable() {
    PageServices* ui = PageServicesOf(GetOwner());
    extmodel* model = ui ? ui->GetExtModel() : nullptr;
    if (!model || !m_record)
        return false;
    std::vector<uint8_t> data;
    const size_t count = std::min<size_t>(m_entries.size(), kMaxEntries);
    for (size_t k = 0; k < count; ++k)
        data.insert(data.end(), m_entries[k].begin(), m_entries[k].end());
    // A table of that name is replaced where it stands.
    const int existing = model->FindSpotColorTable(m_tableName.c_str(), nullptr, nullptr, nullptr);
    // When no table has this name, the Index already in the record is used.
    if (existing >= 0)
        m_record->Index = existing;
    if (!model->SaveSpotColorTable(m_record->Index, m_tableName.c_str(),
                                   static_cast<uint32_t>(data.size()), data.data())) {
        Message(IDS_SPOT_TABLE_NOT_SAVED, IDS_SPOT_COLOR_CAPTION, MB_OK | MB_ICONERROR);
        return false;
    }
    // Set only after a successful save. It hands over the address of the record's Index, not a
    // copy, so the record must still exist when the value is read.
    GetOwner()->SetUserData(pages::kSpotColorIndex, reinterpret_cast<uintptr_t>(&m_record->Index));
    return true;
}

// A new table needs a name first: the name dialog receives a pointer to m_tableName, and any
// result but IDOK stops here with nothing saved. An edited table goes straight to SaveTable under
// the name loaded by Init.
bool ppEpsonCreateSpotColor::VerifyOkay() {
    if (!GetOwner() || !m_record)
        return false;
    if (m_record->Edit == SpotColorEditRecord::kNewTable) {
        pages::ScopedUserData name(*GetOwner(), pages::kTableName, &m_tableName);
        if (DialogModal(L"DLG_EPSON_TABLE_NAME", &PageProcedure<ppSpotColorTableName>) != IDOK)
            return false;
    }
    return SaveTable();
}

std::string ppEpsonCreateSpotColor::HelpTopic() const {
    return pages::HelpTopicOf("ppEpsonCreateSpotColor");
}
