// OPropertySet: named texts.
#include "OPropertySet.h"

OString OPropertySet::GetString(const OString& key, const OString& defaultValue) const {
    auto it = m_values.find(key.str());
    return it == m_values.end() ? defaultValue : it->second;
}

int OPropertySet::GetInt(const OString& key, int defaultValue) const {
    auto it = m_values.find(key.str());
    return it == m_values.end() ? defaultValue : it->second.ToInt();
}

void OPropertySet::SetString(const OString& key, const OString& value) {
    m_values[key.str()] = value;
}
void OPropertySet::SetInt(const OString& key, int value) {
    m_values[key.str()] = OString::FromInt(value);
}
bool OPropertySet::Has(const OString& key) const {
    return m_values.count(key.str()) != 0;
}
bool OPropertySet::Remove(const OString& key) {
    return m_values.erase(key.str()) != 0;
}

void OPropertySet::GetKeys(OStringArray& out) const {
    out.RemoveAll();
    for (const auto& kv : m_values)
        out.Add(OString(kv.first));
}
