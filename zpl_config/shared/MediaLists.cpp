// ESC/Label media lists over the model's media options.
#include "MediaLists.h"

#include "EscLabelStrings.h"
#include "ExtModelView.h"
#include "extconfig.h"

#include "PrintPropertyControl.h"
#include "ULocale.h"
#include "prtpage.h"

namespace {

// Joins two sources: the model's options, which pair a code with a media name, and this table,
// which gives each known name its string id. ListMediaOptions does the joining and drops names
// missing here; both fill functions build on it, so coating control and combo box offer options by
// the same rule. They differ in the key kept: the control gets the whole packed code, the combo
// only two characters.
const struct {
    const wchar_t* name;
    int32_t id;
} kMediaNames[] = {
    {L"Plain1", IDS_MEDIA_PLAIN1},
    {L"Plain2", IDS_MEDIA_PLAIN2},
    {L"Plain3", IDS_MEDIA_PLAIN3},
    {L"Matte1", IDS_MEDIA_MATTE1},
    {L"Matte2", IDS_MEDIA_MATTE2},
    {L"Matte3", IDS_MEDIA_MATTE3},
    {L"Synthetic1", IDS_MEDIA_SYNTHETIC1},
    {L"Synthetic2", IDS_MEDIA_SYNTHETIC2},
    {L"Synthetic3", IDS_MEDIA_SYNTHETIC3},
    {L"Glossy1", IDS_MEDIA_GLOSSY1},
    {L"Glossy2", IDS_MEDIA_GLOSSY2},
    {L"Glossy3", IDS_MEDIA_GLOSSY3},
    {L"Roll", IDS_MEDIA_ROLL},
    {L"Fanfold", IDS_MEDIA_FANFOLD},
    {L"Internal", IDS_MEDIA_INTERNAL},
    {L"External", IDS_MEDIA_EXTERNAL},
    {L"Wristband1", IDS_MEDIA_WRISTBAND1},
    {L"GlossyFilm1", IDS_MEDIA_GLOSSY_FILM1},
    {L"GlossyFilm2", IDS_MEDIA_GLOSSY_FILM2},
    {L"GlossyFilm3", IDS_MEDIA_GLOSSY_FILM3},
    {L"HighGlossy1", IDS_MEDIA_HIGH_GLOSSY1},
    {L"HighGlossy2", IDS_MEDIA_HIGH_GLOSSY2},
    {L"HighGlossy3", IDS_MEDIA_HIGH_GLOSSY3},
    {L"Texture1", IDS_MEDIA_TEXTURE1},
    {L"Texture2", IDS_MEDIA_TEXTURE2},
    {L"Texture3", IDS_MEDIA_TEXTURE3},
};

// The first two characters of a packed code of two or three characters.
int32_t FirstTwoCharacters(int32_t packedCode) {
    // Above 0xFFFF a third character is present and the last one is shifted out: "WB1" 0x574231
    // becomes 0x5742, while "IR" 0x4952 stays as it is.
    return packedCode > 0xFFFF ? packedCode >> 8 : packedCode;
}

}  // namespace

int32_t MediaNameToStringId(const OString& name) {
    for (const auto& media : kMediaNames) {
        // The whole name must match apart from case, so "Plain" does not find "Plain1".
        if (name.EqualsNoCase(media.name))
            return media.id;
    }
    return -1;
}

std::vector<ListedMedia> ListMediaOptions(const OString& settingName, const PrinterModel& model) {
    ExtModelView view(model);
    std::vector<ListedMedia> listed;
    for (const MediaOption& option : GetMediaOptions(*view, settingName)) {
        const int32_t id = MediaNameToStringId(option.name);
        // Skipping -1 here is what lets the fill functions cast the id to unsigned.
        if (id >= 0)
            listed.push_back(ListedMedia{option.packed, id});
    }
    return listed;
}

void FillMediaCoatingList(const OString& settingName, const PrinterModel& model,
                          PrintPropertyOptionList& list, const ULocale& locale) {
    for (const ListedMedia& media : ListMediaOptions(settingName, model))
        list.AddOption(media.packedCode, locale.GetString(static_cast<uint32_t>(media.stringId)));
}

void FillMediaTypeCombo(const OString& settingName, const prtpage& page, const PrinterModel& model,
                        HWND combo) {
    for (const ListedMedia& media : ListMediaOptions(settingName, model)) {
        const OString text = page.GetString(static_cast<uint32_t>(media.stringId));
        const LRESULT index =
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // CB_ADDSTRING reports failure with negative values; then there is no item to attach data
        // to. The returned index is used because a sorting combo box may insert anywhere.
        if (index >= 0)
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index),
                         static_cast<LPARAM>(FirstTwoCharacters(media.packedCode)));
    }
}
