// Names and commands of formats and graphics stored on the printer. Every command goes to
// the device's stream with its prefixes; the framework's stream argument is that stream.
#include "CacheEngine.h"

#include "ExtStreamWriters.h"
#include "FieldWriters.h"
#include "extconfig.h"
#include "extmodel.h"
#include "extstream.h"

#include "MathUtility.h"
#include "prtfield.h"

CacheEngine::CacheEngine(CacheEngineDevice& device) : m_device(device) {
    m_budget = kBudget;
}

CacheEngine::~CacheEngine() = default;

void CacheEngine::Reset(const PrinterModel* model) {
    CacheEngineBase::Reset(model);
    const extmodel& m = m_device.Model();
    const OString drive = m.GetDefaultMemoryLocation();
    m_drive = drive.IsEmpty() ? 'R' : static_cast<char>(drive.Upper()[0]);
    m_temporaryDrive = kTemporaryDrive;
    const bool escLabel = m.IsESCLabelLanguage();
    m_budget = escLabel ? kBudgetEscLabel : kBudget;
    m_formatExtension = escLabel ? L".FMT" : L".ZPL";
    m_graphicExtension = escLabel ? L".PNG" : L".GRF";
}

OString CacheEngine::OwnName(const CacheRecord& record, const char* stem,
                             const OString& ext) const {
    return OString(std::wstring(1, static_cast<wchar_t>(record.Drive))) + L":" +
           OString::FromUtf8(stem) + FormatFixedInt(record.Number, 3) + ext;
}

OString CacheEngine::Format_Name(const CacheRecord& record) const {
    return OwnName(record, kFormatStem, m_formatExtension);
}

OString CacheEngine::Graphic_Name(const CacheRecord& record) const {
    return OwnName(record, kGraphicStem, m_graphicExtension);
}

bool CacheEngine::NameAllowed(const CacheRecord_Format& record) {
    if (record.StoredName.IsEmpty())
        return true;  // our own name
    const std::string name = record.StoredName.ToUtf8();
    const std::string why = fieldwrite::CheckStoredName(m_device.Stream(), name);
    if (why.empty())
        return true;
    Refuse("template name cannot be stored on the printer: " + why);
    return false;
}

OString CacheEngine::WrittenName(const CacheRecord_Format& record) const {
    const OString name = Name(record);
    if (m_device.Model().IsNativeZPL() && ExtStreamWriters::IsPromptedPCT(m_device.Stream()) &&
        name.Lower().ToUtf8().find(m_formatExtension.Lower().ToUtf8()) == std::string::npos)
        return OString(kPromptedDrive) + name + m_formatExtension.Lower();
    return name;
}

void CacheEngine::WriteDelete(const OString& name) {
    extstream& out = m_device.Stream();
    out.BeginFormat();
    out.WriteFormatCommand("ID");
    out << name;
    out.EndFormat();
}

OString CacheEngine::AllNames(const char* stem, const OString& ext) const {
    return OString(std::wstring(1, static_cast<wchar_t>(m_drive))) + L":" +
           OString::FromUtf8(stem) + L"*" + ext;
}

void CacheEngine::Format_WriteSetup(prtstream& stream) {
    // A format captured for storing is self-contained: it writes its own ^CI, ^BY, font
    // aliases and clock settings, and what it wrote does not count for the pages after it.
    const bool storing = stream.IsCaching();
    if (storing)
        m_device.ForgetWrittenFieldState();
    m_device.Config().Framework.print_user(m_device.Stream(), prtconfig::kUserFormatFields);
    m_device.WriteFieldPhase(PhaseNumbering);
    m_device.WriteFieldPhase(PhaseBeforeFields);
    m_device.WriteFieldPhase(PhaseWrite);
    m_device.WriteFieldPhase(PhaseAfterFields);
    m_device.WriteReversedLabel();
    if (storing)
        m_device.ForgetWrittenFieldState();
}

void CacheEngine::Format_Store(prtstream& /*stream*/, CacheRecord_Format& record) {
    if (record.Number < 0 || !NameAllowed(record))
        return;
    extstream& out = m_device.Stream();
    out.BeginFormat();
    out.WriteFormatCommand("DF");
    out << WrittenName(record);
    out.EndField();
    record.Send(out);
    out.EndFormat();
}

void CacheEngine::Format_Recall(prtstream& /*stream*/, CacheRecord_Format& record) {
    extstream& out = m_device.Stream();
    if (record.Number < 0) {
        record.Send(out);
        m_device.ForgetWrittenFieldState();
        return;
    }
    if (!NameAllowed(record))
        return;
    m_device.WriteFieldPhase(PhaseNumbering);  // the prompted values take the stored numbers
    out.WriteFormatCommand("XF");
    out << WrittenName(record);
    out.EndField();
    m_device.ForgetWrittenFieldState();  // the recalled format set the printer's own
}

void CacheEngine::Format_Delete(prtstream& /*stream*/, CacheRecord_Format& record) {
    if (record.Number >= 0 && NameAllowed(record))
        WriteDelete(WrittenName(record));  // as stored (the prompted form too), or it stays
}

void CacheEngine::Format_DeleteAll(prtstream& /*stream*/) {
    WriteDelete(AllNames(kFormatStem, m_formatExtension));
}

void CacheEngine::Format_Print(prtstream& stream, CacheRecord_Format& record) {
    extstream& out = m_device.Stream();
    out.BeginFormat();
    Format_Recall(stream, record);
    out.WriteFormatCommand("PQ");
    out << "1,0,1,Y";
    out.EndFormat();
}

void CacheEngine::Graphic_Delete(prtstream& /*stream*/, CacheRecord_Graphic& record) {
    if (m_device.Config().GraphicsEncoding == extconfig::kGraphicsInlineBinary)
        return;  // inline graphics are never stored
    WriteDelete(Name(record));
}

void CacheEngine::Graphic_DeleteAll(prtstream& /*stream*/) {
    WriteDelete(AllNames(kGraphicStem, m_graphicExtension));
}

void CacheEngine::Graphic_Print(prtstream& /*stream*/, CacheRecord_Graphic& record) {
    extstream& out = m_device.Stream();
    out.BeginFormat();
    out.WriteFormatCommand("FO0,0");
    out << endl;
    out.WriteFormatCommand("XG");
    out << Name(record) << ",1,1";
    out.EndField();
    out.EndFormat();
}
