// ppEpsonCreateSpotColor: the editor of one spot-colour table: entries of a colour in the
// label and the colour printed in its place, typed as red, green and blue (0-255) with a
// swatch of each colour, listed below (at most kMaxEntries); OK saves the table (a new one
// asks for its name first) and tells the opener its index. Runs on the UI thread of its
// window.
#pragma once

#include "ExtPrintTicketDialogPage.h"

#include "OString.h"
#include "UControl.h"

#include <array>
#include <cstdint>
#include <vector>

// What the table list hands the editor (user data "CreateSpotColor" holds its address, in the
// list's memory): a new table or an edit, the table's index and name. The editor writes the
// index the table was saved under back into it.
struct SpotColorEditRecord {
    enum : uint8_t { kNewTable = 0, kEditTable = 1 };
    uint8_t Edit = kNewTable;
    int32_t Index = 0;
    OString Name;
};

// One entry of a stored table: bytes 0-2 the colour in the label, 4-6 the colour printed.
using SpotColorEntry = std::array<uint8_t, 8>;
static_assert(sizeof(SpotColorEntry) == 8, "a stored entry is 8 bytes");

class ppEpsonCreateSpotColor : public ExtPrintTicketDialogPage {
public:
    static const int kMaxEntries = 32;
    static const int kChannels = 6;  // red, green, blue of the first, then of the second colour

    ~ppEpsonCreateSpotColor() override;
    bool OnDrawItem(const DRAWITEMSTRUCT* item) override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    bool VerifyOkay() override;
    std::string HelpTopic() const override;

private:
    void AddRow(const SpotColorEntry& entry);
    void AddEntry();
    void RemoveSelectedEntries();
    void UpdateButtons();
    bool SaveTable();
    COLORREF Color(int first) const;

    UEdit m_edits[kChannels];
    USpin m_spins[kChannels];
    UControl m_firstSwatch;
    UControl m_secondSwatch;
    UListView m_entryList;
    UButton m_add;
    UButton m_remove;
    UButton m_printSamples;
    UButton m_ok;

    uint8_t m_values[kChannels] = {};
    bool m_editRefresh[kChannels] = {};
    bool m_refreshing = false;
    OString m_tableName;
    SpotColorEditRecord* m_record = nullptr;  // the opener's
    std::vector<SpotColorEntry> m_entries;    // one per list row, in row order
    uint8_t m_referenceColor[3] = {};         // handed to the samples dialog
};
