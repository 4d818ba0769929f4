// The user-data keys by which pages and dialogs hand each other values through their UI
// object, and a setter that removes its key again when it goes out of scope: several keys
// hold addresses of page or stack memory, which must not outlive the dialog they were set
// for.
#pragma once

#include "OString.h"
#include "prtui.h"

#include <cstdint>

namespace pages {

const wchar_t kReferenceColor[] = L"ReferenceColor";
const wchar_t kSPIndex[] = L"SPIndex";
const wchar_t kSPIndexFromOptions[] = L"SPIndexFromOptions";
const wchar_t kCreateSpotColor[] = L"CreateSpotColor";
const wchar_t kSpotColorIndex[] = L"SpotColorIndex";
const wchar_t kTableName[] = L"TableName";

class ScopedUserData {
public:
    ScopedUserData(prtui& ui, const wchar_t* key, uintptr_t value) : m_ui(ui), m_key(key) {
        m_ui.SetUserData(m_key, value);
    }
    template <class T>
    ScopedUserData(prtui& ui, const wchar_t* key, T* address)
        : ScopedUserData(ui, key, reinterpret_cast<uintptr_t>(address)) {}
    ~ScopedUserData() { m_ui.RemoveUserData(m_key); }
    ScopedUserData(const ScopedUserData&) = delete;
    ScopedUserData& operator=(const ScopedUserData&) = delete;

private:
    prtui& m_ui;
    OString m_key;
};

}  // namespace pages
