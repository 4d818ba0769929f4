// Field objects of the printing base: defaults of the data questions.
#include "prtfield.h"

FieldSubString::~FieldSubString() = default;
void FieldSubString::Init() {}

FieldData::~FieldData() = default;
std::string FieldData::NewGetData() const {
    return m_data;
}
// The pieces take precedence over m_data; pieces "AB" and "12" print as "AB12".
std::string FieldData::NewGetPrintData() const {
    if (m_subStrings.empty())
        return m_data;
    std::string data;
    for (const auto& piece : m_subStrings)
        data += piece->m_text;
    return data;
}
bool FieldData::NewParseData() {
    return true;
}
bool FieldData::NewIsPCTData() const {
    return m_isPCT;
}
// A single piece with a clock is enough.
bool FieldData::NewIsRTCData() const {
    for (const auto& piece : m_subStrings)
        if (piece->GetClock())
            return true;
    return false;
}

namespace {
// Replaces all earlier content. Flags and increment must be set before the loop, because
// AddSubString copies them from the field into each new piece.
template <class Object>
void SetFrom(FieldData& field, const Object& object, const std::vector<TextSubString>& pieces,
             const std::string& data) {
    field.m_subStrings.clear();
    field.m_data = data;
    // Serial data is written by ^SN in place of ^FD.
    field.m_flags = object.Serialized ? FieldData::FlagSerialized : FieldData::FlagWritesData;
    if (object.Numbered)
        field.m_flags |= FieldData::FlagNumbered;
    field.m_increment = object.Increment;
    field.m_isPCT = object.Prompted;
    for (const TextSubString& piece : pieces) {
        // AddSubString adds nothing for empty text. Without this comparison back() would then give
        // the clock and external mark to the previous piece, or be called on an empty list.
        const size_t before = field.m_subStrings.size();
        field.AddSubString(piece.Text);
        if (field.m_subStrings.size() == before)
            continue;
        if (piece.IsClock)
            field.m_subStrings.back()->SetClock(piece.Clock);
        field.m_subStrings.back()->m_external = piece.External;
    }
}
}  // namespace

void FieldData::Set(const TextData& text) {
    SetFrom(*this, text, text.SubStrings, text.Text());
}
void FieldData::Set(const BarcodeObject& barcode) {
    SetFrom(*this, barcode, barcode.SubStrings, barcode.Data());
}
// The tag data becomes a single piece, added last so that it picks up the flags and increment set
// above.
void FieldData::Set(const RFIDData& rfid) {
    m_subStrings.clear();
    m_data = rfid.Data;
    m_flags = FlagWritesData;
    if (rfid.TagFormat == RFIDData::FormatHex)
        m_flags |= FlagHexText;
    m_increment = 0;
    m_isPCT = false;
    AddSubString(rfid.Data);
}
// Keeps flags and increment but folds the pieces into one. Clocks are lost with the old pieces, so
// NewIsRTCData answers false afterwards.
void FieldData::ResetPrintData(const std::string& data) {
    m_subStrings.clear();
    m_data = data;
    AddSubString(data);
}
// Empty text leaves the list as it was, and NewGetPrintData then falls back on m_data if there are
// no other pieces.
void FieldData::AddSubString(const std::string& text) {
    if (text.empty())
        return;
    std::unique_ptr<FieldSubString> piece(new FieldSubString());
    piece->m_text = text;
    piece->m_flags = m_flags;
    piece->m_increment = m_increment;
    m_subStrings.push_back(std::move(piece));
}

prtfield::~prtfield() = default;
