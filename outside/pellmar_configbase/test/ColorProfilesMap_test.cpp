// The installed colour profiles as the Windows colour system of the test's prefix lists them:
// wine installs one, "sRGB Color Space Profile.icm" (its file is named in lower case).
#include "ColorProfilesMap.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>

namespace {
const wchar_t kBuiltInProfile[] = L"sRGB Color Space Profile.icm";
}  // namespace

TEST(ColorProfilesMap, ListsTheBuiltInProfileAndFindsItByNameInAnyCase) {
    ColorProfilesMap map(0, true);
    ASSERT_GE(map.GetCount(), 1);
    const OString id = map.GetProfileId(kBuiltInProfile);
    ASSERT_FALSE(id.IsEmpty());
    EXPECT_EQ(id, map.GetProfileId(L"SRGB COLOR SPACE PROFILE.ICM"));
    EXPECT_TRUE(map.GetProfileName(id).EqualsNoCase(kBuiltInProfile))
        << map.GetProfileName(id).ToUtf8();

    // Every listed profile: its own id, and its name and shown text are its file name.
    std::set<std::wstring> ids;
    for (int i = 0; i < map.GetCount(); ++i) {
        const ColorProfilesMap::Profile& profile = map.GetProfile(i);
        EXPECT_TRUE(ids.insert(profile.id.str()).second) << profile.id.ToUtf8();
        EXPECT_EQ(profile.name, map.GetProfileName(profile.id));
        EXPECT_EQ(profile.name, profile.displayText);
        EXPECT_EQ(profile.id, map.GetProfileId(profile.name));
    }
}

TEST(ColorProfilesMap, UnknownNamesAndIdsAnswerEmpty) {
    ColorProfilesMap map(0, true);
    EXPECT_TRUE(map.GetProfileId(L"No Such Profile.icm").IsEmpty());
    EXPECT_TRUE(map.GetProfileName(L"").IsEmpty());
    EXPECT_TRUE(map.GetProfileName(ColorProfilesMap::GenerateColorProfileId()).IsEmpty());
    // A name that only begins like an installed one is another name.
    EXPECT_TRUE(map.GetProfileId(L"sRGB").IsEmpty());
}

TEST(ColorProfilesMap, AMapNotEnumeratedIsEmptyUntilRefreshed) {
    ColorProfilesMap map(0, false);
    EXPECT_EQ(0, map.GetCount());
    EXPECT_TRUE(map.GetProfileId(kBuiltInProfile).IsEmpty());
    map.Refresh();
    EXPECT_FALSE(map.GetProfileId(kBuiltInProfile).IsEmpty());
}

TEST(ColorProfilesMap, AGeneratedIdIsNeverAProfilesId) {
    const OString automatic = ColorProfilesMap::GenerateColorProfileId();
    ColorProfilesMap first(0, true), second(0, true);
    for (const ColorProfilesMap* map : {&first, &second}) {
        for (int i = 0; i < map->GetCount(); ++i)
            EXPECT_NE(automatic, map->GetProfile(i).id);
        EXPECT_TRUE(map->GetProfileName(automatic).IsEmpty());
    }
    // Two maps of the same profiles still give each profile ids of their own.
    ASSERT_EQ(first.GetCount(), second.GetCount());
    for (int i = 0; i < first.GetCount(); ++i)
        EXPECT_NE(first.GetProfile(i).id, second.GetProfile(i).id);
}

TEST(ColorProfilesMap, AClassFilterListsOnlyProfilesOfThatClass) {
    // The built-in profile is a display-class (monitor) profile.
    const uint32_t kMonitorClass = 0x6D6E7472;  // 'mntr'
    const uint32_t kPrinterClass = 0x70727472;  // 'prtr'
    EXPECT_FALSE(ColorProfilesMap(kMonitorClass, true).GetProfileId(kBuiltInProfile).IsEmpty());
    EXPECT_TRUE(ColorProfilesMap(kPrinterClass, true).GetProfileId(kBuiltInProfile).IsEmpty());
}

// No profile of a class is a list, an empty one; a list the colour system refused is none.
TEST(ColorProfilesMap, AListTheColourSystemRefusedIsNotAnEmptyList) {
    const uint32_t kDeviceLinkClass = 0x6C696E6B;  // 'link': no such profile is installed
    const ColorProfilesMap links(kDeviceLinkClass, true);
    EXPECT_TRUE(links.IsListed());
    EXPECT_EQ(0, links.GetCount());
    EXPECT_FALSE(ColorProfilesMap(0, false).IsListed()) << "not listed yet";

    ColorProfilesMap::SetListFailureForTest(ERROR_ACCESS_DENIED);
    ColorProfilesMap refused(0, true);
    ColorProfilesMap::SetListFailureForTest(0);
    EXPECT_FALSE(refused.IsListed());
    EXPECT_EQ(0, refused.GetCount());
    refused.Refresh();
    EXPECT_TRUE(refused.IsListed());
    EXPECT_FALSE(refused.GetProfileId(kBuiltInProfile).IsEmpty());
}
