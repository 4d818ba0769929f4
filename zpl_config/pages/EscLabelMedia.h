// The ESC/Label media configuration as the printer reports it and as the media dialog sends
// it: the reply keys, the reader of the reply text, and the dialog's media types with the
// detection letter, media form and gap value each stands for.
//
// The reply holds one answer per query, such as STX "^S(CLM,D,M" ETX CR LF: a value starts
// 9 characters after its key (a key of 8 characters is followed by a comma) and a number runs
// to the next ETX. A value that would start at or past the reply's end is absent.
#pragma once

#include "Dots.h"

#include <cstdint>
#include <string>

namespace esclabelmedia {

// Reply keys.
const char kDetection[] = "^S(CLM,D,";
const char kForm[] = "^S(CLM,F,";
const char kSource[] = "^S(CLM,P";
const char kShape[] = "^S(CLM,S";
const char kTopMargin[] = "^S(CLE,T";
const char kLeftMargin[] = "^S(CLE,M";
const char kCutPosition[] = "^S(CLP,O";
const char kTipPosition[] = "^S(CLP,T";
const char kNozzleCheck[] = "^S(CMV,S";
const char kRewind[] = "^S(CWR,P";
const char kNozzleCleaning[] = "^S(CMN,S";
const char kNozzleMode[] = "^S(CMV,O";
const char kNozzleInterval[] = "^S(CMV,I";
const char kNozzleThreshold[] = "^S(CMV,C";
const char kAutoNozzleCheck[] = "^S(CMV,A";
const char kPowerUpAction[] = "^S(CMF,P";
const char kHeadCloseAction[] = "^S(CMF,H";
const char kColorReduction[] = "^S(CPC,B";
const char kLedNotification[] = "^S(CSL,N";

// Letters of the on/off values.
const char kEnabled = 'E';
const char kDisabled = 'D';
const char kYes = 'Y';
const char kNo = 'N';

// Two-letter codes packed as first letter x 256 + second letter.
constexpr uint16_t Pack(char first, char second) {
    return static_cast<uint16_t>((static_cast<uint8_t>(first) << 8) | static_cast<uint8_t>(second));
}
const uint16_t kSourceInternal = Pack('I', 'R');
const uint16_t kSourceExternal = Pack('E', 'R');
const uint16_t kShapeRoll = Pack('R', 'P');
const uint16_t kShapeFanfold = Pack('F', 'P');

class Reply {
public:
    // The value of a key starts this far after the key's first character.
    static const size_t kValueOffset = 9;
    // A number has at most this many characters.
    static const size_t kNumberLength = 9;

    explicit Reply(std::string text) : m_text(std::move(text)) {}

    // Each answers false, leaving the out value alone, when the key or its value is absent.
    bool Letter(const char* key, char& letter) const;
    bool Code(const char* key, uint16_t& packed) const;  // two letters, packed
    bool Number(const char* key, int32_t& value) const;

private:
    // Where the key's value starts, with at least length characters of it in the reply;
    // npos otherwise.
    size_t ValueAt(const char* key, size_t length) const;

    std::string m_text;
};

// Lengths: dots of the printer to microns and back, as the driver core converts them.
using ::DotsToMicrons;
using ::MicronsToDots;

// The media types of the dialog's list (item data), in the list's order.
struct MediaType {
    int32_t data;
    uint32_t stringId;
    char letter;       // detection letter
    const char* form;  // media form
    int32_t gap;       // gap value
    bool cwc4xxxOnly;
};
extern const MediaType kMediaTypes[];
extern const size_t kMediaTypeCount;
// The entry of item data; null for none (which stands for no letter, no form and gap 48).
const MediaType* FindMediaType(int32_t data);
const int32_t kDefaultGap = 48;
// No entry of the list: what an unknown CW-C4xxx form selects.
const int32_t kNoMediaType = 255;
// The media type a reported letter stands for (form null where the reply has none, or on
// models other than CW-C4xxx, which select by the letter alone); -1 for no selection.
int32_t MediaTypeFromReply(char letter, const char* form, bool cwc4xxx);

// Media actions at power-up and head close: item data 0..4 and their letters.
const int32_t kMediaActionNone = 1;  // what the defaults button selects
// The letter of item data; 0 without a selection (data -1) and for other data.
char MediaActionLetter(int32_t data);
// The item data of a reported letter; -1 for other letters.
int32_t MediaActionFromLetter(char letter);

}  // namespace esclabelmedia
