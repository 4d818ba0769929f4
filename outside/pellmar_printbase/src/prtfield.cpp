// Field objects of the printing base: defaults of the data questions.
#include "prtfield.h"

FieldSubString::~FieldSubString() = default;
void FieldSubString::Init() {}

FieldData::~FieldData() = default;
std::string FieldData::NewGetData() const { return m_data; }
std::string FieldData::NewGetPrintData() const { return m_data; }
bool FieldData::NewParseData() { return true; }
bool FieldData::NewIsPCTData() const { return m_isPCT; }
bool FieldData::NewIsRTCData() const { return false; }
void FieldData::AddSubString(const std::string& text) {
    if (text.empty()) return;
    std::unique_ptr<FieldSubString> piece(new FieldSubString());
    piece->m_text = text;
    piece->m_flags = m_flags;
    piece->m_increment = m_increment;
    m_subStrings.push_back(std::move(piece));
}

prtfield::~prtfield() = default;
