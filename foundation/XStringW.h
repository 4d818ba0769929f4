// XStringW: the foundation's UTF-16 string. Buffer, byte length and byte capacity, a cached
// narrow conversion, and an own printf-style formatter with "%@" for a string object.
// Every buffer is overwritten with zeros before it is freed (XMemory.h). Not thread-safe:
// a string belongs to one thread at a time.
#pragma once

#include <windows.h>
#include <cstdarg>

#include "afxstr.h"

class XStringWList;

class XStringW {
public:
    XStringW();
    XStringW(const XStringW& other);
    XStringW(const wchar_t* text);
    virtual ~XStringW();

    // The process-wide empty string (lives until process exit).
    static const XStringW& EmptyString();

    XStringW& operator=(const XStringW& other);
    XStringW& operator=(const wchar_t* text);  // as Assign
    void Assign(const wchar_t* text);
    void Append(const wchar_t* text);
    XStringW& operator+=(const XStringW& other);
    XStringW& operator+=(const wchar_t* text);  // as Append
    void AppendBytes(int byteCount, const void* source);
    void Grow(int extraBytes);
    void Empty(int capacityChars = 0);
    // Heap copy (new[], caller deletes[]) of the text; returns its length, 0 for an empty string.
    int CopyBuffer(wchar_t** copy) const;

    friend XStringW operator+(const XStringW& a, const XStringW& b);
    friend XStringW operator+(const XStringW& a, const wchar_t* b);
    static XStringW Concat(const wchar_t* text, const XStringW& s);
    XStringW WithCRLF() const;

    XStringW Left(int count) const;
    XStringW Mid(int start, int count = 0) const;
    XStringW Right(int count) const;
    XStringW Substring(int start, int end = -1) const;
    int Find(const wchar_t* pattern, int start = 0) const;
    XStringW& TrimRight();
    XStringW& TrimLeft();
    XStringW& MakeLower();
    void DeleteAt(int index);
    // Splits at any one character of delimiters (a set); copies go into out (emptied first).
    void Split(XStringWList& out, const wchar_t* delimiters, bool skipEmpty) const;
    void Split(XStringWList& out, const XStringW& delimiters, bool skipEmpty) const;

    bool HasText() const { return m_nByteLength > 0; }
    bool operator==(const wchar_t* text) const;
    bool operator!=(const wchar_t* text) const { return !(*this == text); }
    bool operator==(const XStringW& other) const { return *this == other.m_pBuffer; }
    bool operator!=(const XStringW& other) const { return !(*this == other.m_pBuffer); }
    int ToInt() const;
    int ToNumber() const;
    bool IsHexText() const;
    CString ToCString() const;

    // Narrow conversion into the conversion cache (valid until the next conversion, Empty or
    // destruction); null when the platform conversion fails.
    const char* GetMultiByte(UINT codePage = CP_ACP);

    // Formatter: %d %i %u %o %x %X (32-bit; "ll"/"I64" 64-bit, "z"/"I" pointer size) and
    // %f %F %g %G %e %E (double) with flags, width and precision; %c %C one character;
    // %s %S a wide text (%hs a narrow one), flags and width ignored; %@ a const XStringW*
    // (pass &str), flags and width ignored; %p a pointer; %% a percent sign.
    void Format(const wchar_t* format, ...);
    void AppendFormat(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);

    const wchar_t* GetBuffer() const { return m_pBuffer; }
    const wchar_t* c_str() const { return m_pBuffer; }
    int GetLength() const { return m_nByteLength / m_nCharSize; }
    int GetByteLength() const { return m_nByteLength; }
    int GetByteCapacity() const { return m_nByteCapacity; }
    int GetCharSize() const { return m_nCharSize; }
    int GetConversionLength() const { return m_nConvLength; }

private:
    void ReleaseCache();
    void AppendChars(const wchar_t* text, int count);

    wchar_t* m_pBuffer;     // text and one zero character; C heap
    int m_nByteLength;      // bytes of text
    int m_nByteCapacity;    // bytes of room, terminator not counted
    int m_nCharSize;        // 2
    char* m_pConvCache;     // last narrow conversion (new[]), or null
    int m_nConvLength;      // bytes in m_pConvCache
};
