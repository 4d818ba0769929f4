// ColorProfilesMap: the colour profiles installed on this computer, in the order the Windows
// colour system lists them (EnumColorProfilesW), each with an id of its own, its file name
// and the text shown for it (the file name). Profile file names are compared without regard
// to case, as the file system does. Used on the thread that made it.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <cstdint>
#include <vector>

class PELLMAR_CONFIGBASE_API ColorProfilesMap {
public:
    struct Profile {
        OString id;
        OString name;  // file name in the colour directory
        OString displayText;
    };

    // profileClass: the ICC device class to list ('mntr', 'prtr', ...), 0 for every class.
    // enumerate: list the installed profiles now; otherwise the map stays empty until Refresh.
    ColorProfilesMap(uint32_t profileClass, bool enumerate);

    // Lists the installed profiles again; every profile gets a new id.
    void Refresh();
    // Whether the last listing was made. False before the first and when the colour system
    // refused it: the map is empty then, which does not mean that no profile is installed.
    bool IsListed() const { return m_listed; }

    // Tests: every listing fails as the colour system's would with this error (0: the colour
    // system lists as usual).
    static void SetListFailureForTest(uint32_t error);

    int GetCount() const { return static_cast<int>(m_profiles.size()); }
    const Profile& GetProfile(int index) const { return m_profiles.at(index); }

    // The id of the profile with that file name (any case); empty when none is installed.
    OString GetProfileId(const OString& name) const;
    // The file name of the profile with that id; empty for an id of no profile of this map.
    OString GetProfileName(const OString& id) const;

    // A new id, never equal to another id made in this process: profiles get theirs from
    // here, and so does a choice that stands beside the profiles ("Automatic Selection").
    static OString GenerateColorProfileId();

private:
    uint32_t m_profileClass;
    std::vector<Profile> m_profiles;
    bool m_listed = false;
};
