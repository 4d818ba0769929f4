// A registry key that is there but that nobody may open: its security denies everyone every
// access (wine honours a key's security; a key below it still opens by its full path). The
// key is made when missing, and its own security comes back when the object goes, so that
// the test can remove it.
#pragma once
#include <windows.h>

#include <sddl.h>

#include <string>
#include <vector>

namespace testenv {

class LockedKey {
public:
    LockedKey(HKEY root, const std::wstring& path) {
        if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                            nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        DWORD size = 0;
        RegGetKeySecurity(m_key, DACL_SECURITY_INFORMATION, nullptr, &size);
        m_saved.resize(size);
        m_locked = size > 0 &&
                   RegGetKeySecurity(m_key, DACL_SECURITY_INFORMATION, &m_saved[0], &size) ==
                       ERROR_SUCCESS &&
                   SetSecurity(L"D:(D;;KA;;;WD)");
    }
    ~LockedKey() {
        if (m_locked)
            RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, &m_saved[0]);
        if (m_key)
            RegCloseKey(m_key);
    }
    LockedKey(const LockedKey&) = delete;
    LockedKey& operator=(const LockedKey&) = delete;
    // True once the key's security denies every access.
    bool Locked() const { return m_locked; }

private:
    bool SetSecurity(const wchar_t* sddl) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                                  &descriptor, nullptr))
            return false;
        const bool set =
            RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
        LocalFree(descriptor);
        return set;
    }

    HKEY m_key = nullptr;
    std::vector<BYTE> m_saved;  // the key's own security descriptor
    bool m_locked = false;
};

}  // namespace testenv
