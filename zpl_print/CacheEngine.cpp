// Stored formats on the printer's memory "R:": store writes a whole format of its own, with
// the field numbers assigned so that a recall can fill the prompted fields.
#include "CacheEngine.h"

#include "extdev.h"

CacheEngine::CacheEngine(extdev& device) : m_device(device) {
    m_formatExtension = L".ZPL";
    m_graphicExtension = L".GRF";
}

CacheEngine::~CacheEngine() = default;

OString CacheEngine::StoredName(const OString& name) const {
    return (OString(L"R:") + name + m_formatExtension).Upper();
}

void CacheEngine::Format_Store(prtstream& /*stream*/, const OString& name) {
    extstream& out = m_device.Stream();
    out.BeginFormat();
    out.WriteFormatCommand("DF");
    out << StoredName(name);
    out.EndField();
    Format_WriteSetup(out);
    out.EndFormat();
}

void CacheEngine::Format_WriteSetup(prtstream& /*stream*/) {
    m_device.Config().Framework.print_user(m_device.Stream(), 2);
    m_device.Phase(PhaseNumbering, 0);
    m_device.Phase(PhaseBeforeFields, 0);
    m_device.Phase(PhaseWrite, 0);
    m_device.Phase(PhaseAfterFields, 0);
}

void CacheEngine::Format_Recall(prtstream& /*stream*/, const OString& name) {
    extstream& out = m_device.Stream();
    m_device.Phase(PhaseNumbering, 0);
    out.WriteFormatCommand("XF");
    out << StoredName(name);
    out.EndField();
}
