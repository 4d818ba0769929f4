// The choices of the ESC/Label and colour controls: print qualities by coating and colour
// mode, colour-correction modes by model (and the stored mode 3 that no longer matches),
// and the profile lists over the prefix's installed profiles.
#include "EscLabelChoices.h"

#include "EscLabelStrings.h"
#include "extconfig.h"
#include "model_test_support.h"

#include "ColorProfilesMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the choice rules as plain data, without creating any control. Coatings are packed
// codes, models are built from the small JSON texts below, and profile maps are constructed
// directly. The first two tests run tables of cases and compare the offered values in order; the
// profile tests also send chosen ids back through ChosenProfileName, checking that list and lookup
// agree.
const int32_t kM1 = 0x4D31, kP1 = 0x5031, kG1 = 0x4731, kGS1 = 0x475331, kWB1 = 0x574231,
              kT1 = 0x5431;

// Keeps the order but drops the string ids, so comparisons cover values and order only; texts are
// checked separately.
std::vector<int32_t> Values(const std::vector<TextChoice>& items) {
    std::vector<int32_t> values;
    for (const TextChoice& item : items)
        values.push_back(item.value);
    return values;
}

// The two CW-C texts differ only in the model flag, so differing results come from that flag. The
// plain text below has neither flag and reaches the ColorCorrection branch.
const char kCWC4[] = R"({"Model": {"ResolutionY": 600, "~CWC4xxxModel": true},
    "Features": {"~Language.ESCLabel": true}})";
const char kCWC6[] = R"({"Model": {"ResolutionY": 600, "~CWC6xxxModel": true},
    "Features": {"~Language.ESCLabel": true}})";
const char kPlainEscLabel[] = R"({"Model": {"ResolutionY": 600},
    "Features": {"~Language.ESCLabel": true}})";

}  // namespace

