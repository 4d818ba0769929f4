// CQVMTokenizer (see CQVMTokenizer.h). The token search is the C library's strtok rule,
// written out here so both builds behave alike: skip delimiters, take the run up to the next
// delimiter, cut it with a zero and keep the position after it.
#include "CQVMTokenizer.h"

#include <cstring>
#include <cwchar>

#include "XMemory.h"

int XDuplicateText(const wchar_t* text, wchar_t** copy) {
    if (!text || !copy)
        return 0;
    XStringW s(text);
    wchar_t* p = nullptr;
    int n = s.CopyBuffer(&p);
    if (!p)
        p = new wchar_t[1]();  // empty text: an empty copy
    *copy = p;
    return n;
}

int XDuplicateText(const char* text, char** copy) {
    if (!text || !copy)
        return 0;
    size_t n = strlen(text);
    char* p = new char[n + 1]();
    memcpy(p, text, n);
    *copy = p;
    return (int)n;
}

namespace {
template <class Ch>
bool IsIn(Ch c, const Ch* set) {
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

template <class Ch>
Ch* NextRun(Ch* text, const Ch* delimiters, Ch** context) {
    Ch* p = text ? text : *context;
    if (!p)
        return nullptr;
    while (*p && IsIn(*p, delimiters))
        ++p;
    if (!*p) {
        *context = p;
        return nullptr;
    }
    Ch* token = p;
    while (*p && !IsIn(*p, delimiters))
        ++p;
    if (*p)
        *p++ = 0;
    *context = p;
    return token;
}
}  // namespace

CQVMTokenizer::CQVMTokenizer(const wchar_t* text, const wchar_t* delimiters)
    : m_pTextA(nullptr), m_pTokenA(nullptr), m_pContextA(nullptr), m_pDelimitersA(nullptr),
      m_pTextW(nullptr), m_pTokenW(nullptr), m_pContextW(nullptr), m_pDelimitersW(nullptr),
      m_bWide(true), m_bFirstCall(true), m_nLengthA(0), m_nLengthW(0) {
    m_nLengthW = XDuplicateText(text ? text : L"", &m_pTextW);
    XDuplicateText(delimiters ? delimiters : L"", &m_pDelimitersW);
}

CQVMTokenizer::CQVMTokenizer(const XStringW& text, const wchar_t* delimiters)
    : CQVMTokenizer(text.GetBuffer(), delimiters) {}

CQVMTokenizer::CQVMTokenizer(const char* text, const char* delimiters)
    : m_pTextA(nullptr), m_pTokenA(nullptr), m_pContextA(nullptr), m_pDelimitersA(nullptr),
      m_pTextW(nullptr), m_pTokenW(nullptr), m_pContextW(nullptr), m_pDelimitersW(nullptr),
      m_bWide(false), m_bFirstCall(true), m_nLengthA(0), m_nLengthW(0) {
    m_nLengthA = XDuplicateText(text ? text : "", &m_pTextA);
    XDuplicateText(delimiters ? delimiters : "", &m_pDelimitersA);
}

CQVMTokenizer::~CQVMTokenizer() {
    if (m_pTextW)
        XWipeDeleteArray(m_pTextW, (size_t)m_nLengthW + 1);
    if (m_pDelimitersW)
        XWipeDeleteArray(m_pDelimitersW, wcslen(m_pDelimitersW) + 1);
    if (m_pTextA)
        XWipeDeleteArray(m_pTextA, (size_t)m_nLengthA + 1);
    if (m_pDelimitersA)
        XWipeDeleteArray(m_pDelimitersA, strlen(m_pDelimitersA) + 1);
}

XStringW CQVMTokenizer::NextToken() {
    if (!m_bWide || !m_pTextW)
        return XStringW();
    m_pTokenW = NextRun(m_bFirstCall ? m_pTextW : nullptr, m_pDelimitersW, &m_pContextW);
    m_bFirstCall = false;
    return m_pTokenW ? XStringW(m_pTokenW) : XStringW();
}

XStringA CQVMTokenizer::NextTokenA() {
    if (m_bWide || !m_pTextA)
        return XStringA();
    m_pTokenA = NextRun(m_bFirstCall ? m_pTextA : nullptr, m_pDelimitersA, &m_pContextA);
    m_bFirstCall = false;
    return m_pTokenA ? XStringA(m_pTokenA) : XStringA();
}
