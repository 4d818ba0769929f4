// The choices of the ESC/Label and colour controls.
#include "EscLabelChoices.h"

#include "EscLabelStrings.h"
#include "extconfig.h"
#include "extmodel.h"

#include "ColorProfilesMap.h"

const wchar_t* const kSrgbProfileName = L"sRGB Color Space Profile.icm";
const wchar_t* const kAutomaticProfileName = L"Automatic Selection";

namespace {

// Packed coating codes, first character in the highest used byte.
const int32_t kCoatingM1 = 0x4D31;
const int32_t kCoatingS1 = 0x5331;
const int32_t kCoatingP1 = 0x5031;
const int32_t kCoatingT1 = 0x5431;
const int32_t kCoatingWB1 = 0x574231;

// Print qualities (PrintQuality) and colour-correction modes (ColorCorrectionMode).
enum Quality : int32_t {
    kQualityAutomatic = 0,
    kQualityMaxSpeed = 1,
    kQualitySpeed = 2,
    kQualityNormal = 3,
    kQualityQuality = 4,
    kQualityMaxQuality = 5
};
enum Correction : int32_t {
    kCorrectionAdjustment = 0,  // the six colour adjustments
    kCorrectionProfiles = 1,    // ICC profiles and intent
    kCorrectionNone = 2,
    kCorrectionColorMode = 3  // CW-C4000: by the coating's colour mode
};
// ColorCorrection of other ESC/Label models.
const int32_t kCorrectionOff = 0, kCorrectionOn = 1;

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

std::vector<TextChoice> PrintQualityChoices(int32_t packedCoating, bool colorModeOnly) {
    std::vector<TextChoice> candidates = {{kQualityAutomatic, IDS_QUALITY_AUTOMATIC},
                                          {kQualityNormal, IDS_QUALITY_NORMAL}};
    if (!IsWristbandCoating(packedCoating))
        candidates.push_back({kQualityQuality, IDS_QUALITY_QUALITY});
    if (IsSpeedQualityCoating(packedCoating)) {
        candidates.push_back({kQualitySpeed, IDS_QUALITY_SPEED});
        candidates.push_back({kQualityMaxSpeed, IDS_QUALITY_MAX_SPEED});
    } else {
        candidates.push_back({kQualityMaxQuality, IDS_QUALITY_MAX_QUALITY});
    }
    std::vector<TextChoice> offered;
    for (const TextChoice& candidate : candidates) {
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
    TextChoices choices{{{kCorrectionAdjustment, IDS_CORRECTION_ADJUSTMENT}}, 0};
    if (model.IsCWC4xxxModel()) {
        if (MatchColorModeCode(record.MediaCoatingCode, record.PrintQuality))
            choices.items.push_back({kCorrectionColorMode, IDS_CORRECTION_VIVID});
        else if (record.ColorCorrectionMode == kCorrectionColorMode)
            record.ColorCorrectionMode = kCorrectionAdjustment;
    }
    choices.items.push_back({kCorrectionProfiles, IDS_CORRECTION_ICM});
    choices.items.push_back({kCorrectionNone, IDS_CORRECTION_NONE});
    choices.selected = record.ColorCorrectionMode;
    return choices;
}

ProfileChoices InputProfileChoices(const ColorProfilesMap& map, bool enumerateAll,
                                   const OString& storedName) {
    ProfileChoices choices{{}, 0};
    if (!enumerateAll) {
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
        choices.items.push_back({i + 1, profile.displayText, profile.id});
        if (choices.selected == 0 && profile.name.EqualsNoCase(storedName))
            choices.selected = i + 1;
    }
    return choices;
}

OString ChosenProfileName(const ColorProfilesMap& map, const OString& chosenId,
                          const OString& automaticId) {
    if (!automaticId.IsEmpty() && chosenId == automaticId)
        return kAutomaticProfileName;
    return map.GetProfileName(chosenId);
}
