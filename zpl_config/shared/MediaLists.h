// ESC/Label media lists: the model's media options ("~Media.Settings.<setting>" entries
// "code:name") as the choices of the coating control and of the media pages. A name is
// shown through the framework's string id for it; an option whose name has none, or whose
// code is a single character, is not offered.
#pragma once

#include "OString.h"
#include "PrinterModel.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class PrintPropertyOptionList;
class ULocale;
class prtpage;

// The string id of a media name (any case), -1 for a name without one.
int32_t MediaNameToStringId(const OString& name);

// An option as offered: its code packed, first character in the highest used byte (two or
// three characters), and the string id of its name.
struct ListedMedia {
    int32_t packedCode;
    int32_t stringId;
};
// The options of a setting that are offered, in the model's order.
std::vector<ListedMedia> ListMediaOptions(const OString& settingName, const PrinterModel& model);

// Adds the options of a setting to a control's list (after what it holds): the packed code
// with the text of the name.
void FillMediaCoatingList(const OString& settingName, const PrinterModel& model,
                          PrintPropertyOptionList& list, const ULocale& locale);

// Adds the options of a setting to a combo box (after what it holds): the text of the name
// through the page, with the first two code characters packed as the item data.
void FillMediaTypeCombo(const OString& settingName, const prtpage& page, const PrinterModel& model,
                        HWND combo);
