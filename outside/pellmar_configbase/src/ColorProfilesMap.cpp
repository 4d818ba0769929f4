// ColorProfilesMap: installed colour profiles through the Windows colour system.
#include "ColorProfilesMap.h"

#include <windows.h>
#include <icm.h>

namespace {

DWORD g_listFailure = 0;

// Profile file names from EnumColorProfilesW: a list of zero-terminated names ending with
// an empty one. False when the colour system could not list them.
bool InstalledProfileNames(uint32_t profileClass, std::vector<OString>& names) {
    names.clear();
    if (g_listFailure != 0) {
        SetLastError(g_listFailure);
        return false;
    }
    ENUMTYPEW filter = {};
    filter.dwSize = sizeof(filter);
    filter.dwVersion = ENUM_TYPE_VERSION;
    if (profileClass != 0) {
        filter.dwFields = ET_CLASS;
        filter.dwClass = profileClass;
    }
    DWORD size = 0, count = 0;
    // The first call only measures: it fails with ERROR_INSUFFICIENT_BUFFER, also when no
    // profile matches (then with the size of the closing empty name); any other failure is a
    // list that could not be made.
    if (EnumColorProfilesW(nullptr, &filter, nullptr, &size, &count))
        return true;
    const DWORD measured = GetLastError();
    if (measured == ERROR_NO_MORE_FILES)
        return true;  // nothing matches, said another way
    if (measured != ERROR_INSUFFICIENT_BUFFER)
        return false;
    std::vector<BYTE> buffer(size + sizeof(wchar_t) * 2, 0);
    if (!EnumColorProfilesW(nullptr, &filter, buffer.data(), &size, &count))
        return false;
    const wchar_t* name = reinterpret_cast<const wchar_t*>(buffer.data());
    const wchar_t* end = name + buffer.size() / sizeof(wchar_t);
    while (name < end && *name) {
        OString text(name);
        names.push_back(text);
        name += text.GetLength() + 1;
    }
    return true;
}

}  // namespace

void ColorProfilesMap::SetListFailureForTest(uint32_t error) {
    g_listFailure = error;
}

ColorProfilesMap::ColorProfilesMap(uint32_t profileClass, bool enumerate)
    : m_profileClass(profileClass) {
    if (enumerate)
        Refresh();
}

void ColorProfilesMap::Refresh() {
    m_profiles.clear();
    std::vector<OString> names;
    m_listed = InstalledProfileNames(m_profileClass, names);
    for (const OString& name : names)
        m_profiles.push_back(Profile{GenerateColorProfileId(), name, name});
}

OString ColorProfilesMap::GetProfileId(const OString& name) const {
    for (const Profile& profile : m_profiles) {
        if (profile.name.EqualsNoCase(name))
            return profile.id;
    }
    return OString();
}

OString ColorProfilesMap::GetProfileName(const OString& id) const {
    if (id.IsEmpty())
        return OString();
    for (const Profile& profile : m_profiles) {
        if (profile.id == id)
            return profile.name;
    }
    return OString();
}

OString ColorProfilesMap::GenerateColorProfileId() {
    static volatile LONG s_lastId = 0;
    return OString::Format(L"ColorProfile:%08lX",
                           static_cast<unsigned long>(InterlockedIncrement(&s_lastId)));
}
