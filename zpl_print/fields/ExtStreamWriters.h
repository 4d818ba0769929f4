// The print module's field writers on the job's command stream: field data with its escaping
// rules (^FD, ^FH, ^F8), serial data (^SN) and field origins. They write through extstream's
// prefixes and framing; the job header and page trailer are in zpl_print/ExtJobWriters.h.
//
// Data that a rule writes "unchanged" is written unchanged only when it can never end the
// field: text that holds the format or control prefix (or, under ^FH, the field-hex prefix)
// is written under ^FH with exactly those bytes escaped, so the printer prints the same text
// and no data becomes a command. Hexadecimal field text is checked to be pairs of hex digits;
// other text is written as escaped text instead.
#pragma once

#include "extstream.h"

#include <cstdint>
#include <string>

class extmodel;

namespace ExtStreamWriters {

// Writer flags (the third argument of WriteFieldData and WriteSerialField).
enum : uint16_t {
    kUnchanged = 0x01,
    kUtf8ByCI28 = 0x02,  // the text field's mark for UTF-8 under ^CI28; no writer reads it
    kPreEscaped = 0x04,
    kHexText = 0x08,
    kHexEscapeAll = 0x10,
    kF8 = 0x20,
    kPrompted = 0x40,
};

// Whether the text holds the format or the control prefix.
bool HoldsCommandPrefix(const extstream& stream, const std::string& text);
// Whether text is a non-empty, even run of hexadecimal digits.
bool IsHexPairs(const std::string& text);

// The largest origin or size, in dots, that the printer's commands take.
constexpr int32_t kMaxDots = 32000;
// A value brought into low..kMaxDots (computed wide, so nothing wraps on the way).
int32_t ClampDots(int64_t value, int32_t low = 0);
// A position computed wide, kept within a span far beyond any label on either side, so that
// the few dots later added to it cannot wrap (the origin writers then clamp it).
int32_t OffLabelDots(int64_t value);

void WriteFieldData(extstream& stream, const extmodel& model, const std::string& data,
                    const std::string& prompt, uint16_t flags);
void WriteSerialField(extstream& stream, const std::string& data, const std::string& prompt,
                      int32_t increment, uint16_t flags);
// ^FOx,y (x less the stream's horizontal offset), each brought into 0..kMaxDots (an object
// cut by the label's edge starts at the edge), and an end of line.
void WriteFieldOrigin(extstream& stream, int32_t x, int32_t y);
// ^FTx,y in the same form (text fields: the origin is on the baseline).
void WriteTextOrigin(extstream& stream, int32_t x, int32_t y);
void WriteZeroOrigin(extstream& stream);
// "-" and the magnitude, or "+" when asked; exactly width digits (at least one).
void WriteSignedNumber(extstream& stream, int32_t value, int width, bool plus);
// The reversed label: with on, ^LRY, ^FO0,0, a box of width x height dots filled by its
// thickness ((the larger + 1) / 2) and end of field, which turns every dot printed before it;
// always ^LRN last (no end of line), so nothing after it is reversed.
void WriteReversePage(extstream& stream, bool on, int32_t width, int32_t height);
// True when the job has template parameters in mode 1.
bool IsPromptedPCT(const extstream& stream);

}  // namespace ExtStreamWriters
