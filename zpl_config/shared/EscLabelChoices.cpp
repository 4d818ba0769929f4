// The choices of the ESC/Label and colour controls.
#include "EscLabelChoices.h"

#include "EscLabelStrings.h"
#include "extconfig.h"
#include "extmodel.h"

#include "ColorProfilesMap.h"

// Turns coatings, models, stored settings and installed profiles into item lists with a selected
// value; no window is touched here. Quality choices start from candidates fitting the coating and
// are then filtered by MatchColorModeCode, the same test that decides whether correction mode 3 is
// offered. Profile lists carry both a small integer value and the profile's map id, and
// ChosenProfileName turns the id back into the name to store. Only ColorCorrectionChoices writes
// to the record.
const wchar_t* const kSrgbProfileName = extconfig::kBuiltInInputProfile;
// The extern declarations in the header give both constants external linkage; without that include
// a namespace-scope const would stay local to this file.
const wchar_t* const kAutomaticProfileName = extconfig::kAutomaticProfile;

namespace {

// Packed coating codes, first character in the highest used byte.
const int32_t kCoatingM1 = 0x4D31;
const int32_t kCoatingS1 = 0x5331;
const int32_t kCoatingP1 = 0x5031;
const int32_t kCoatingT1 = 0x5431;
// Three characters take three bytes: 'W' 0x57, 'B' 0x42, '1' 0x31.
const int32_t kCoatingWB1 = 0x574231;

// ColorCorrection of other ESC/Label models.
const int32_t kCorrectionOff = 0, kCorrectionOn = 1;

// Compared with the first four characters of a profile name, so its length and the Left(4) below
// must change together.
const wchar_t kSrgbPrefix[] = L"sRGB";

}  // namespace

bool IsSpeedQualityCoating(int32_t packedCoating) {
    for (int32_t code : {kCoatingM1, kCoatingS1, kCoatingP1, kCoatingT1, kCoatingWB1}) {
        if (packedCoating == code)
            return true;
    }
    return false;
}

bool IsWristbandCoating(int32_t packedCoating) {
    return packedCoating == kCoatingWB1;
}

// Candidate order is display order. M1 gives 0, 3, 4, 2, 1, while G1, outside the speed group,
// gives 0, 3, 4, 5.
std::vector<TextChoice> PrintQualityChoices(int32_t packedCoating, bool colorModeOnly) {
    std::vector<TextChoice> candidates = {{extconfig::kQualityAutomatic, IDS_QUALITY_AUTOMATIC},
                                          {extconfig::kQualityNormal, IDS_QUALITY_NORMAL}};
    if (!IsWristbandCoating(packedCoating))
        candidates.push_back({extconfig::kQualityQuality, IDS_QUALITY_QUALITY});
    if (IsSpeedQualityCoating(packedCoating)) {
        candidates.push_back({extconfig::kQualitySpeed, IDS_QUALITY_SPEED});
        candidates.push_back({extconfig::kQualityMaxSpeed, IDS_QUALITY_MAX_SPEED});
    } else {
        candidates.push_back({extconfig::kQualityMaxQuality, IDS_QUALITY_MAX_QUALITY});
    }
    std::vector<TextChoice> offered;
    for (const TextChoice& candidate : candidates) {
        // Without colorModeOnly the match is not consulted and each candidate passes. With it even
        // the automatic quality can drop out: G1 keeps only 3.
        if (!colorModeOnly || MatchColorModeCode(packedCoating, candidate.value))
            offered.push_back(candidate);
    }
    return offered;
}

TextChoices ColorCorrectionChoices(const extmodel& model, extconfig& record) {
    if (!model.IsCWC6xxxModel() && !model.IsCWC4xxxModel())
        return TextChoices{
            {{kCorrectionOn, IDS_CORRECTION_VIVID}, {kCorrectionOff, IDS_CORRECTION_STANDARD}},
            record.ColorCorrection};
    TextChoices choices{{{extconfig::kCorrectionAdjustments, IDS_CORRECTION_ADJUSTMENT}}, 0};
    if (model.IsCWC4xxxModel()) {
        // Uses the record's current coating and quality, so they must be up to date before this
        // call. M1 at quality 3 matches; G1 at quality 5 does not, and then only a stored 3 is
        // reset, while a stored 1 stays.
        if (MatchColorModeCode(record.MediaCoatingCode, record.PrintQuality))
            choices.items.push_back({extconfig::kCorrectionColorMode, IDS_CORRECTION_VIVID});
        else if (record.ColorCorrectionMode == extconfig::kCorrectionColorMode)
            record.ColorCorrectionMode = extconfig::kCorrectionAdjustments;
    }
    choices.items.push_back({extconfig::kCorrectionProfiles, IDS_CORRECTION_ICM});
    choices.items.push_back({extconfig::kCorrectionNone, IDS_CORRECTION_NONE});
    // Read after the possible reset above, so on these models the selection never names the mode 3
    // just withheld.
    choices.selected = record.ColorCorrectionMode;
    return choices;
}

ProfileChoices InputProfileChoices(const ColorProfilesMap& map, bool enumerateAll,
                                   const OString& storedName) {
    ProfileChoices choices{{}, 0};
    if (!enumerateAll) {
        // The entry is found by id rather than by position; if no entry carries it, the list stays
        // empty with selected 0.
        const OString id = map.GetProfileId(kSrgbProfileName);
        for (int i = 0; i < map.GetCount(); ++i) {
            if (map.GetProfile(i).id == id) {
                choices.items.push_back({0, map.GetProfile(i).displayText, id});
                break;
            }
        }
        return choices;
    }
    int32_t stored = -1, srgb = -1;
    for (int i = 0; i < map.GetCount(); ++i) {
        const ColorProfilesMap::Profile& profile = map.GetProfile(i);
        choices.items.push_back({i, profile.displayText, profile.id});
        if (stored < 0 && profile.name.EqualsNoCase(storedName))
            stored = i;
        if (srgb < 0 && profile.name.Left(4).EqualsNoCase(kSrgbPrefix))
            srgb = i;
    }
    // The stored name wins wherever it stands: stored at 3 and sRGB at 1 selects 3. An empty map
    // also yields 0, with no item behind it.
    choices.selected = stored >= 0 ? stored : (srgb >= 0 ? srgb : 0);
    return choices;
}

ProfileChoices PrinterProfileChoices(const ColorProfilesMap& map, bool enumerateAll,
                                     const OString& storedName, const OString& automaticText,
                                     const OString& automaticId) {
    ProfileChoices choices{{{0, automaticText, automaticId}}, 0};
    if (!enumerateAll)
        return choices;
    for (int i = 0; i < map.GetCount(); ++i) {
        const ColorProfilesMap::Profile& profile = map.GetProfile(i);
        // Shifted by one because 0 is the automatic item, which keeps each value equal to its
        // index in items.
        choices.items.push_back({i + 1, profile.displayText, profile.id});
        // Zero doubles as "no match yet", so the first matching profile wins and an unknown name
        // leaves the automatic choice selected.
        if (choices.selected == 0 && profile.name.EqualsNoCase(storedName))
            choices.selected = i + 1;
    }
    return choices;
}

OString ChosenProfileName(const ColorProfilesMap& map, const OString& chosenId,
                          const OString& automaticId) {
    // The empty check matters for the input list, which passes no automatic id: an empty chosenId
    // would otherwise equal it and return the automatic name.
    if (!automaticId.IsEmpty() && chosenId == automaticId)
        return kAutomaticProfileName;
    return map.GetProfileName(chosenId);
}
