// The ESC/Label media configuration reply and the dialog's media types.
#include "EscLabelMedia.h"

#include "extconfig.h"

#include "FrameworkStrings.h"

#include <cstdlib>
#include <cstring>

namespace esclabelmedia {

namespace {
// Reads single fields out of a printer's configuration reply and translates its letters to and
// from the dialog's item data. Reply's getters all go through ValueAt, which finds the key and
// checks the bounds, and they leave the output untouched when it fails. A media letter and form
// read this way give an item value through MediaTypeFromReply, and FindMediaType looks up the
// table row for such a value.
const char kEndOfText = '\x03';
}  // namespace

// The offset counts from the start of the key, not its end, so one constant has to suit every key
// passed in. The first occurrence wins, and a value ending exactly at the end of the text is
// accepted.
size_t Reply::ValueAt(const char* key, size_t length) const {
    const size_t at = m_text.find(key);
    if (at == std::string::npos || at + kValueOffset + length > m_text.size())
        return std::string::npos;
    return at + kValueOffset;
}

bool Reply::Letter(const char* key, char& letter) const {
    const size_t at = ValueAt(key, 1);
    if (at == std::string::npos)
        return false;
    letter = m_text[at];
    return true;
}

bool Reply::Code(const char* key, uint16_t& packed) const {
    const size_t at = ValueAt(key, 2);
    if (at == std::string::npos)
        return false;
    packed = Pack(m_text[at], m_text[at + 1]);
    return true;
}

// One character is enough to succeed, as substr clips at the end of the text. "48" followed by the
// end mark gives 48; a value without leading digits gives 0 and still returns true.
bool Reply::Number(const char* key, int32_t& value) const {
    const size_t at = ValueAt(key, 1);
    if (at == std::string::npos)
        return false;
    std::string digits = m_text.substr(at, kNumberLength);
    digits = digits.substr(0, digits.find(kEndOfText));
    value = std::atoi(digits.c_str());
    return true;
}

// The letter alone is ambiguous: 'M' occurs with DL, CP, CL and WB. Each letter and form pair
// occurs once, and MediaTypeFromReply spells out the same pairs, so change both together.
const MediaType kMediaTypes[] = {
    {extconfig::kMediaGap, IDS_MEDIA_ESC_DIE_CUT, 'W', "DL", 48, false},
    {extconfig::kMediaMark, IDS_MEDIA_ESC_CONTINUOUS, 'M', "DL", 48, false},
    {extconfig::kMediaEscBlackMark, IDS_MEDIA_ESC_BLACK_MARK, 'N', "CP", 0, false},
    {extconfig::kMediaEscDieCutMark, IDS_MEDIA_ESC_DIE_CUT_MARK, 'N', "CL", 48, true},
    {extconfig::kMediaEscContinuousMark, IDS_MEDIA_ESC_CONTINUOUS_MARK, 'M', "CP", 0, true},
    {extconfig::kMediaEscContinuousPaper, IDS_MEDIA_ESC_CONTINUOUS_PAPER, 'M', "CL", 48, true},
    {extconfig::kMediaEscWristband, IDS_MEDIA_ESC_WRISTBAND, 'M', "WB", 0, true},
};
const size_t kMediaTypeCount = sizeof(kMediaTypes) / sizeof(kMediaTypes[0]);

// The result points into the static table and is not to be freed; null means no row has this
// value.
const MediaType* FindMediaType(int32_t data) {
    for (const MediaType& type : kMediaTypes)
        if (type.data == data)
            return &type;
    return nullptr;
}

// Without cwc4xxx the letter decides and form may be null: 'M' gives 3. With it the form counts
// too, so 'M' with "CP" gives 8.
int32_t MediaTypeFromReply(char letter, const char* form, bool cwc4xxx) {
    if (!cwc4xxx) {
        switch (letter) {
        case 'M':
            return 3;
        case 'N':
            return 7;
        case 'W':
            return 2;
        default:
            return -1;
        }
    }
    // strcmp must not be handed a null form.
    if (!form)
        return -1;
    const bool m = letter == 'M', n = letter == 'N';
    if (std::strcmp(form, "DL") == 0)
        return m ? 3 : letter == 'W' ? 2 : -1;
    if (std::strcmp(form, "CL") == 0)
        return m ? 10 : n ? 9 : -1;
    if (std::strcmp(form, "CP") == 0)
        return m ? 8 : n ? 7 : -1;
    if (std::strcmp(form, "WB") == 0 && m)
        return 11;
    return kNoMediaType;
}

namespace {
const char kMediaActionLetters[] = "FNLCS";  // by item data 0..4
}  // namespace

char MediaActionLetter(int32_t data) {
    if (data < 0)
        return 0;
    // Leaves out the terminating zero: five letters, so 2 gives 'L' and 5 gives 0.
    const size_t count = sizeof(kMediaActionLetters) - 1;
    return static_cast<size_t>(data) < count ? kMediaActionLetters[data] : 0;
}

int32_t MediaActionFromLetter(char letter) {
    // strchr also matches the terminator, so without the test a zero letter would return 5 instead
    // of -1.
    const char* at = letter ? std::strchr(kMediaActionLetters, letter) : nullptr;
    return at ? static_cast<int32_t>(at - kMediaActionLetters) : -1;
}

}  // namespace esclabelmedia
