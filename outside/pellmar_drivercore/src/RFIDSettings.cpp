// The framework's RFID encoding settings and their place in the printer's registry.
#include "RFIDSettings.h"

#include <string>

const wchar_t* const RFIDSettings::kStoreKey = L"Settings:RFID/Encoding";

namespace {
const wchar_t* const kAccessNames[RFIDSettings::BankCount] = {
    L"EPC Access", L"User Access", L"TID Access", L"Access Password Access",
    L"Kill Password Access"};

OString Key(const wchar_t* name) {
    return OString(RFIDSettings::kStoreKey) + L"/" + name;
}
}  // namespace

uint32_t RFIDSettings::EPCGen2_GetAccess(int32_t bank) const {
    return bank >= 0 && bank < BankCount ? m_access[bank] : AccessNone;
}

void RFIDSettings::EPCGen2_SetAccess(int32_t bank, uint32_t access) {
    if (bank >= 0 && bank < BankCount)
        m_access[bank] = access;
}

bool RFIDSettings::Load(const PrinterRegistry& registry) {
    if (!registry.KeyExists(kStoreKey))
        return false;
    *this = RFIDSettings();
    for (int32_t bank = 0; bank < BankCount; ++bank)
        m_access[bank] = registry.GetDWORD(Key(kAccessNames[bank]), AccessNone);
    m_changeKillPassword = registry.GetBool(Key(L"Change Kill Password"), false);
    m_permalockMode = registry.GetInt(Key(L"Permalock Mode"), PermalockBank);
    m_lockStartingSection = registry.GetInt(Key(L"Lock Starting Section"), 0);
    m_lockSectionNumber = registry.GetInt(Key(L"Lock Section Number"), 0);
    m_writeProtocolControl = registry.GetBool(Key(L"Write Protocol Control"), false);
    m_protocolControlAction = registry.GetInt(Key(L"Protocol Control Action"), 0);
    m_eas = registry.GetInt(Key(L"ISO15693 EAS"), 0);
    return true;
}

bool RFIDSettings::Save(PrinterRegistry& registry) const {
    bool ok = true;
    for (int32_t bank = 0; bank < BankCount; ++bank)
        ok = registry.SetDWORD(Key(kAccessNames[bank]), m_access[bank]) && ok;
    ok = registry.SetBool(Key(L"Change Kill Password"), m_changeKillPassword) && ok;
    ok = registry.SetInt(Key(L"Permalock Mode"), m_permalockMode) && ok;
    ok = registry.SetInt(Key(L"Lock Starting Section"), m_lockStartingSection) && ok;
    ok = registry.SetInt(Key(L"Lock Section Number"), m_lockSectionNumber) && ok;
    ok = registry.SetBool(Key(L"Write Protocol Control"), m_writeProtocolControl) && ok;
    ok = registry.SetInt(Key(L"Protocol Control Action"), m_protocolControlAction) && ok;
    ok = registry.SetInt(Key(L"ISO15693 EAS"), m_eas) && ok;
    return ok;
}
