// OString: the framework's text class (wide, UTF-16 on Windows), and OStringArray, a list of
// texts. Model names, registry keys, ZPL command texts and printer replies all travel as
// OString; byte texts convert through FromUtf8/FromLatin1 and back.
//
// Decisions fixed here and relied on by the modules:
// - Split() cuts at ANY of the delimiter characters and drops empty parts (printer replies
//   begin with STX, so "\x02a,b" split at "\x02," gives "a", "b").
// - OString::EndOfLine is CR LF, the same bytes as the stream's endl.
// - ToInt() is the C library's decimal conversion: leading blanks and sign, then the leading
//   digits; 0 when there are none.
#pragma once

#include "PellmarCoreApi.h"

#include <string>

class OStringArray;

class PELLMAR_CORE_API OString {
public:
    static const wchar_t* const EndOfLine;  // L"\r\n"

    OString() = default;
    OString(const wchar_t* text);  // null gives the empty text
    OString(const wchar_t* text, size_t length);
    OString(const std::wstring& text) : m_text(text) {}
    OString(std::wstring&& text) : m_text(std::move(text)) {}
    OString(size_t count, wchar_t ch) : m_text(count, ch) {}

    // Narrow texts: UTF-8, or Latin-1 (each byte is one character 0..255).
    static OString FromUtf8(const std::string& bytes);
    static OString FromLatin1(const std::string& bytes);
    static OString FromLatin1(const void* bytes, size_t length);
    std::string ToUtf8() const;
    std::string ToLatin1() const;  // characters above 255 become '?'

    static OString FromInt(long long value);
    static OString Format(const wchar_t* format, ...);  // swprintf conventions

    const wchar_t* c_str() const { return m_text.c_str(); }
    const std::wstring& str() const { return m_text; }
    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    wchar_t GetAt(int index) const;  // 0 outside the text
    wchar_t operator[](int index) const { return GetAt(index); }

    // Positions are character indexes; -1 when not found.
    int Find(const OString& what, int start = 0) const;
    int Find(wchar_t ch, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    bool Contains(const OString& what) const { return Find(what) >= 0; }
    bool StartsWith(const OString& prefix) const;
    bool EndsWith(const OString& suffix) const;

    OString Mid(int start, int count = -1) const;  // clipped to the text
    OString Left(int count) const;
    OString Right(int count) const;

    // In place, returning *this (blanks: space, tab, CR, LF).
    OString& Trim();
    OString& TrimLeft();
    OString& TrimRight();
    OString& MakeLower();
    OString& MakeUpper();
    OString& Replace(const OString& from, const OString& to);
    // Copies.
    OString Trimmed() const;
    OString Lower() const;
    OString Upper() const;

    int Compare(const OString& other) const;
    int CompareNoCase(const OString& other) const;  // ordinal, case folded
    bool EqualsNoCase(const OString& other) const { return CompareNoCase(other) == 0; }

    int ToInt() const;
    long long ToInt64() const;
    double ToDouble() const;

    // Cuts at any of the delimiter characters; empty parts are dropped; out is cleared first.
    void Split(const OString& delimiters, OStringArray& out) const;

    OString& operator+=(const OString& other) {
        m_text += other.m_text;
        return *this;
    }
    OString& operator+=(wchar_t ch) {
        m_text += ch;
        return *this;
    }
    friend OString operator+(const OString& a, const OString& b) {
        return OString(a.m_text + b.m_text);
    }
    friend OString operator+(const OString& a, const wchar_t* b) {
        return OString(a.m_text + (b ? b : L""));
    }
    friend OString operator+(const wchar_t* a, const OString& b) {
        return OString((a ? a : L"") + b.m_text);
    }
    friend OString operator+(const OString& a, wchar_t b) { return OString(a.m_text + b); }
    friend bool operator==(const OString& a, const OString& b) { return a.m_text == b.m_text; }
    friend bool operator!=(const OString& a, const OString& b) { return a.m_text != b.m_text; }
    friend bool operator<(const OString& a, const OString& b) { return a.m_text < b.m_text; }

private:
    std::wstring m_text;
};

class PELLMAR_CORE_API OStringArray {
public:
    OStringArray() = default;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_items.empty(); }

    int Add(const OString& text);  // position of the new entry
    void InsertAt(int index, const OString& text);
    void RemoveAt(int index);  // std::out_of_range outside the list
    void RemoveAll() { m_items.clear(); }
    const OString& GetAt(int index) const;  // std::out_of_range outside the list
    void SetAt(int index, const OString& text);
    OString& operator[](int index);
    const OString& operator[](int index) const { return GetAt(index); }

    int Find(const OString& text, bool ignoreCase = false) const;  // -1 when absent
    OString Join(const OString& separator) const;

    std::vector<OString>::const_iterator begin() const { return m_items.begin(); }
    std::vector<OString>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<OString> m_items;
};
