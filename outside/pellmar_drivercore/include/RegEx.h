// Regular-expression search (ECMAScript grammar of std::wregex). Match looks for the pattern
// anywhere in the text (a search, not a whole-text match). A malformed pattern matches
// nothing; it never throws.
#pragma once

#include "OString.h"

class PELLMAR_CORE_API RegEx {
public:
    enum : uint32_t { IgnoreCase = 1 };

    // groups, when given, receives the whole match and then each capture group.
    static bool Match(const OString& text, const OString& pattern, uint32_t flags,
                      OStringArray* groups = nullptr);
};
