// CStringT of the class-library stand-in: CStringW (CString in this UNICODE build) and
// CStringA, value strings over std::basic_string with the library's usual calls.
// Format follows the library: in CStringW "%s" is a wide text, in CStringA a narrow one.
#pragma once

#include <windows.h>
#include <cstdarg>
#include <string>

template <class TChar>
class CStringT {
public:
    typedef TChar XCHAR;
    typedef const TChar* PCXSTR;
    typedef typename std::conditional<sizeof(TChar) == 1, wchar_t, char>::type YCHAR;
    typedef const YCHAR* PCYSTR;

    CStringT() {}
    CStringT(const CStringT& other) : m_text(other.m_text) {}
    CStringT(PCXSTR text) {
        if (text)
            m_text = text;
    }
    CStringT(PCXSTR text, int length) {
        if (text && length > 0)
            m_text.assign(text, (size_t)length);
    }
    CStringT(TChar ch, int repeat = 1) {
        if (repeat > 0)
            m_text.assign((size_t)repeat, ch);
    }
    // Conversion from the other width (code page CP_ACP).
    CStringT(PCYSTR text) {
        if (text)
            AssignOther(text, -1);
    }

    CStringT& operator=(const CStringT& other) {
        m_text = other.m_text;
        return *this;
    }
    CStringT& operator=(PCXSTR text) {
        if (text)
            m_text = text;
        else
            m_text.clear();
        return *this;
    }
    CStringT& operator=(PCYSTR text) {
        m_text.clear();
        if (text)
            AssignOther(text, -1);
        return *this;
    }
    CStringT& operator=(TChar ch) {
        m_text.assign(1, ch);
        return *this;
    }