TEST(EscLabelChoices, PrintQualitiesFollowTheCoatingAndTheColorMode) {
    // Expected values are in display order, so a reordered list fails even when the same qualities
    // are offered.
    const struct {
        const char* what;
        int32_t coating;
        bool colorModeOnly;
        std::vector<int32_t> offered;
    } cases[] = {
        {"matte: both speed qualities, no max quality", kM1, false, {0, 3, 4, 2, 1}},
        {"texture counts with the speed coatings", kT1, false, {0, 3, 4, 2, 1}},
        {"wristband never offers quality 4", kWB1, false, {0, 3, 2, 1}},
        {"glossy is outside the group: 5, not 1 or 2", kG1, false, {0, 3, 4, 5}},
        {"glossy film likewise", kGS1, false, {0, 3, 4, 5}},
        // Colour mode 3: M1 fits classes 2 and 3 (0 is its own, 3), G1 class 3 only, P1
        // classes 1 and 2 (its own class is 2).
        {"colour mode drops what matte does not match", kM1, true, {0, 3, 2}},
        {"colour mode on glossy leaves quality 3", kG1, true, {3}},
        {"colour mode on plain paper", kP1, true, {0, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.offered, Values(PrintQualityChoices(c.coating, c.colorModeOnly)));
    }
    // Five items are expected for M1, 0, 3, 4, 2, 1, so index 4 is the last one, maximum speed.
    const std::vector<TextChoice> texts = PrintQualityChoices(kM1, false);
    EXPECT_EQ(IDS_QUALITY_AUTOMATIC, texts[0].stringId);
    EXPECT_EQ(IDS_QUALITY_MAX_SPEED, texts[4].stringId);
}

TEST(EscLabelChoices, ColorCorrectionModesByModelAndTheStoredModeThree) {
    // selected and modeAfter are separate because the function both returns a selection and may
    // change the record. On CW-C6000 a stored 3 remains selected although the offered list is 0,
    // 1, 2.
    const struct {
        const char* what;
        const char* model;
        int32_t coating, quality;
        uint16_t storedMode;
        std::vector<int32_t> offered;
        int32_t selected;
        uint16_t modeAfter;
    } cases[] = {
        {"CW-C4000 with a matching coating offers 3", kCWC4, kM1, 3, 3, {0, 3, 1, 2}, 3, 3},
        {"CW-C4000 without a match drops 3 and resets it", kCWC4, kG1, 5, 3, {0, 1, 2}, 0, 0},
        {"CW-C4000 without a match keeps another mode", kCWC4, kG1, 5, 1, {0, 1, 2}, 1, 1},
        {"CW-C6000 never offers 3 and keeps the record", kCWC6, kM1, 3, 3, {0, 1, 2}, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = modeltest::MakeModel(c.model);
        ASSERT_NE(nullptr, model);
        // A fresh record for each case, since the call may rewrite its mode and would otherwise
        // affect the next case.
        extconfig record{};
        record.MediaCoatingCode = c.coating;
        record.PrintQuality = c.quality;
        record.ColorCorrectionMode = c.storedMode;
        const TextChoices choices = ColorCorrectionChoices(*model, record);
        EXPECT_EQ(c.offered, Values(choices.items));
        EXPECT_EQ(c.selected, choices.selected);
        EXPECT_EQ(c.modeAfter, record.ColorCorrectionMode);
    }

    // Other ESC/Label models: on (vivid) or standard, from ColorCorrection.
    auto plain = modeltest::MakeModel(kPlainEscLabel);
    ASSERT_NE(nullptr, plain);
    extconfig record{};
    record.ColorCorrection = 1;
    // Set to a value differing from ColorCorrection to show that this branch neither selects by
    // the mode nor resets it: the result is 1 and the mode stays 3.
    record.ColorCorrectionMode = 3;
    const TextChoices choices = ColorCorrectionChoices(*plain, record);
    EXPECT_EQ((std::vector<int32_t>{1, 0}), Values(choices.items));
    EXPECT_EQ(IDS_CORRECTION_VIVID, choices.items[0].stringId);
    EXPECT_EQ(1, choices.selected);
    EXPECT_EQ(3, record.ColorCorrectionMode);
}

TEST(EscLabelChoices, InputProfilesOfTheBuiltInProfileAlone) {
    ColorProfilesMap map(0, true);
    // The later id comparisons prove something only if the built-in profile is present with a
    // non-empty id.
    ASSERT_FALSE(map.GetProfileId(kSrgbProfileName).IsEmpty());

    // Without enumeration: the one sRGB item, whatever the record names.
    for (const wchar_t* stored : {L"", L"Other.icm", L"SRGB COLOR SPACE PROFILE.ICM"}) {
        const ProfileChoices choices = InputProfileChoices(map, false, stored);
        ASSERT_EQ(1u, choices.items.size());
        EXPECT_EQ(0, choices.items[0].value);
        EXPECT_EQ(map.GetProfileId(kSrgbProfileName), choices.items[0].id);
        EXPECT_TRUE(choices.items[0].text.EqualsNoCase(kSrgbProfileName));
        EXPECT_EQ(0, choices.selected);
        // Round trip: the item's id must lead back to the built-in name. Case is ignored because
        // the map may spell the name differently from the constant.
        EXPECT_TRUE(ChosenProfileName(map, choices.items[0].id).EqualsNoCase(kSrgbProfileName));
    }
    // An empty map (a system without profiles) offers nothing.
    const ColorProfilesMap none(0, false);
    EXPECT_TRUE(InputProfileChoices(none, false, kSrgbProfileName).items.empty());
    // Both ids are empty here, so this covers the guard that keeps an omitted automatic id from
    // being taken as chosen.
    EXPECT_TRUE(ChosenProfileName(none, L"").IsEmpty());
}

TEST(EscLabelChoices, PrinterProfilesStartWithTheAutomaticChoice) {
    ColorProfilesMap map(0, true);
    // A generated id of its own lets the automatic item be told apart from the profiles in the
    // map.
    const OString automatic = ColorProfilesMap::GenerateColorProfileId();
    for (bool enumerate : {false, true}) {
        SCOPED_TRACE(enumerate);
        const ProfileChoices choices =
            PrinterProfileChoices(map, enumerate, kAutomaticProfileName, L"Auto", automatic);
        ASSERT_FALSE(choices.items.empty());
        EXPECT_EQ(0, choices.items[0].value);
        EXPECT_EQ(automatic, choices.items[0].id);
        EXPECT_EQ(0, choices.selected);
        // One automatic item plus one per profile when enumerating; otherwise the automatic item
        // alone.
        EXPECT_EQ(enumerate ? map.GetCount() + 1 : 1, static_cast<int>(choices.items.size()));
        EXPECT_EQ(OString(kAutomaticProfileName), ChosenProfileName(map, automatic, automatic));
    }
    // With enumeration the stored name selects its profile in any case.
    const ProfileChoices choices =
        PrinterProfileChoices(map, true, L"SRGB Color Space Profile.ICM", L"Auto", automatic);
    // Above zero means a profile matched, not the automatic fallback. It also guards the lookup
    // below, which uses the selected value directly as an index.
    ASSERT_GT(choices.selected, 0);
    const ProfileChoice& chosen = choices.items[choices.selected];
    EXPECT_TRUE(ChosenProfileName(map, chosen.id, automatic).EqualsNoCase(kSrgbProfileName));
    // This id is neither the automatic one nor in the map, so the result must be empty rather than
    // the automatic name.
    EXPECT_TRUE(ChosenProfileName(map, L"no such id", automatic).IsEmpty());
}
