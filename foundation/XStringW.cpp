// XStringW (see XStringW.h): the UTF-16 string's own operations; the buffer is XStringBase's.
#include "XStringW.h"

#include <cwchar>

#include "XMemory.h"
#include "XStringFormat.h"
#include "XStringWList.h"

namespace {
const int kCharSize = (int)sizeof(wchar_t);

inline bool IsWhite(wchar_t c) {
    unsigned char low = (unsigned char)(c & 0xFF);
    return low == 0x20 || (low >= 0x09 && low <= 0x0D);
}
inline unsigned char Low(wchar_t c) {
    return (unsigned char)(c & 0xFF);
}
inline bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}
inline bool IsHexDigit(wchar_t c) {
    return IsDigit(c) || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
}
}  // namespace

const XStringW& XStringW::EmptyString() {
    static const XStringW empty(L"");
    return empty;
}
// Built during static initialisation, destroyed at exit.
static const XStringW& s_emptyW = XStringW::EmptyString();

int XStringW::CopyBuffer(wchar_t** copy) const {
    if (!copy || m_nByteLength == 0)
        return 0;
    int n = GetLength();
    wchar_t* p = new wchar_t[(size_t)n + 1]();
    memcpy(p, m_pBuffer, (size_t)n * sizeof(wchar_t));
    *copy = p;
    return n;
}

XStringW operator+(const XStringW& a, const XStringW& b) {
    XStringW r(a);
    r += b;
    return r;
}

XStringW operator+(const XStringW& a, const wchar_t* b) {
    XStringW r(a);
    r.Append(b);
    return r;
}

XStringW XStringW::Concat(const wchar_t* text, const XStringW& s) {
    XStringW r(text);
    r += s;
    return r;
}

XStringW XStringW::WithCRLF() const {
    XStringW r(*this);
    r.Append(L"\r\n");
    return r;
}

XStringW XStringW::Left(int count) const {
    XStringW r;
    if (count <= 0)
        return r;
    if (count > GetLength())
        count = GetLength();
    r.AppendChars(m_pBuffer, count);
    return r;
}

XStringW XStringW::Mid(int start, int count) const {
    XStringW r;
    int len = GetLength();
    if (count < 0 || start < 0 || start >= len)
        return r;
    if (count == 0 || count > len - start)
        count = len - start;
    r.AppendChars(m_pBuffer + start, count);
    return r;
}

XStringW XStringW::Right(int count) const {
    XStringW r;
    if (count <= 0)
        return r;
    int len = GetLength();
    if (count > len)
        count = len;
    r.AppendChars(m_pBuffer + (len - count), count);
    return r;
}

XStringW XStringW::Substring(int start, int end) const {
    XStringW r;
    int len = GetLength();
    if (start < 0)
        start = 0;
    if (end == -1 || end > len)
        end = len;
    if (start >= len || end <= start)
        return r;
    r.AppendChars(m_pBuffer + start, end - start);
    return r;
}

int XStringW::Find(const wchar_t* pattern, int start) const {
    int len = GetLength();
    if (!pattern || len == 0 || start >= len || !pattern[0])
        return -1;
    if (start < 0)
        start = 0;
    int plen = (int)wcslen(pattern);
    for (int i = start; i < len; ++i) {
        if (Low(m_pBuffer[i]) != Low(pattern[0]))
            continue;
        if (i + plen > len)
            return -1;
        int k = 1;
        while (k < plen && Low(m_pBuffer[i + k]) == Low(pattern[k]))
            ++k;
        if (k == plen)
            return i;
    }
    return -1;
}

XStringW& XStringW::TrimRight() {
    int len = GetLength();
    while (len > 0 && IsWhite(m_pBuffer[len - 1]))
        m_pBuffer[--len] = 0;
    m_nByteLength = len * kCharSize;
    return *this;
}

XStringW& XStringW::TrimLeft() {
    int len = GetLength();
    int lead = 0;
    while (lead < len && IsWhite(m_pBuffer[lead]))
        ++lead;
    if (lead > 0) {
        memmove(m_pBuffer, m_pBuffer + lead, (size_t)(len - lead) * sizeof(wchar_t));
        XSecureZero(m_pBuffer + (len - lead), (size_t)lead * sizeof(wchar_t));
        m_nByteLength = (len - lead) * kCharSize;
    }
    return *this;
}

XStringW& XStringW::MakeLower() {
    int len = GetLength();
    for (int i = 0; i < len; ++i) {
        unsigned char low = Low(m_pBuffer[i]);
        if (low >= 0x41 && low <= 0x5A)
            m_pBuffer[i] = (wchar_t)(m_pBuffer[i] + 0x20);
    }
    return *this;
}

void XStringW::DeleteAt(int index) {
    int len = GetLength();
    if (index < 0 || index >= len)
        return;
    memmove(m_pBuffer + index, m_pBuffer + index + 1, (size_t)(len - index - 1) * sizeof(wchar_t));
    m_pBuffer[len - 1] = 0;
    m_nByteLength -= kCharSize;
}

void XStringW::Split(XStringWList& out, const XStringW& delimiters, bool skipEmpty) const {
    Split(out, delimiters.m_pBuffer, skipEmpty);
}

void XStringW::Split(XStringWList& out, const wchar_t* delimiters, bool skipEmpty) const {
    XStringWList parts;
    int len = GetLength();
    if (len > 0) {
        const wchar_t* d = delimiters ? delimiters : L"";
        XStringW token;
        for (int i = 0; i < len; ++i) {
            wchar_t c = m_pBuffer[i];
            if (c != 0 && wcschr(d, c)) {
                if (token.HasText() || !skipEmpty)
                    parts.Add(token);
                token.Empty(0);
            } else {
                token.AppendChars(&c, 1);
            }
        }
        if (token.HasText() || !skipEmpty)
            parts.Add(token);
    }
    parts.Copy(out);
}

int XStringW::ToInt() const {
    int len = GetLength();
    if (len == 0)
        return -1;
    for (int i = (m_pBuffer[0] == L'-') ? 1 : 0; i < len; ++i)
        if (!IsDigit(m_pBuffer[i]))
            return -1;
    return _wtoi(m_pBuffer);
}

int XStringW::ToNumber() const {
    int len = GetLength();
    if (len == 0)
        return -1;
    for (int i = 0; i < len; ++i)
        if (!IsDigit(m_pBuffer[i]))
            return -1;
    return (int)wcstoul(m_pBuffer, nullptr, 10);
}

bool XStringW::IsHexText() const {
    int len = GetLength();
    if (len == 0)
        return false;
    int nonBlank = 0;
    for (int i = 0; i < len; ++i) {
        if (Low(m_pBuffer[i]) != 0x20)
            ++nonBlank;
        if (m_pBuffer[i] != L' ' && !IsHexDigit(m_pBuffer[i]))
            return false;
    }
    return nonBlank > 0 && nonBlank % 2 == 0;
}

CString XStringW::ToCString() const {
    return CString(m_pBuffer, GetLength());
}

const char* XStringW::GetMultiByte(UINT codePage) {
    return ConvertToOther(codePage);
}

namespace xformat {
template <>
void AppendOther<XStringW>(XStringW& out, const char* text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1)
        return;
    wchar_t* tmp = new wchar_t[(size_t)n]();
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, tmp, n) > 0)
        out.Append(tmp);
    XWipeDeleteArray(tmp, (size_t)n);
}
template <>
void AppendOther<XStringW>(XStringW&, const wchar_t*) {}
}  // namespace xformat

void XStringW::FormatV(const wchar_t* format, va_list args) {
    xformat::FormatV<wchar_t>(*this, format, args);
}
