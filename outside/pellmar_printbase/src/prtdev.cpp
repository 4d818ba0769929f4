// The framework's print device base: job context, fields and phases, events of the job
// monitor. The operations that a module overrides do nothing here.
#include "prtdev.h"
#include "CacheEngineBase.h"

#include "prtconfig.h"
#include "prtstream.h"

#include <cstring>

prtdev::prtdev(PrinterModel* model) : m_model(model) {}

// Fields go first, while the device they may refer to is still whole. The record must be released
// by the Free of the function table it was created with, not by delete.
prtdev::~prtdev() {
    m_fields.clear();
    if (m_cfg && m_configFunctions && m_configFunctions->Free)
        m_configFunctions->Free(m_cfg);
    m_cfg = nullptr;
}

void* prtdev::GetDeviceData() {
    return nullptr;
}
void prtdev::InitConfigFunctions() {}
int prtdev::BeginJob() {
    return 0;
}
void prtdev::InitDoc() {}
bool prtdev::StartDoc() {
    return true;
}
bool prtdev::StartPage() {
    return true;
}
void prtdev::ResetJobState() {}
// Empties the field lists so that the next page starts without this page's fields.
bool prtdev::EndPage() {
    ClearFields();
    return true;
}
bool prtdev::EndDoc() {
    return true;
}
// The false results of this and the other Draw defaults are how a module declines a kind of
// object; RunPages then reports it as unsupported unless a page error was set.
bool prtdev::Draw(const UTLineData&) {
    return false;
}
bool prtdev::Draw(const UTBoxData&) {
    return false;
}
bool prtdev::Draw(SBITMAP&) {
    return false;
}
bool prtdev::Draw(const TextData&) {
    return false;
}
bool prtdev::Draw(const RFIDData&) {
    return false;
}
bool prtdev::Draw(const BarcodeData2D&) {
    return false;
}
bool prtdev::Draw(const BarcodeData1D&) {
    return false;
}
uint32_t prtdev::VerifyOptimizations(uint32_t options) {
    return options;
}
bool prtdev::PrepareFormatCaching() {
    return IsTemplateStored();
}
void prtdev::GetConfiguration(UTPrinterConfiguration&) {}
void prtdev::UpdateConfiguration(const UTPrinterConfiguration&) {}
void prtdev::CancelAll() {}
bool prtdev::DownloadFont(const FontDownloadData&) {
    return false;
}
bool prtdev::DownloadFontData(const void*, uint32_t) {
    return false;
}
bool prtdev::DownloadFontCharacter(const FontCharacterData&) {
    return false;
}
bool prtdev::UsesESCLabel() const {
    return false;
}

// Passes the phase to the fields in the order they were added. Without a stream there is nothing
// to write to and the call does nothing.
void prtdev::Phase(int phase, int /*flags*/) {
    if (!m_stream)
        return;
    for (auto& field : m_fields)
        field->Phase(*m_stream, phase);
}

// Takes ownership at once, so the caller must not delete the field afterwards. Null is ignored.
void prtdev::AddField(prtfield* field, int /*flags*/) {
    std::unique_ptr<prtfield> owned(field);
    if (!owned)
        return;
    // Asked before the move below, which leaves the local pointer empty. The RFID list only
    // borrows the pointer.
    const prtfield_RFID* rfid = owned->GetRFIDField();
    m_fields.push_back(std::move(owned));
    if (rfid)
        m_rfidFields.push_back(rfid);
}

// The borrowed RFID pointers are dropped before the fields they point to are destroyed.
void prtdev::ClearFields() {
    m_rfidFields.clear();
    m_fields.clear();
}

bool prtdev::IsFormatCaching() const {
    return m_cacheEngine && m_cacheEngine->IsFormatCaching();
}

void prtdev::SetConfigFunctions(const prtconfig_functions& functions) {
    m_configFunctions.reset(new prtconfig_functions(functions));
}

// Needs SetConfigFunctions to have supplied Create and GetSize. On each failure the present record
// stays in use.
bool prtdev::CreateConfiguration(const void* copyFrom, size_t size) {
    if (!m_configFunctions || !m_configFunctions->Create || !m_configFunctions->GetSize)
        return false;
    const size_t recordSize = m_configFunctions->GetSize();
    // A source larger than the record would write past its end. A smaller one is accepted: it
    // replaces the leading bytes and the rest keep what Create put there.
    if (copyFrom && size > recordSize)
        return false;
    void* record = m_configFunctions->Create(m_model, nullptr);
    if (!record)
        return false;
    if (copyFrom)
        std::memcpy(record, copyFrom, size);
    // The old record is freed only after the new one is filled, so copyFrom may even point into
    // the old one.
    if (m_cfg && m_configFunctions->Free)
        m_configFunctions->Free(m_cfg);
    m_cfg = static_cast<prtconfig*>(record);
    return true;
}

void prtdev::SetTemplateParameters(const TemplateParameters& parameters) {
    m_templateParameters.reset(new TemplateParameters(parameters));
}

// An unset version matches nothing, not even an empty argument.
bool prtdev::IsQuillbornVersion(const OString& version) const {
    return !m_quillbornVersion.IsEmpty() && m_quillbornVersion == version;
}

// Monitor calls are recorded as text in call order, for example "StartPage 3".
void prtdev::Monitor_StartPage(int32_t count) {
    m_events.push_back("StartPage " + std::to_string(count));
}
void prtdev::Monitor_EndPage() {
    m_events.push_back("EndPage");
}
void prtdev::Monitor_EndJob() {
    m_events.push_back("EndJob");
}
void prtdev::RFIDLog_XPML_Begin() {
    m_events.push_back("RFIDLog Begin");
}
void prtdev::RFIDLog_XPML_Write(const OString& text, int32_t number) {
    m_events.push_back("RFIDLog " + text.ToUtf8() + " " + std::to_string(number));
}
void prtdev::RFIDLog_XPML_End() {
    m_events.push_back("RFIDLog End");
}

// Changes only the given bits: switching 0x4 off in 0x5 leaves 0x1.
void prtdev::SetOption(uint32_t option, bool on) {
    if (on)
        m_options |= option;
    else
        m_options &= ~option;
}
