// LocaleInfo: GetLocaleInfoW, or the source a test set.
#include "LocaleInfo.h"

#include <vector>

namespace {
LocaleInfo::Source& CurrentSource() {
    static LocaleInfo::Source source;
    return source;
}
}  // namespace

void LocaleInfo::SetSource(Source source) {
    CurrentSource() = std::move(source);
}

OString LocaleInfo::GetUserLocaleInfo(LCTYPE type, int maxCharacters) {
    if (maxCharacters <= 0)
        return OString();
    if (CurrentSource())
        return CurrentSource()(type, maxCharacters).Left(maxCharacters);
    // The count GetLocaleInfoW takes includes the terminating zero.
    std::vector<wchar_t> buffer(static_cast<size_t>(maxCharacters) + 1);
    const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer.data(), maxCharacters + 1);
    return n > 1 ? OString(buffer.data(), static_cast<size_t>(n - 1)) : OString();
}
