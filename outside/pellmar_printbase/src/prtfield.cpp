// Field objects of the printing base: defaults of the data questions.
#include "prtfield.h"

FieldSubString::~FieldSubString() = default;
void FieldSubString::Init() {}

FieldData::~FieldData() = default;
std::string FieldData::NewGetData() const {
    return m_data;
}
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
bool FieldData::NewIsRTCData() const {
    for (const auto& piece : m_subStrings)
        if (piece->GetClock())
            return true;
    return false;
}

void FieldData::Set(const TextData& text) {
    m_subStrings.clear();
    m_data = text.Text();
    // Serial data is written by ^SN in place of ^FD.
    m_flags = text.Serialized ? FlagSerialized : FlagWritesData;
    if (text.Numbered)
        m_flags |= FlagNumbered;
    m_increment = text.Increment;
    m_isPCT = text.Prompted;
    for (const TextSubString& piece : text.SubStrings) {
        const size_t before = m_subStrings.size();
        AddSubString(piece.Text);
        if (piece.IsClock && m_subStrings.size() > before)
            m_subStrings.back()->SetClock(piece.Clock);
    }
}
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
