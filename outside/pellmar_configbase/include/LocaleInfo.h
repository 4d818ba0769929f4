// The user's locale facts that drivers read (GetLocaleInfoW on the user default locale).
// A test may put a source of its own in place of the system's; an empty source restores it.
// The source is set before the readers run (the one UI thread, or a test).
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <windows.h>

#include <functional>

class PELLMAR_CONFIGBASE_API LocaleInfo {
public:
    // The text of one fact (LOCALE_SISO3166CTRYNAME, LOCALE_IDEFAULTANSICODEPAGE, ...),
    // at most maxCharacters characters; empty when the system has none.
    using Source = std::function<OString(LCTYPE type, int maxCharacters)>;
    static void SetSource(Source source);
    static OString GetUserLocaleInfo(LCTYPE type, int maxCharacters);
};
