// A colour profile of the test's own in the prefix's colour directory: the linear fixture
// profile (linear_rgb.icc beside the test program) under a name unique to the run, removed
// again when the object goes. Tests that use it hold RESOURCE_LOCK colour_directory and
// link mscms.
#pragma once
#include <windows.h>

#include <icm.h>

#include "test_env.h"

#include <string>

namespace testenv {

class InstalledProfile {
public:
    explicit InstalledProfile(const wchar_t* stem = L"Bench Profile")
        : m_name(UniqueName(stem) + L".icm") {
        wchar_t folder[MAX_PATH] = {};
        DWORD size = sizeof(folder);
        if (GetColorDirectoryW(nullptr, folder, &size))
            m_path = std::wstring(folder) + L"\\" + m_name;
        const std::wstring source = ProgramDir() + L"\\linear_rgb.icc";
        m_installed = !m_path.empty() && CopyFileW(source.c_str(), m_path.c_str(), TRUE);
    }
    ~InstalledProfile() {
        if (m_installed)
            DeleteFileW(m_path.c_str());
    }
    InstalledProfile(const InstalledProfile&) = delete;
    InstalledProfile& operator=(const InstalledProfile&) = delete;
    bool Installed() const { return m_installed; }
    const std::wstring& Name() const { return m_name; }

private:
    std::wstring m_name, m_path;
    bool m_installed = false;
};

}  // namespace testenv
