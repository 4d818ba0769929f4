// ProxyCommand: the proxy's command line, checked character by character.
#include "ProxyCommandLine.h"

#include <string>

namespace {
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}
// Covers the C0 controls, DEL and the C1 range. Line breaks belong here and are not blanks, so one
// at the end of the line makes Parse fail.
bool IsControl(wchar_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}
}  // namespace

// Accepts a quoted name, at least one blank and a decimal number, as in "Label 4" 12 with the
// quotes. The output is filled after the last check, so a refused line leaves it unchanged.
bool ProxyCommand::Parse(const wchar_t* line, ProxyCommand& out) {
    if (!line)
        return false;
    const std::wstring text = line;
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    if (at >= text.size() || text[at] != L'"')
        return false;
    const size_t close = text.find(L'"', at + 1);
    if (close == std::wstring::npos)
        return false;
    const std::wstring name = text.substr(at + 1, close - at - 1);
    if (name.empty() || name.size() > kMaxPrinterName)
        return false;
    for (wchar_t c : name)
        if (IsControl(c))
            return false;
    at = close + 1;
    if (at >= text.size() || !IsBlank(text[at]))
        return false;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    const size_t digitsStart = at;
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9')
        ++at;
    const size_t digits = at - digitsStart;
    // Five digits at most keep the value to 99999, so std::stoul cannot throw. Leading zeros
    // count: 00012 is 12, but 000012 is refused.
    if (digits == 0 || digits > 5)
        return false;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    if (at != text.size())
        return false;
    const uint32_t action = static_cast<uint32_t>(std::stoul(text.substr(digitsStart, digits)));
    if (action == 0 || action > kMaxAction)
        return false;
    out.PrinterName = name;
    out.Action = action;
    return true;
}
