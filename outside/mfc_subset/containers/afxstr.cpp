// Character-width dependent parts of CStringT: case mapping, comparison, conversion from
// the other width (CP_ACP), string resources, and Format through the C runtime's own
// printf family, whose "%s" means a text of the format's own width.
#include "afxstr.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <vector>

template <>
wchar_t CStringT<wchar_t>::ToUpper(wchar_t c) {
    return (wchar_t)towupper(c);
}
template <>
wchar_t CStringT<wchar_t>::ToLower(wchar_t c) {
    return (wchar_t)towlower(c);
}
template <>
char CStringT<char>::ToUpper(char c) {
    return (char)toupper((unsigned char)c);
}
template <>
char CStringT<char>::ToLower(char c) {
    return (char)tolower((unsigned char)c);
}

template <>
int CStringT<wchar_t>::CompareTexts(const wchar_t* a, const wchar_t* b, bool noCase) {
    return noCase ? _wcsicmp(a, b) : wcscmp(a, b);
}
template <>
int CStringT<char>::CompareTexts(const char* a, const char* b, bool noCase) {
    return noCase ? _stricmp(a, b) : strcmp(a, b);
}

template <>
void CStringT<wchar_t>::AssignOther(const char* text, int length) {
    int n = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    if (n <= 0)
        return;
    std::vector<wchar_t> buf((size_t)n + 1, 0);
    MultiByteToWideChar(CP_ACP, 0, text, length, buf.data(), n);
    m_text = buf.data();
}
template <>
void CStringT<char>::AssignOther(const wchar_t* text, int length) {
    int n = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return;
    std::vector<char> buf((size_t)n + 1, 0);
    WideCharToMultiByte(CP_ACP, 0, text, length, buf.data(), n, nullptr, nullptr);
    m_text = buf.data();
}

template <>
BOOL CStringT<wchar_t>::LoadStringFromModule(UINT id) {
    const wchar_t* res = nullptr;
    int n = ::LoadStringW(GetModuleHandleW(nullptr), id, (LPWSTR)&res, 0);
    if (n <= 0 || !res)
        return FALSE;
    m_text.assign(res, (size_t)n);
    return TRUE;
}
template <>
BOOL CStringT<char>::LoadStringFromModule(UINT id) {
    CStringT<wchar_t> wide;
    if (!wide.LoadString(id))
        return FALSE;
    m_text.clear();
    AssignOther(wide.GetString(), -1);
    return TRUE;
}

// The runtime's _vsnwprintf / _vsnprintf (not the C99 ones that <cstdio> maps vswprintf to
// in C++ builds): "%s" is a wide text in a wide format, as the class library has it.
namespace {
int FormatInto(wchar_t* buf, size_t size, const wchar_t* format, va_list args) {
    return _vsnwprintf(buf, size, format, args);
}
int FormatInto(char* buf, size_t size, const char* format, va_list args) {
    return _vsnprintf(buf, size, format, args);
}

// Grows the scratch buffer until the text fits (at most 16 M characters), then appends it.
template <class T>
void AppendFormatted(std::basic_string<T>& text, const T* format, va_list args) {
    if (!format)
        return;
    std::vector<T> buf(256);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        int n = FormatInto(buf.data(), buf.size() - 1, format, copy);
        va_end(copy);
        if (n >= 0 && (size_t)n < buf.size() - 1) {
            text.append(buf.data(), (size_t)n);
            return;
        }
        if (buf.size() > (1u << 24))
            return;
        buf.assign(buf.size() * 2, 0);
    }
}
}  // namespace

template <>
void CStringT<wchar_t>::AppendFormatV(const wchar_t* format, va_list args) {
    AppendFormatted(m_text, format, args);
}
template <>
void CStringT<char>::AppendFormatV(const char* format, va_list args) {
    AppendFormatted(m_text, format, args);
}
