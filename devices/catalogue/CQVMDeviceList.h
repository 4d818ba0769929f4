// CQVMDeviceList: the device catalogue, the process-wide table of the devices the library
// knows. Built from eight JSON texts, one per device family ("{", the family's entries, "}"),
// parsed into CQVMDeviceInfo records at construction; the built-in entries are generated at
// build time from the JSON sources in data/. The library asks it for the USB product id of
// a model name (GetPidByModel).
//
// Threads: construction is not locked; the first GetInstance comes before any concurrent use.
// Afterwards the texts and records are read-only and lookups take no lock of their own; each
// filter list locks itself when its count or elements are read.
#pragma once

#include <memory>
#include <vector>

#include "CQVMDeviceInfo.h"
#include "XSingleton.h"
#include "XStringW.h"
#include "XStringWList.h"

// The entries of the eight family texts: the members of a JSON object without its braces.
struct CQVMCatalogueEntries {
    const wchar_t* label;
    const wchar_t* labelMobile;
    const wchar_t* pos;
    const wchar_t* mobile;  // mobile receipt printers
    const wchar_t* kiosk;
    const wchar_t* mecha;  // mechanisms
    const wchar_t* hublet;
    const wchar_t* qcd;  // customer displays
};

class CQVMDeviceList : public XSingleton<CQVMDeviceList> {
public:
    // The family texts, in their order of declaration.
    enum Family {
        FAMILY_LABEL,
        FAMILY_LABEL_MOBILE,
        FAMILY_POS,
        FAMILY_MOBILE,
        FAMILY_KIOSK,
        FAMILY_MECHA,
        FAMILY_HUBLET,
        FAMILY_QCD,
        FAMILY_COUNT
    };
    enum {
        TYPE_ANY = 0,           // FindDevice: any kind
        KIND_CODE_DIVISOR = 10  // detail_type / 10 is the kind
    };

    // The built-in catalogue, as GetInstance makes it.
    CQVMDeviceList();
    // A catalogue of other entries (null entries: an empty family).
    explicit CQVMDeviceList(const CQVMCatalogueEntries& entries);
    ~CQVMDeviceList() override;

    static const CQVMCatalogueEntries& BuiltInEntries();

    // The first record that has the model name, whose kind code or kind is type (TYPE_ANY:
    // any) and that the filters let through; null when none.
    const CQVMDeviceInfo* FindDevice(const XStringW& name, int type) const;
    // The model's product id; empty when no record has it or its entry gives "0000".
    XStringW GetPidByModel(const XStringW& name) const;
    // With all three filters empty every record passes; otherwise a record passes when its
    // primary model name, its kind or its vendor is listed (exact comparison).
    bool IsAllowedByFilter(const CQVMDeviceInfo* record) const;

    int GetRecordCount() const { return (int)m_Records.size(); }
    const CQVMDeviceInfo* GetRecordAt(int index) const { return m_Records.at(index).get(); }
    const XStringW& GetFamilyText(Family family) const { return m_Texts[family]; }
    // "Unknown Device", "Label Printer" ... indexed by kind.
    const XStringWList& GetKindNames() const { return m_KindNames; }
    // No operation of the system fills the filters.
    XStringWList& GetVendorFilter() { return m_VendorFilter; }
    XStringWList& GetTypeFilter() { return m_TypeFilter; }
    XStringWList& GetModelFilter() { return m_ModelFilter; }

private:
    void Init();
    void AddLabelJson();
    void AddLabelMobileJson();
    void AddPosJson();
    void AddMobileJson();
    void AddKioskJson();
    void AddMechaJson();
    void AddHubletJson();
    void AddQCDJson();
    // The body of the eight parsers; false when the text is no valid JSON.
    bool AddFamilyJson(Family family);
    void AddDeviceInfo(const XStringW& key, const XStringW& text);

    XStringW m_Texts[FAMILY_COUNT];  // written by the constructor only
    XStringWList m_VendorFilter;
    XStringWList m_TypeFilter;
    XStringWList m_ModelFilter;
    XStringWList m_KindNames;
    std::vector<std::unique_ptr<CQVMDeviceInfo>> m_Records;  // in parse order
};
