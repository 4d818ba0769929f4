// CQVMDeviceList (see CQVMDeviceList.h).
#include "CQVMDeviceList.h"

#include "CQVMJson.h"
#include "XTrace.h"

// Generated from data/*.json at build time (embed_entries.cmake).
extern const wchar_t g_catalogueLabelEntries[];
extern const wchar_t g_catalogueLabelMobileEntries[];
extern const wchar_t g_cataloguePosEntries[];
extern const wchar_t g_catalogueMobileReceiptEntries[];
extern const wchar_t g_catalogueKioskEntries[];
extern const wchar_t g_catalogueMechanismEntries[];
extern const wchar_t g_catalogueHubletEntries[];
extern const wchar_t g_catalogueQcdEntries[];

namespace {

const wchar_t* const kTextOpen = L"{";
const wchar_t* const kTextClose = L"}";

// Indexed by kind (detail_type / 10); mechanisms (80) have no name.
const wchar_t* const kKindNames[] = {
    L"Unknown Device", L"Label Printer",    L"POSPrinter",    L"Mobile Receipt Printer",
    L"Hublet",         L"Customer Display", L"Kiosk Printer", L"Mobile Label Printer",
};

XStringW FamilyText(const wchar_t* entries) {
    XStringW text(kTextOpen);
    text += entries ? entries : L"";
    text += kTextClose;
    return text;
}

}  // namespace

const CQVMCatalogueEntries& CQVMDeviceList::BuiltInEntries() {
    static const CQVMCatalogueEntries entries = {
        g_catalogueLabelEntries,         g_catalogueLabelMobileEntries, g_cataloguePosEntries,
        g_catalogueMobileReceiptEntries, g_catalogueKioskEntries,       g_catalogueMechanismEntries,
        g_catalogueHubletEntries,        g_catalogueQcdEntries,
    };
    return entries;
}

CQVMDeviceList::CQVMDeviceList() : CQVMDeviceList(BuiltInEntries()) {}

CQVMDeviceList::CQVMDeviceList(const CQVMCatalogueEntries& entries) {
    m_Texts[FAMILY_LABEL] = FamilyText(entries.label);
    m_Texts[FAMILY_LABEL_MOBILE] = FamilyText(entries.labelMobile);
    m_Texts[FAMILY_POS] = FamilyText(entries.pos);
    m_Texts[FAMILY_MOBILE] = FamilyText(entries.mobile);
    m_Texts[FAMILY_KIOSK] = FamilyText(entries.kiosk);
    m_Texts[FAMILY_MECHA] = FamilyText(entries.mecha);
    m_Texts[FAMILY_HUBLET] = FamilyText(entries.hublet);
    m_Texts[FAMILY_QCD] = FamilyText(entries.qcd);
    Init();
}

CQVMDeviceList::~CQVMDeviceList() {}

void CQVMDeviceList::Init() {
    AddLabelJson();
    AddLabelMobileJson();
    AddQCDJson();
    AddHubletJson();
    AddKioskJson();
    AddMechaJson();
    AddMobileJson();
    AddPosJson();
    for (const wchar_t* name : kKindNames)
        m_KindNames.Add(name);
}

// The eight parsers differ only in their text and in the name their failure trace carries.
void CQVMDeviceList::AddLabelJson() {
    if (!AddFamilyJson(FAMILY_LABEL))
        XTRACE_VERBOSE(CQVMDeviceList);
}

void CQVMDeviceList::AddLabelMobileJson() {
    if (!AddFamilyJson(FAMILY_LABEL_MOBILE))
        XTRACE_VERBOSE(CQVMDeviceList);
}

void CQVMDeviceList::AddPosJson() {
    if (!AddFamilyJson(FAMILY_POS))
        XTRACE_VERBOSE(CQVMDeviceList);
}

void CQVMDeviceList::AddMobileJson() {
    if (!AddFamilyJson(FAMILY_MOBILE))
        XTRACE_VERBOSE(CQVMDeviceList);
}

void CQVMDeviceList::AddKioskJson() {
    if (!AddFamilyJson(FAMILY_KIOSK))
        XTRACE_VERBOSE(CQVMDeviceList);
}

void CQVMDeviceList::AddMechaJson() {
    if (!AddFamilyJson(FAMILY_MECHA))
        XTRACE_VERBOSE(CQVMDeviceList);
}

void CQVMDeviceList::AddHubletJson() {
    if (!AddFamilyJson(FAMILY_HUBLET))
        XTRACE_VERBOSE(CQVMDeviceList);
}

void CQVMDeviceList::AddQCDJson() {
    if (!AddFamilyJson(FAMILY_QCD))
        XTRACE_VERBOSE(CQVMDeviceList);
}

bool CQVMDeviceList::AddFamilyJson(Family family) {
    CQVMJson json;
    if (!json.Parse(CP_ACP, m_Texts[family]))
        return false;
    XStringWList names;
    json.GetMemberNames(CP_ACP, XStringW(), names);
    const int count = names.GetCount();
    for (int i = 0; i < count; ++i) {
        const XStringW name = names.GetAt(i);
        // Empty when the value is no object: it then fails to parse and adds no record.
        AddDeviceInfo(name, json.GetObjectString(CP_ACP, name));
    }
    return true;
}

void CQVMDeviceList::AddDeviceInfo(const XStringW& key, const XStringW& text) {
    std::unique_ptr<CQVMDeviceInfo> record(new CQVMDeviceInfo());
    if (record->ParseJson(key, text))
        m_Records.push_back(std::move(record));
}

const CQVMDeviceInfo* CQVMDeviceList::FindDevice(const XStringW& name, int type) const {
    for (const auto& record : m_Records) {
        if (!record->MatchModelName(name))
            continue;
        const int code = record->GetDetailType();
        if (type != TYPE_ANY && type != code / KIND_CODE_DIVISOR && type != code)
            continue;
        if (IsAllowedByFilter(record.get()))
            return record.get();
    }
    return nullptr;
}

XStringW CQVMDeviceList::GetPidByModel(const XStringW& name) const {
    // FindDevice has applied the filters already.
    const CQVMDeviceInfo* record = FindDevice(name, TYPE_ANY);
    return record ? record->GetPid() : XStringW();
}

bool CQVMDeviceList::IsAllowedByFilter(const CQVMDeviceInfo* record) const {
    if (!record)
        return false;
    if (m_VendorFilter.GetCount() == 0 && m_TypeFilter.GetCount() == 0 &&
        m_ModelFilter.GetCount() == 0)
        return true;
    if (m_ModelFilter.Find(record->GetPrimaryModelName()) >= 0)
        return true;
    XStringW kind;
    kind.Format(L"%d", record->GetDetailType() / KIND_CODE_DIVISOR);
    if (m_TypeFilter.Find(kind) >= 0)
        return true;
    return m_VendorFilter.Find(record->GetVendor()) >= 0;
}
