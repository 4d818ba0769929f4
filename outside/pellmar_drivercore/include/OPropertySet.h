// OPropertySet: named texts (case-sensitive keys), e.g. the named fields of a printer
// information query.
#pragma once

#include "OString.h"

#include <map>

class PELLMAR_CORE_API OPropertySet {
public:
    OString GetString(const OString& key, const OString& defaultValue = OString()) const;
    int GetInt(const OString& key, int defaultValue) const;  // OString::ToInt of the text
    void SetString(const OString& key, const OString& value);
    void SetInt(const OString& key, int value);
    bool Has(const OString& key) const;
    bool Remove(const OString& key);
    void RemoveAll() { m_values.clear(); }
    int GetCount() const { return static_cast<int>(m_values.size()); }
    void GetKeys(OStringArray& out) const;  // sorted; out cleared first

private:
    std::map<std::wstring, OString> m_values;
};
