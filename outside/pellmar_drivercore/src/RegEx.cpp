// Regular-expression search over std::wregex.
#include "RegEx.h"

#include <regex>

bool RegEx::Match(const OString& text, const OString& pattern, uint32_t flags,
                  OStringArray* groups) {
    if (groups)
        groups->RemoveAll();
    try {
        auto options = std::regex_constants::ECMAScript;
        if (flags & IgnoreCase)
            options |= std::regex_constants::icase;
        std::wregex re(pattern.str(), options);
        std::wsmatch m;
        if (!std::regex_search(text.str(), m, re))
            return false;
        if (groups)
            for (size_t i = 0; i < m.size(); ++i)
                groups->Add(OString(m[i].str()));
        return true;
    } catch (const std::regex_error&) {
        return false;
    }
}