    int GetLength() const { return (int)m_text.size(); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    PCXSTR GetString() const { return m_text.c_str(); }
    operator PCXSTR() const { return m_text.c_str(); }
    TChar GetAt(int i) const { return m_text.at((size_t)i); }
    TChar operator[](int i) const { return m_text.at((size_t)i); }
    void SetAt(int i, TChar ch) { m_text.at((size_t)i) = ch; }

    // Writable buffer of at least minLength characters; ReleaseBuffer fixes the length.
    TChar* GetBuffer(int minLength = 0) {
        if (minLength > GetLength())
            m_text.resize((size_t)minLength);
        return &m_text[0];
    }
    TChar* GetBufferSetLength(int length) {
        m_text.resize(length > 0 ? (size_t)length : 0);
        return &m_text[0];
    }
    void ReleaseBuffer(int newLength = -1) {
        if (newLength < 0)
            newLength = (int)std::char_traits<TChar>::length(m_text.c_str());
        m_text.resize((size_t)newLength);
    }

    CStringT& operator+=(const CStringT& other) {
        m_text += other.m_text;
        return *this;
    }
    CStringT& operator+=(PCXSTR text) {
        if (text)
            m_text += text;
        return *this;
    }
    CStringT& operator+=(TChar ch) {
        m_text += ch;
        return *this;
    }
    void Append(PCXSTR text) {
        if (text)
            m_text += text;
    }
    void Append(PCXSTR text, int length) {
        if (text && length > 0)
            m_text.append(text, (size_t)length);
    }
    void AppendChar(TChar ch) { m_text += ch; }

    friend CStringT operator+(const CStringT& a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, PCXSTR b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(PCXSTR a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, TChar b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(TChar a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }

    int Compare(PCXSTR text) const {
        return CompareTexts(m_text.c_str(), text ? text : Nul(), false);
    }
    int CompareNoCase(PCXSTR text) const {
        return CompareTexts(m_text.c_str(), text ? text : Nul(), true);
    }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, PCXSTR b) { return !(a == b); }
    friend bool operator!=(PCXSTR a, const CStringT& b) { return !(a == b); }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.m_text < b.m_text; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return b.m_text < a.m_text; }

    CStringT Left(int count) const { return Mid(0, count); }
    CStringT Right(int count) const {
        if (count <= 0)
            return CStringT();
        if (count >= GetLength())
            return *this;
        return CStringT(m_text.c_str() + (GetLength() - count));
    }
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    CStringT Mid(int first, int count) const {
        if (first < 0)
            first = 0;
        if (count <= 0 || first >= GetLength())
            return CStringT();
        if (count > GetLength() - first)
            count = GetLength() - first;
        return CStringT(m_text.c_str() + first, count);
    }
    CStringT SpanIncluding(PCXSTR set) const {
        size_t n = m_text.find_first_not_of(set ? set : Nul());
        return Left(n == std::basic_string<TChar>::npos ? GetLength() : (int)n);
    }
    CStringT SpanExcluding(PCXSTR set) const {
        size_t n = m_text.find_first_of(set ? set : Nul());
        return Left(n == std::basic_string<TChar>::npos ? GetLength() : (int)n);
    }

    int Find(TChar ch, int start = 0) const {
        return Pos(start < 0 ? std::basic_string<TChar>::npos : m_text.find(ch, (size_t)start));
    }
    int Find(PCXSTR sub, int start = 0) const {
        if (!sub || start < 0 || start > GetLength())
            return -1;
        return Pos(m_text.find(sub, (size_t)start));
    }
    int ReverseFind(TChar ch) const { return Pos(m_text.rfind(ch)); }
    int FindOneOf(PCXSTR set) const { return set ? Pos(m_text.find_first_of(set)) : -1; }

    int Replace(TChar from, TChar to) {
        int n = 0;
        for (auto& c : m_text)
            if (c == from) {
                c = to;
                ++n;
            }
        return n;
    }
    int Replace(PCXSTR from, PCXSTR to) {
        if (!from || !*from)
            return 0;
        std::basic_string<TChar> f(from), t(to ? to : Nul());
        int n = 0;
        for (size_t p = m_text.find(f); p != std::basic_string<TChar>::npos;
             p = m_text.find(f, p + t.size())) {
            m_text.replace(p, f.size(), t);
            ++n;
        }
        return n;
    }
    int Remove(TChar ch) {
        size_t before = m_text.size();
        std::basic_string<TChar> kept;
        for (TChar c : m_text)
            if (c != ch)
                kept += c;
        m_text.swap(kept);
        return (int)(before - m_text.size());
    }
    int Insert(int index, PCXSTR text) {
        if (index < 0)
            index = 0;
        if (index > GetLength())
            index = GetLength();
        if (text)
            m_text.insert((size_t)index, text);
        return GetLength();
    }
    int Insert(int index, TChar ch) {
        TChar t[2] = {ch, 0};
        return Insert(index, t);
    }
    int Delete(int index, int count = 1) {
        if (index < 0)
            index = 0;
        if (count > 0 && index < GetLength())
            m_text.erase((size_t)index, (size_t)count);
        return GetLength();
    }

    CStringT& TrimLeft() {
        size_t i = 0;
        while (i < m_text.size() && IsSpace(m_text[i]))
            ++i;
        m_text.erase(0, i);
        return *this;
    }
    CStringT& TrimRight() {
        size_t n = m_text.size();
        while (n > 0 && IsSpace(m_text[n - 1]))
            --n;
        m_text.resize(n);
        return *this;
    }
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& TrimLeft(TChar ch) {
        size_t i = 0;
        while (i < m_text.size() && m_text[i] == ch)
            ++i;
        m_text.erase(0, i);
        return *this;
    }
    CStringT& TrimRight(TChar ch) {
        size_t n = m_text.size();
        while (n > 0 && m_text[n - 1] == ch)
            --n;
        m_text.resize(n);
        return *this;
    }
    CStringT& Trim(TChar ch) { return TrimRight(ch).TrimLeft(ch); }
    CStringT& TrimLeft(PCXSTR set) {
        size_t i = m_text.find_first_not_of(set ? set : Nul());
        m_text.erase(0, i == std::basic_string<TChar>::npos ? m_text.size() : i);
        return *this;
    }
    CStringT& TrimRight(PCXSTR set) {
        size_t i = m_text.find_last_not_of(set ? set : Nul());
        m_text.resize(i == std::basic_string<TChar>::npos ? 0 : i + 1);
        return *this;
    }
    CStringT& Trim(PCXSTR set) { return TrimRight(set).TrimLeft(set); }

    CStringT& MakeUpper() {
        for (auto& c : m_text)
            c = ToUpper(c);
        return *this;
    }
    CStringT& MakeLower() {
        for (auto& c : m_text)
            c = ToLower(c);
        return *this;
    }
    CStringT& MakeReverse() {
        m_text.assign(m_text.rbegin(), m_text.rend());
        return *this;
    }

    // Next token at any of the delimiters from start; start becomes -1 after the last one.
    CStringT Tokenize(PCXSTR delimiters, int& start) const {
        if (start < 0)
            return CStringT();
        const TChar* d = delimiters ? delimiters : Nul();
        size_t b = m_text.find_first_not_of(d, (size_t)start);
        if (b == std::basic_string<TChar>::npos) {
            start = -1;
            return CStringT();
        }
        size_t e = m_text.find_first_of(d, b);
        if (e == std::basic_string<TChar>::npos)
            e = m_text.size();
        start = (int)(e < m_text.size() ? e + 1 : e);
        return CStringT(m_text.c_str() + b, (int)(e - b));
    }

    void Format(PCXSTR format, ...) {
        va_list args;
        va_start(args, format);
        FormatV(format, args);
        va_end(args);
    }
    void AppendFormat(PCXSTR format, ...) {
        va_list args;
        va_start(args, format);
        AppendFormatV(format, args);
        va_end(args);
    }
    void FormatV(PCXSTR format, va_list args) {
        m_text.clear();
        AppendFormatV(format, args);
    }
    void AppendFormatV(PCXSTR format, va_list args);

    // Text of a string resource of the program.
    BOOL LoadString(UINT id) { return LoadStringFromModule(id); }

private:
    static const TChar* Nul() {
        static const TChar z[1] = {0};
        return z;
    }
    int Pos(size_t p) const { return p == std::basic_string<TChar>::npos ? -1 : (int)p; }
    static bool IsSpace(TChar c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    }
    static TChar ToUpper(TChar c);
    static TChar ToLower(TChar c);
    static int CompareTexts(PCXSTR a, PCXSTR b, bool noCase);
    void AssignOther(PCYSTR text, int length);
    BOOL LoadStringFromModule(UINT id);

    std::basic_string<TChar> m_text;
};

typedef CStringT<wchar_t> CStringW;
typedef CStringT<char> CStringA;
typedef CStringW CString;

// The width-dependent members, defined in afxstr.cpp.
template <>
wchar_t CStringT<wchar_t>::ToUpper(wchar_t c);
template <>
wchar_t CStringT<wchar_t>::ToLower(wchar_t c);
template <>
char CStringT<char>::ToUpper(char c);
template <>
char CStringT<char>::ToLower(char c);
template <>
int CStringT<wchar_t>::CompareTexts(const wchar_t* a, const wchar_t* b, bool noCase);
template <>
int CStringT<char>::CompareTexts(const char* a, const char* b, bool noCase);
template <>
void CStringT<wchar_t>::AssignOther(const char* text, int length);
template <>
void CStringT<char>::AssignOther(const wchar_t* text, int length);
template <>
BOOL CStringT<wchar_t>::LoadStringFromModule(UINT id);
template <>
BOOL CStringT<char>::LoadStringFromModule(UINT id);
template <>
void CStringT<wchar_t>::AppendFormatV(const wchar_t* format, va_list args);
template <>
void CStringT<char>::AppendFormatV(const char* format, va_list args);
