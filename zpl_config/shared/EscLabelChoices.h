// What the ESC/Label and colour controls offer: the print qualities for a coating, the
// colour-correction modes, and the input and printer profiles among the installed ones,
// decided from the record, the model and their partners' choices. The controls hold the
// choices; these rules say which ones and which is selected.
#pragma once

#include "OString.h"

#include <cstdint>
#include <vector>

class ColorProfilesMap;
class extconfig;
class extmodel;

// A list choice: its value and the string id of its text.
struct TextChoice {
    int32_t value;
    uint32_t stringId;
};
struct TextChoices {
    std::vector<TextChoice> items;
    int32_t selected;
};

// Whether a packed coating code is one of M1, S1, P1, T1 and WB1 (the coatings printed at
// the two speed qualities) / is WB1 (wristbands, never printed at quality 4).
bool IsSpeedQualityCoating(int32_t packedCoating);
bool IsWristbandCoating(int32_t packedCoating);

// Print qualities for a coating, in the order shown. colorModeOnly (a CW-C4000 model whose
// correction mode 3 is chosen): only the qualities the coating matches in colour mode 3.
std::vector<TextChoice> PrintQualityChoices(int32_t packedCoating, bool colorModeOnly);

// Colour-correction modes of the model, selecting the stored one. On CW-C4000 models mode
// 3 is offered only when the record's coating and quality match it; a stored mode 3 that
// no longer matches is set to 0 in the record.
TextChoices ColorCorrectionChoices(const extmodel& model, extconfig& record);

// A profile choice: value, shown text and the profile's id in its map.
struct ProfileChoice {
    int32_t value;
    OString text;
    OString id;
};
struct ProfileChoices {
    std::vector<ProfileChoice> items;
    int32_t selected;
};

// Input profiles: every profile of the map (values 0, 1, ...) selecting the stored name, or
// the first "sRGB" one, or 0; without enumeration only the sRGB profile, when installed.
// Names are compared without regard to case.
ProfileChoices InputProfileChoices(const ColorProfilesMap& map, bool enumerateAll,
                                   const OString& storedName);
// Printer profiles: "Automatic Selection" (value 0, with its own id), then with
// enumeration every profile of the map (values 1, 2, ...) selecting the stored name.
ProfileChoices PrinterProfileChoices(const ColorProfilesMap& map, bool enumerateAll,
                                     const OString& storedName, const OString& automaticText,
                                     const OString& automaticId);

// The name the input or printer profile control stores for the chosen id ("Automatic
// Selection" for its id); empty when the id names nothing, and the record keeps its name.
OString ChosenProfileName(const ColorProfilesMap& map, const OString& chosenId,
                          const OString& automaticId = OString());

// The name of the built-in profile the input profile falls back to, and the stored name of
// the printer's automatic choice.
extern const wchar_t* const kSrgbProfileName;
extern const wchar_t* const kAutomaticProfileName;
