// What the two setup writers share: the table pick, the command writers they use alike and
// the record questions both ask. Inside zpl_print/setup only.
#pragma once

#include "extconfig.h"
#include "extstream.h"

#include <cstddef>
#include <cstdint>

namespace setup {

// Letter of a value in a table, or the table's answer for anything else.
struct Letter {
    int32_t Value;
    const char* Text;
};
template <size_t N>
const char* Pick(const Letter (&table)[N], int32_t value, const char* otherwise) {
    for (const Letter& entry : table)
        if (entry.Value == value)
            return entry.Text;
    return otherwise;
}

inline void Format(extstream& stream, const char* text) {
    stream.WriteFormatCommand(text);
}

// A format command alone on its line.
inline void FormatLine(extstream& stream, const char* text) {
    Format(stream, text);
    stream << endl;
}

inline bool Cuts(int32_t feedMode) {
    return feedMode == extconfig::kFeedCut || feedMode == extconfig::kFeedPartialCut;
}

inline bool IsMirrored(const extconfig& record) {
    return (record.Framework.Options & prtconfig::kOptionMirrored) != 0;
}

// ^PM with Y for a mirrored label, N otherwise, and an end of line.
inline void WriteMirror(const extconfig& record, extstream& stream) {
    Format(stream, "PM");
    stream << (IsMirrored(record) ? "Y" : "N") << endl;
}

}  // namespace setup
